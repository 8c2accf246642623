// ParvolinGui: the desktop program.

#include "desktop/MainApp.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char **argv) {
    // The paths on the command line are bytes; keep them as they are rather than as the C locale reads them.
    MainApp::KeepArguments(argc, argv);
    return wxEntry(argc, argv);
}
