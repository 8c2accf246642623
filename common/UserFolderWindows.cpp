#include "common/UserFolder.h"

#include <windows.h>

#include <shlobj.h>

namespace nxco {

// The roaming application-data folder, asked for without creating it.
std::optional<std::string> UserFolder() {
    constexpr int kRoamingAppData = 26; // CSIDL_APPDATA
    char buffer[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, kRoamingAppData, FALSE) || buffer[0] == '\0')
        return std::nullopt;
    std::string folder = buffer;
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + UserFolderName;
}

} // namespace nxco
