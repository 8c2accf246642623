#include "desktop/DesktopPaths.h"

#include "common/InstallLayout.h"

namespace nxgui {

// The installed program carries its dictionary and its manual beside it.
std::string BuiltDictionaryPath(const std::string &appDir) {
    return nxco::ShippedDictionary(appDir);
}

std::string HelpDocumentPath(const std::string &appDir) {
    return nxco::ShippedManual(appDir);
}

std::string InFolder(const std::string &folder, const std::string &name) {
    return folder + '\\' + name;
}

const char *NullDevicePath() {
    return "NUL";
}

} // namespace nxgui
