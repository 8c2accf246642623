/*
 * Finds the input files of a folder, tells whether a file looks like an interchange and derives
 * output names. List gives each file a name relative to the folder, with '/' as the only
 * separator; the sort order and OutputName both rest on that form.
 */
#include "batch/FolderListing.h"

#include "common/FileUtil.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace nxbatch {

namespace {

//! How far into a file the reader looks for the interchange header.
constexpr std::size_t kHeaderSearch = 100;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

bool FolderListing::List(const std::string &folder, bool recursive, const std::vector<std::string> &leaveOut,
                         std::vector<FolderEntry> &entries) {
    entries.clear();
    std::vector<std::string> paths;
    if (!nxco::FileUtil::ListFiles(folder, "*", paths))
        return false;
    // Trailing separators are not counted, so "in" and "in/" both give prefix 2, and "in/a.edi"
    // becomes "a.edi".
    std::size_t prefix = folder.size();
    while (prefix > 0 && IsSeparator(folder[prefix - 1]))
        --prefix;
    for (const std::string &path : paths) {
        if (path.size() <= prefix + 1 || !nxco::FileUtil::RegularFileExists(path))
            continue;
        std::string relative = path.substr(prefix + 1);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::size_t slash = relative.find('/');
        if (slash != std::string::npos) {
            if (!recursive)
                continue;
            // Only the first folder below the input is compared: with "done" left out,
            // "done/a.edi" is dropped but "sub/done/a.edi" stays.
            const std::string top = relative.substr(0, slash);
            if (std::find(leaveOut.begin(), leaveOut.end(), top) != leaveOut.end())
                continue;
        }
        entries.push_back({path, std::move(relative)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.relative < b.relative; });
    return true;
}

bool FolderListing::LooksLikeInterchange(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened passes as an interchange, so it is not mistaken for one of
    // another kind.
    if (!in)
        return true;
    // The two extra bytes let a three-letter tag that starts at the last allowed offset, 99, be
    // read whole. A shorter file is cut to the bytes really read.
    std::string head(kHeaderSearch + 2, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    for (std::string_view tag : {"ISA", "UNB"}) {
        const std::size_t at = head.find(tag);
        if (at != std::string::npos && at < kHeaderSearch)
            return true;
    }
    return false;
}

std::string FolderListing::OutputName(const std::string &relative, const std::string &extension) {
    const std::size_t slash = relative.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = relative.rfind('.');
    // A leading dot belongs to the name (".po" gives ".po.csv").
    if (dot == std::string::npos || dot <= nameStart)
        return relative + extension;
    // The old extension is replaced: "sub/po.edi" with ".csv" gives "sub/po.csv".
    return relative.substr(0, dot) + extension;
}

} // namespace nxbatch
