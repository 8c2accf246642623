#include "common/InstallLayout.h"

#include "common/FileUtil.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace nxco {

namespace {

constexpr const char *kManualName = "Parvolin.pdf";

//! A package installs the programs into <prefix>/bin and what they read into <prefix>/share.
constexpr const char *kDataFolder = "../share/parvolin/";
constexpr const char *kDocumentFolder = "../share/doc/parvolin/";

//! `programFolder` joined with `relative`, without the "bin/.." between them. The program's folder comes from
//! the system with every link resolved, so taking ".." away by the letters is the folder above it.
std::string Beside(const std::string &programFolder, const std::string &relative) {
    return std::filesystem::path(programFolder + relative).lexically_normal().string();
}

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
    const std::string installed = Beside(programFolder, std::string(kDataFolder) + "edid.db");
    return FileUtil::RegularFileExists(installed) ? installed : std::string();
}

std::string ShippedDictionarySources(const std::string &programFolder) {
    if (programFolder.empty())
        return {};
    const std::string installed = Beside(programFolder, std::string(kDataFolder) + "dictionary");
    std::error_code error;
    return std::filesystem::is_directory(installed, error) ? installed : std::string();
}

std::string DefaultDictionary(const std::string &programFolder) {
    const std::string shipped = ShippedDictionary(programFolder);
    return shipped.empty() ? std::string(PARVOLIN_BUILT_DICTIONARY) : shipped;
}

std::string ShippedManual(const std::string &programFolder) {
    const std::string beside = programFolder + kManualName;
    if (FileUtil::RegularFileExists(beside))
        return beside;
    const std::string installed = Beside(programFolder, std::string(kDocumentFolder) + kManualName);
    return FileUtil::RegularFileExists(installed) ? installed : beside;
}

} // namespace nxco
