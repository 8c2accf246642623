#pragma once

#include <filesystem>
#include <string>

namespace nxbatch {

//! Paths as the programs hold them, narrow text, and as std::filesystem takes them. The programs' narrow text is
//! UTF-8 on Windows (their manifest makes it the code page of the narrow Windows functions) and bytes as they are
//! elsewhere; std::filesystem reads narrow text in neither way on Windows, so it is handed UTF-8, which it reads
//! as such everywhere (on POSIX the bytes stay the same).
class PathText {
public:
    static std::filesystem::path ToPath(const std::string &text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    }
    static std::string FromPath(const std::filesystem::path &path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
};

} // namespace nxbatch
