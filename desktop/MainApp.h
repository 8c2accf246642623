#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

//! The desktop program's application object: builds the main window, translates the files named on the command
//! line and shows the window.
class MainApp : public wxApp {
public:
    bool OnInit() override;
    //! Exit code 1 when the start failed (no per-user folder, no dictionary), else the event loop's.
    int OnRun() override;

    //! The program's arguments after its name, as the bytes the program was given; kept before the toolkit
    //! converts them.
    static void KeepArguments(int argc, char **argv);

private:
    bool startFailed = false;
    static std::vector<std::string> &Arguments();
};
