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

//! Copies fixture `fixture` to `path`, making its folder.
inline void Place(const std::string &fixture, const std::string &path) {
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(Fixture(fixture), path, fs::copy_options::overwrite_existing);
}

//! Writes `bytes` to `path`.
inline void Write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

//! The output of a single-file call on `fixture` by a fresh user, in the format `switches` choose.
inline std::string SingleFileOutput(const std::string &fixture, const std::vector<std::string> &switches = {}) {
    BatchHome home;
    std::vector<std::string> arguments = {"-input=" + Fixture(fixture), "-output=" + (home / "out")};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    EXPECT_EQ(home.Run(arguments).exitCode, 0);
    return TempFolder::Read(home / "out");
}

//! The names of the files below `folder`, relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace folder_test
