#include "engine/output/PartialFilesSystem.h"

#include <atomic>

#include <windows.h>

namespace nxedi {

namespace {

std::atomic<void (*)()> removeOnInterrupt{nullptr};

//! Closes a handle on every way out.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle(handle) {}
    ~OwnedHandle() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};

//! Closes a directory search on every way out.
class SearchHandle {
public:
    SearchHandle(const std::string &pattern, WIN32_FIND_DATAA &found)
        : handle(FindFirstFileA(pattern.c_str(), &found)) {}
    ~SearchHandle() {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose(handle);
    }
    SearchHandle(const SearchHandle &) = delete;
    SearchHandle &operator=(const SearchHandle &) = delete;
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};

// Runs on a thread of its own. Returning FALSE passes the event on to the default handler, which ends the
// process.
BOOL WINAPI RemoveAndPassOn(DWORD) {
    if (void (*remove)() = removeOnInterrupt.load())
        remove();
    return FALSE;
}

} // namespace

std::string ComputerName() {
    char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size) || buffer[0] == '\0')
        return "host";
    std::string text(buffer);
    for (char &c : text) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return text;
}

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool ProcessIsGone(long pid) {
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (process.Get() == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process; a denied one runs
    DWORD code = 0;
    return GetExitCodeProcess(process.Get(), &code) && code != STILL_ACTIVE;
}

std::vector<std::pair<std::string, std::string>> FolderEntries(const std::filesystem::path &folder) {
    std::vector<std::pair<std::string, std::string>> found;
    const std::string base = folder.string();
    WIN32_FIND_DATAA entry{};
    SearchHandle search(base + "\\*", entry);
    if (search.Get() == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            found.emplace_back(name, base + "\\" + name);
    } while (FindNextFileA(search.Get(), &entry));
    return found;
}

void RemoveFileNow(const char *path) {
    DeleteFileA(path);
}

void RemoveOnInterrupt(void (*remove)()) {
    removeOnInterrupt.store(remove);
    SetConsoleCtrlHandler(RemoveAndPassOn, TRUE);
}

} // namespace nxedi
