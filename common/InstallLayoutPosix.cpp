#include "common/InstallLayout.h"

#include "common/FileUtil.h"

#include <climits>
#include <unistd.h>

namespace nxco {

namespace {

constexpr const char *kManualName = "Parvolin.pdf";

//! A package installs the programs into <prefix>/bin and what they read into <prefix>/share.
constexpr const char *kDataFolder = "../share/parvolin/";
constexpr const char *kDocumentFolder = "../share/doc/parvolin/";

} // namespace

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

std::string ShippedDictionary(const std::string &programFolder) {
    if (programFolder.empty())
        return {};
    const std::string installed = programFolder + kDataFolder + "edid.db";
    return FileUtil::RegularFileExists(installed) ? installed : std::string();
}

std::string ShippedManual(const std::string &programFolder) {
    const std::string beside = programFolder + kManualName;
    if (FileUtil::RegularFileExists(beside))
        return beside;
    const std::string installed = programFolder + kDocumentFolder + kManualName;
    return FileUtil::RegularFileExists(installed) ? installed : beside;
}

} // namespace nxco
