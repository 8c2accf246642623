/*
 * Joins paths with a backslash and gives the null device's name.
 */
#include "desktop/DesktopPaths.h"

namespace nxgui {

std::string InFolder(const std::string &folder, const std::string &name) {
    return folder + '\\' + name;
}

const char *NullDevicePath() {
    return "NUL";
}

} // namespace nxgui
