#pragma once

#include <string>
#include <vector>

namespace nxbatch {

//! One file of an input folder.
struct FolderEntry {
    //! The path to open: the folder's path joined with the relative name.
    std::string path;
    //! The name below the input folder, folders separated by "/" ("2024/po 1.edi").
    std::string relative;
};

//! The files of an input folder, in the order a folder run takes them.
class FolderListing {
public:
    //! The regular files of `folder` (with `recursive`, also those of its subfolders, except the folders named in
    //! `leaveOut` directly below `folder`), sorted by their relative names in byte order, so that every run and
    //! every platform takes the same files in the same order. Gives false when the folder cannot be read.
    static bool List(const std::string &folder, bool recursive, const std::vector<std::string> &leaveOut,
                     std::vector<FolderEntry> &entries);

    //! Whether the file at `path` begins like an interchange: an X12 or EDIFACT interchange header within the
    //! bytes in which the reader looks for one. A file that cannot be read is taken as one, so that its run
    //! reports why it cannot be read.
    static bool LooksLikeInterchange(const std::string &path);

    //! The name of the output of `relative` in a format whose files end in `extension` (".csv"): the same name
    //! with its last extension replaced ("po.edi" gives "po.csv", "po" gives "po.csv").
    static std::string OutputName(const std::string &relative, const std::string &extension);
};

} // namespace nxbatch
