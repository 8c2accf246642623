#include "batch/Console.h"

#include "engine/output/PartialFiles.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace nxbatch {

namespace {

std::atomic<bool> stopAsked{false};

// Ctrl+C and Ctrl+Break ask to stop the first time; after that, and for closing the console, logging off or
// shutting down, the handlers installed before this one (the removal of partial files) and the system's end the
// process.
BOOL WINAPI AskToStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    return stopAsked.exchange(true) ? FALSE : TRUE;
}

// A SIGTERM raised inside the process: the first asks to stop, a second ends the process as before.
void (*previousTerminate)(int) = SIG_DFL;

extern "C" void AskToStopOnSignal(int signal) {
    if (!stopAsked.exchange(true)) {
        std::signal(signal, AskToStopOnSignal);
        return;
    }
    std::signal(signal, previousTerminate);
    std::raise(signal);
}

} // namespace

// The console shows the UTF-8 bytes as text; a file or pipe the output goes to gets exactly the bytes that the
// program writes elsewhere, with no CR put before each LF.
void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    nxedi::RemovePartialFilesOnSignals();
}

void StopOnInterrupt() {
    SetConsoleCtrlHandler(AskToStop, TRUE);
    const auto previous = std::signal(SIGTERM, AskToStopOnSignal);
    if (previous == SIG_IGN)
        std::signal(SIGTERM, SIG_IGN);
    else if (previous != SIG_ERR)
        previousTerminate = previous;
}

bool StopRequested() {
    return stopAsked.load();
}

} // namespace nxbatch
