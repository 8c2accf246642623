#include "desktop/HelpViewer.h"

#include "common/FileUtil.h"

#include <wx/process.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace nxgui {

namespace {

//! xdg-open's exit codes (its manual page).
constexpr int kOpenerFileNotFound = 2;
constexpr int kOpenerNoTool = 3;

//! The first executable `name` in the folders of PATH; empty when there is none.
std::string FindInPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

//! Waits for the opener in the background and reports its failure; deletes itself when the opener ends.
class OpenerProcess : public wxProcess {
public:
    OpenerProcess(std::function<void(ViewerFailure)> onFailure, std::function<bool()> alive)
        : onFailure(std::move(onFailure)), alive(std::move(alive)) {}

    void OnTerminate(int, int status) override {
        if (alive()) {
            if (status == kOpenerNoTool)
                onFailure(ViewerFailure::NoViewer);
            else if (status == kOpenerFileNotFound)
                onFailure(ViewerFailure::FileNotFound);
        }
        delete this;
    }

private:
    std::function<void(ViewerFailure)> onFailure;
    std::function<bool()> alive;
};

} // namespace

const char *NoViewerMessage() {
    return "Unable to open help file Parvolin.PDF. Do you have a PDF viewer installed?";
}

bool OpenDocument(const std::string &path, ViewerFailure &failure, std::function<void(ViewerFailure)> onFailure,
                  std::function<bool()> alive) {
    if (!nxco::FileUtil::FileExists(path)) {
        failure = ViewerFailure::FileNotFound;
        return false;
    }
    const std::string opener = FindInPath("xdg-open");
    if (opener.empty()) {
        failure = ViewerFailure::NoViewer;
        return false;
    }
    auto *process = new OpenerProcess(std::move(onFailure), std::move(alive));
    // The path is one argument of its own: no shell ever reads it.
    const char *const argv[] = {opener.c_str(), path.c_str(), nullptr};
    if (wxExecute(argv, wxEXEC_ASYNC, process) == 0) {
        delete process;
        failure = ViewerFailure::NoViewer;
        return false;
    }
    return true;
}

} // namespace nxgui
