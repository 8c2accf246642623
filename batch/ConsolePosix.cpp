#include "batch/Console.h"

#include "engine/output/PartialFiles.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace nxbatch {

namespace {

std::atomic<bool> stopAsked{false};
//! What SIGINT and SIGTERM did before StopOnInterrupt: the second interrupt is handed to it.
struct sigaction previousInterrupt {
}, previousTerminate{};

extern "C" void AskToStop(int signal) {
    if (!stopAsked.exchange(true))
        return;
    sigaction(signal, signal == SIGINT ? &previousInterrupt : &previousTerminate, nullptr);
    raise(signal);
}

} // namespace

// The terminal takes UTF-8 and LF as they are.
void PrepareConsole() {
    nxedi::RemovePartialFilesOnSignals();
}

void StopOnInterrupt() {
    static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set inside a signal handler");
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction &previous = signal == SIGINT ? previousInterrupt : previousTerminate;
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = AskToStop;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

bool StopRequested() {
    return stopAsked.load();
}

} // namespace nxbatch
