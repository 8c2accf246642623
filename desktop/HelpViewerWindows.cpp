#include "desktop/HelpViewer.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdint>

namespace nxgui {

namespace {

//! The shell's results that name a failure the user is told about (the SE_ERR_* codes); every result above 32
//! means the document was handed to its viewer.
constexpr std::intptr_t kShellFileNotFound = 2;
constexpr std::intptr_t kShellPathNotFound = 3;
constexpr std::intptr_t kShellNoAssociation = 31;

} // namespace

const char *NoViewerMessage() {
    return "Unable to open help file Parvolin.PDF. Do you have Acrobat Reader installed?";
}

bool OpenDocument(const std::string &path, ViewerFailure &failure, std::function<void(ViewerFailure)>,
                  std::function<bool()>) {
    // The default verb of the file's type; the path in double quotes, as one file name whatever it holds. The
    // program's manifest makes the narrow functions read it as UTF-8.
    const std::string quoted = "\"" + path + "\"";
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteA(nullptr, nullptr, quoted.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
    switch (result) {
    case kShellFileNotFound:
    case kShellPathNotFound:
        failure = ViewerFailure::FileNotFound;
        return false;
    case kShellNoAssociation:
        failure = ViewerFailure::NoViewer;
        return false;
    default:
        // Other failures (out of memory, access denied, a broken association) are not told.
        return true;
    }
}

} // namespace nxgui
