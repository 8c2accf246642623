#include "desktop/MainApp.h"

#include "desktop/DatabaseAdvice.h"
#include "desktop/MainFrm.h"
#include "desktop/WxText.h"
#include "engine/output/PartialFiles.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

bool MainApp::OnInit() {
    // A run ended by SIGTERM or SIGINT leaves no partial output file behind.
    nxedi::RemovePartialFilesOnSignals();
    // 1) Where the toolkit was built with it (its Windows build with mingw-w64 is not).
#if wxUSE_ON_FATAL_EXCEPTION
    wxHandleFatalExceptions(true);
#endif
    // 2) The program's folder with a trailing separator.
    const wxString appDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep();
    // 3)
    auto *frame = new MainFrm(appDir);
    if (frame->StartFailed()) {
        // The window was never shown; the user has been told why.
        frame->Destroy();
        startFailed = true;
        return true;
    }
    // 4), 5) The window first, then the files named on the command line, from the event loop: the log, the
    // gauge and Stop work for them as for File > Open EDI.
    SetTopWindow(frame);
    frame->Show(true);
    frame->ApplyPlacementAfterShow();
    // The results grid takes the keyboard first: the property grids would keep menu shortcuts from the window.
    frame->ResultsGrid()->SetFocus();
    if (!Arguments().empty())
        frame->CallAfter([frame] { frame->HandleArguments(Arguments()); });
    return true;
}

bool MainApp::OnExceptionInMainLoop() {
    // Whatever escaped an event handler is shown, and the program goes on.
    ShowEscapedFailure();
    return true;
}

void MainApp::OnUnhandledException() {
    ShowEscapedFailure();
}

void MainApp::ShowEscapedFailure() {
    std::string text;
    try {
        throw;
    } catch (...) {
        text = nxgui::CurrentFailureLines("unexpected error");
    }
    wxMessageBox("ERROR. " + nxgui::ToWx(text), "Message", wxOK | wxCENTRE,
                 wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

int MainApp::OnRun() {
    if (startFailed)
        return 1;
    return wxApp::OnRun();
}

std::vector<std::string> &MainApp::Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

void MainApp::KeepArguments(int argc, char **argv) {
    Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}
