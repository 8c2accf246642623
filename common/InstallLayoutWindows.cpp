/*
 * Appends fixed names to the program's folder without looking at the disk; callers pass that
 * folder with its trailing separator.
 */
#include "common/InstallLayout.h"

#include <windows.h>

namespace nxco {

std::string ProgramFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A truncated path returns the whole buffer size, so only a smaller length is complete;
        // otherwise the buffer doubles, 260 to 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of("\\/");
    // Keeps the separator: "C:\app\p.exe" has its last one at 6, giving the 7 characters
    // "C:\app\".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The installer puts every file the programs read beside them.
std::string ShippedDictionary(const std::string &programFolder) {
    return programFolder + "edid.db";
}

std::string ShippedDictionarySources(const std::string &programFolder) {
    // An unknown folder stays empty instead of becoming a path relative to the current directory.
    return programFolder.empty() ? std::string() : programFolder + "dictionary";
}

std::string DefaultDictionary(const std::string &programFolder) {
    return ShippedDictionary(programFolder);
}

std::string ShippedManual(const std::string &programFolder) {
    return programFolder + "Parvolin.pdf";
}

} // namespace nxco
