#pragma once

#include "storage/ProvisioningFiles.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nxdict {

//! A source file of the dictionary opened for reading its bytes. A path made from the programs' narrow (UTF-8)
//! text is opened by that text, so folders with letters outside ASCII work on every platform. Throws
//! std::runtime_error naming the file when it cannot be opened.
inline std::ifstream OpenSource(const std::filesystem::path &path) {
    const std::string text = nxsl::PathText(path);
    std::ifstream in(std::filesystem::path(std::u8string(text.begin(), text.end())), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + text);
    return in;
}

} // namespace nxdict
