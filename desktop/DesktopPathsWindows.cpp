#include "desktop/DesktopPaths.h"

namespace nxgui {

std::string BuiltDictionaryPath(const std::string &appDir) {
    // The installed program carries its dictionary beside it.
    return appDir + "edid.db";
}

std::string InFolder(const std::string &folder, const std::string &name) {
    return folder + '\\' + name;
}

const char *NullDevicePath() {
    return "NUL";
}

} // namespace nxgui
