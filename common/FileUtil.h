#pragma once

#include <string>
#include <vector>

namespace nxco {

//! File-system tests.
class FileUtil {
public:
    virtual ~FileUtil() = default;

    //! Whether a regular file (not a folder) at path can be opened for reading.
    static bool FileExists(const std::string &path);
    //! Whether a file or a folder exists at path.
    static bool PathExists(const std::string &path);
    //! Whether path names a folder (through symbolic links).
    static bool FolderExists(const std::string &path);
    //! Breadth-first walk from folder: every entry whose name matches mask (a shell glob; on Windows a mask of
    //! the system's directory search) is either queued, when it is a folder, or appended to list as
    //! "<folder>/<name>" ("<folder>\\<name>" on Windows). Folders are entered only when their own names match.
    //! Entries of one folder are taken in byte order of their names. Symbolic links are listed, never followed.
    //! Gives false when a folder cannot be read; list is emptied first.
    static bool ListFiles(const std::string &folder, const std::string &mask, std::vector<std::string> &list);
};

} // namespace nxco
