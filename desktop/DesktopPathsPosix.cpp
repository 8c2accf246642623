/*
 * Joins names with one slash, without looking for a trailing one, and ignores the program's folder
 * for the dictionary.
 */
#include "desktop/DesktopPaths.h"

namespace nxgui {

std::string BuiltDictionaryPath(const std::string &) {
    return PARVOLIN_BUILT_DICTIONARY;
}

std::string InFolder(const std::string &folder, const std::string &name) {
    return folder + '/' + name;
}

const char *NullDevicePath() {
    return "/dev/null";
}

} // namespace nxgui
