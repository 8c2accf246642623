/*
 * Joins paths with a slash, names the null device, and finds the dictionary and manual from the
 * program's folder.
 */
#include "desktop/DesktopPaths.h"

#include "common/InstallLayout.h"

namespace nxgui {

std::string BuiltDictionaryPath(const std::string &appDir) {
    const std::string shipped = nxco::ShippedDictionary(appDir);
    // An empty result means no shipped dictionary, so the path fixed at build time serves instead.
    return shipped.empty() ? std::string(PARVOLIN_BUILT_DICTIONARY) : shipped;
}

std::string HelpDocumentPath(const std::string &appDir) {
    return nxco::ShippedManual(appDir);
}

std::string InFolder(const std::string &folder, const std::string &name) {
    return folder + '/' + name;
}

const char *NullDevicePath() {
    return "/dev/null";
}

} // namespace nxgui
