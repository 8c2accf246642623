#include "engine/output/PartialFilesSystem.h"

#include "common/WindowsHandles.h"

#include <atomic>

#include <windows.h>

namespace nxedi {

namespace {

using nxco::OwnedHandle;
using nxco::SearchHandle;

std::atomic<void (*)()> removeOnInterrupt{nullptr};

// Runs on a thread of its own. Returning FALSE passes the event on to the default handler, which ends the
// process.
BOOL WINAPI RemoveAndPassOn(DWORD) {
    if (void (*remove)() = removeOnInterrupt.load())
        remove();
    return FALSE;
}

} // namespace

// Paths are UTF-8 byte strings here, split at either separator by hand.
std::pair<std::string, std::string> SplitFolder(const std::string &path) {
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string::npos) {
        // "C:name" is a name in the drive's current folder.
        if (path.size() >= 2 && path[1] == ':')
            return {path.substr(0, 2), path.substr(2)};
        return {".", path};
    }
    // The root keeps its separator ("C:\\", "\\"); any other folder loses it.
    const bool root = last == 0 || (last == 2 && path[1] == ':');
    return {path.substr(0, root ? last + 1 : last), path.substr(last + 1)};
}

std::string InFolder(const std::string &folder, const std::string &name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':')
        return folder + name;
    return folder + "\\" + name;
}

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

std::vector<std::pair<std::string, std::string>> FolderEntries(const std::string &folder) {
    std::vector<std::pair<std::string, std::string>> found;
    WIN32_FIND_DATAA entry{};
    SearchHandle search(InFolder(folder, "*"), entry);
    if (search.Get() == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            found.emplace_back(name, InFolder(folder, name));
    } while (FindNextFileA(search.Get(), &entry));
    return found;
}

void RemoveFileNow(const char *path) {
    DeleteFileA(path);
}

// Windows has no file size limit signal: a write that fails is reported as one.
void FailWritesPastFileSizeLimit() {}

void RemoveOnInterrupt(void (*remove)()) {
    removeOnInterrupt.store(remove);
    SetConsoleCtrlHandler(RemoveAndPassOn, TRUE);
}

} // namespace nxedi
