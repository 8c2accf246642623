#include "common/UserFolder.h"

#include <cstdlib>

namespace nxco {

namespace {

bool IsAbsolute(const char *path) {
    return path != nullptr && path[0] == '/';
}

std::string Join(std::string folder, const char *name) {
    if (folder.back() != '/')
        folder += '/';
    return folder + name;
}

} // namespace

std::optional<std::string> UserFolder() {
    // The XDG base directory rules: a relative XDG_DATA_HOME is invalid and is ignored.
    if (const char *dataHome = std::getenv("XDG_DATA_HOME"); IsAbsolute(dataHome))
        return Join(dataHome, UserFolderName);
    if (const char *home = std::getenv("HOME"); IsAbsolute(home))
        return Join(Join(home, ".local/share"), UserFolderName);
    return std::nullopt;
}

} // namespace nxco
