#include "common/FileUtil.h"

#include "common/WindowsHandles.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include <windows.h>

namespace nxco {

namespace {

//! A folder to walk into: a real folder, not a link or junction to one.
bool IsFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

} // namespace

// A folder cannot be opened as a stream here, so opening for reading is the whole test.
bool FileUtil::FileExists(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileUtil::PathExists(const std::string &path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileUtil::FolderExists(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Devices (NUL, CON) have no attributes of their own to read: they are no files.
bool FileUtil::RegularFileExists(const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The platform's directory search matches the mask itself, folder names included.
bool FileUtil::ListFiles(const std::string &folder, const std::string &mask, std::vector<std::string> &list) {
    list.clear();
    std::deque<std::string> queue{folder};
    while (!queue.empty()) {
        const std::string current = queue.front();
        queue.pop_front();

        // 1) Collect the matching names of this folder.
        WIN32_FIND_DATAA found{};
        SearchHandle search(current + "\\" + mask, found);
        std::vector<std::pair<std::string, bool>> entries;
        if (search.Get() == INVALID_HANDLE_VALUE) {
            // A folder without a matching name is no failure; a folder that cannot be searched is.
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                return false;
        } else {
            do {
                const std::string name = found.cFileName;
                if (name != "." && name != "..")
                    entries.emplace_back(name, IsFolder(found.dwFileAttributes));
            } while (FindNextFileA(search.Get(), &found));
            if (GetLastError() != ERROR_NO_MORE_FILES)
                return false;
        }

        // 2) Queue the folders and list the rest, in a stable order.
        std::sort(entries.begin(), entries.end());
        for (const auto &[name, isFolder] : entries) {
            std::string path = current + "\\" + name;
            if (isFolder)
                queue.push_back(std::move(path));
            else
                list.push_back(std::move(path));
        }
    }
    return true;
}

} // namespace nxco
