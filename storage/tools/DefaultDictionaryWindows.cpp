#include "storage/tools/DefaultDictionary.h"

#include <windows.h>

// The program is installed with the dictionary beside it; the build path of another machine means nothing here.
std::string DefaultDictionary() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return "edid.db";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "edid.db";
}
