#include "engine/output/PartialFilesSystem.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace nxedi {

namespace {

void (*removeOnSignal)() = nullptr;

void RemoveAndEnd(int signal) {
    if (removeOnSignal != nullptr)
        removeOnSignal();
    // The signal is blocked while its handler runs; with the default action restored it ends the process
    // as soon as the handler returns.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

} // namespace

std::pair<std::string, std::string> SplitFolder(const std::string &path) {
    const std::filesystem::path whole(path);
    std::filesystem::path folder = whole.parent_path();
    if (folder.empty())
        folder = ".";
    return {folder.string(), whole.filename().string()};
}

std::string InFolder(const std::string &folder, const std::string &name) {
    return (std::filesystem::path(folder) / name).string();
}

std::string ComputerName() {
    char buffer[256] = {};
    // The last byte stays zero, so a name cut to fit still ends in NUL.
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return "host";
    std::string text(buffer);
    for (char &c : text) {
        if (c == '/')
            c = '_';
    }
    return text;
}

long CurrentProcessId() {
    return static_cast<long>(getpid());
}

bool ProcessIsGone(long pid) {
    // Signal 0 only checks the id; another user's process fails with EPERM, not ESRCH, and counts
    // as running.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string &folder) {
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code failed;
    std::filesystem::directory_iterator entries(folder, failed);
    for (; !failed && entries != std::filesystem::directory_iterator(); entries.increment(failed))
        found.emplace_back(entries->path().filename().string(), entries->path().string());
    return found;
}

void RemoveFileNow(const char *path) {
    unlink(path);
}

// A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process at once, leaving a named
// partial file behind and printing nothing. Ignored, the write fails with EFBIG instead.
void FailWritesPastFileSizeLimit() {
    signal(SIGXFSZ, SIG_IGN);
}

void RemoveOnInterrupt(void (*remove)()) {
    // Stored before any handler is installed, so an early signal already finds it.
    removeOnSignal = remove;
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = RemoveAndEnd;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

} // namespace nxedi
