#pragma once

#include "support/TempPath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

//! A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() : path(MakeTempFolder("parvolin-")) {}
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    //! The folder, or empty when it could not be made.
    const std::string &Path() const { return path; }
    //! A path inside the folder.
    std::string operator/(const std::string &name) const { return path + "/" + name; }

    //! Writes bytes to a file inside the folder and gives its path.
    std::string Write(const std::string &name, const std::string &bytes) const {
        const std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    //! The whole content of a file.
    static std::string Read(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path;
};
