#pragma once

#include "BatchTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Helpers of the tests of folder calls.
namespace folder_test {

namespace fs = std::filesystem;

inline const std::string kBanner = "\nParvolin command line batch runner\n\n";

//! Console text with every time ("0.012 s") written as "<t> s": the lines are the same from run to run.
inline std::string WithoutTimes(const std::string &text) {
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    std::string masked;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (digit(end))
            ++end;
        if (end > i && end + 6 <= text.size() && text[end] == '.' && digit(end + 1) && digit(end + 2) &&
            digit(end + 3) && text.compare(end + 4, 2, " s") == 0) {
            masked += "<t> s";
            i = end + 6;
        } else if (end > i) {
            masked.append(text, i, end - i);
            i = end;
        } else {
            masked += text[i++];
        }
    }
    return masked;
}

//! The path of UTF-8 text: on Windows, where the program lists and opens files by their UTF-8 names, the same
//! file as the program's.
inline fs::path Utf8Path(const std::string &path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

//! Copies fixture `fixture` to `path` (UTF-8), making its folder.
inline void Place(const std::string &fixture, const std::string &path) {
    fs::create_directories(Utf8Path(path).parent_path());
    fs::copy_file(Fixture(fixture), Utf8Path(path), fs::copy_options::overwrite_existing);
}

//! Writes `bytes` to `path` (UTF-8).
inline void Write(const std::string &path, const std::string &bytes) {
    std::ofstream(Utf8Path(path), std::ios::binary) << bytes;
}

//! The bytes of the file at `path` (UTF-8).
inline std::string ReadUtf8Path(const std::string &path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! The output of a single-file call on `fixture` by a fresh user, in the format `switches` choose.
inline std::string SingleFileOutput(const std::string &fixture, const std::vector<std::string> &switches = {}) {
    BatchHome home;
    std::vector<std::string> arguments = {"-input=" + Fixture(fixture), "-output=" + (home / "out")};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    EXPECT_EQ(home.Run(arguments).exitCode, 0);
    return TempFolder::Read(home / "out");
}

//! UTF-8 text as a narrow string.
inline std::string Narrow(const std::u8string &text) {
    return std::string(text.begin(), text.end());
}

//! The names of the files below `folder`, relative to it, in UTF-8, sorted.
inline std::vector<std::string> FilesBelow(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(Utf8Path(folder))) {
        if (entry.is_regular_file())
            names.push_back(Narrow(fs::relative(entry.path(), Utf8Path(folder)).generic_u8string()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace folder_test
