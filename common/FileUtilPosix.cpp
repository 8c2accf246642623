/*
 * Answers questions about paths and walks folder trees with the POSIX directory calls. The three
 * tests follow symbolic links, while the walk in ListFiles goes by an entry's own type, so a link
 * to a folder ends up in the list and cannot lead the walk in circles.
 */
#include "common/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace nxco {

namespace {

//! Closes a directory stream on every way out.
class DirectoryHandle {
public:
    explicit DirectoryHandle(const std::string &path) : dir(opendir(path.c_str())) {}
    ~DirectoryHandle() {
        if (dir)
            closedir(dir);
    }
    DirectoryHandle(const DirectoryHandle &) = delete;
    DirectoryHandle &operator=(const DirectoryHandle &) = delete;

    DIR *Get() const { return dir; }

private:
    DIR *dir;
};

bool IsFolder(const std::string &path, unsigned char type) {
    // Some file systems report DT_UNKNOWN; only then is the extra lstat needed, which looks at a
    // link itself, not at its target.
    if (type != DT_UNKNOWN)
        return type == DT_DIR;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// A folder can be opened for reading on this platform, yet it is no file: it is ruled out explicitly.
bool FileUtil::FileExists(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    struct stat info {};
    // Asks the open stream, not the path again, so the answer concerns the very object that was
    // opened.
    const bool folder = fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
    std::fclose(file);
    return !folder;
}

bool FileUtil::PathExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool FileUtil::FolderExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtil::ListFiles(const std::string &folder, const std::string &mask, std::vector<std::string> &list) {
    list.clear();
    // The start folder is taken without testing its name against mask. With mask "*.txt" a
    // subfolder "old.txt" is entered, but "docs" is not.
    std::deque<std::string> queue{folder};
    while (!queue.empty()) {
        const std::string current = queue.front();
        queue.pop_front();
        DirectoryHandle dir(current);
        if (!dir.Get())
            return false;

        // 1) Collect the matching names of this folder.
        std::vector<std::pair<std::string, unsigned char>> entries;
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is zeroed before each call.
        errno = 0;
        while (const dirent *entry = readdir(dir.Get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && fnmatch(mask.c_str(), name.c_str(), 0) == 0)
                entries.emplace_back(name, entry->d_type);
            errno = 0;
        }
        if (errno != 0)
            return false;

        // 2) Queue the folders and list the rest, in a stable order.
        std::sort(entries.begin(), entries.end());
        for (const auto &[name, type] : entries) {
            std::string path = current + "/" + name;
            if (IsFolder(path, type))
                queue.push_back(std::move(path));
            else
                list.push_back(std::move(path));
        }
    }
    return true;
}

} // namespace nxco
