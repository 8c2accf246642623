#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

//! The desktop program's application object: builds and shows the main window, then translates the files named
//! on the command line.
class MainApp : public wxApp {
public:
    bool OnInit() override;
    //! Exit code 1 when the start failed (no per-user folder, no dictionary), else the event loop's.
    int OnRun() override;
    //! An exception that escaped an event handler is shown in the "ERROR. " box; the program goes on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

    //! The program's arguments after its name, as the bytes the program was given; kept before the toolkit
    //! converts them.
    static void KeepArguments(int argc, char **argv);

private:
    //! Shows the exception being handled. Call only inside a catch block or an exception handler of the toolkit.
    static void ShowEscapedFailure();
    bool startFailed = false;
    static std::vector<std::string> &Arguments();
};
