#include "support/Process.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

//! Closes a kernel handle at the end of its scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle(handle) {}
    Handle(Handle &&other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Handle &operator=(Handle &&other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { Reset(); }

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (*this)
            CloseHandle(handle);
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

//! A pipe whose reading end stays with the test and whose writing end the child inherits.
struct Pipe {
    Handle read;
    Handle write;

    bool Open() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE r = nullptr, w = nullptr;
        if (!CreatePipe(&r, &w, &inherit, 0))
            return false;
        read = Handle(r);
        write = Handle(w);
        return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
    }
};

//! Inheritable handles exist only between a start's pipes and its CreateProcess; one start at a time keeps a
//! child from inheriting the pipes of another, which would hold them open past the other child's end.
std::mutex startLock;

std::string ReadAll(HANDLE pipe) {
    std::string text;
    char block[65536];
    DWORD n = 0;
    while (ReadFile(pipe, block, sizeof block, &n, nullptr) && n > 0)
        text.append(block, n);
    return text;
}

//! The test program's environment with `entries` added or replacing the variables of the same name (compared
//! without regard to ASCII case, as Windows does), as a block of NUL-terminated entries.
std::string EnvironmentBlock(const std::vector<std::string> &entries) {
    auto nameOf = [](const std::string &entry) {
        // A name may begin with '=' (the current folders of drives): the separator is the next '='.
        const std::size_t equals = entry.find('=', 1);
        std::string name = entry.substr(0, equals);
        for (char &c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    std::vector<std::string> all;
    if (LPCH inherited = GetEnvironmentStringsA()) {
        for (const char *entry = inherited; *entry; entry += std::strlen(entry) + 1)
            all.emplace_back(entry);
        FreeEnvironmentStringsA(inherited);
    }
    for (const std::string &entry : entries) {
        const std::string name = nameOf(entry);
        std::erase_if(all, [&](const std::string &existing) { return nameOf(existing) == name; });
        all.push_back(entry);
    }
    std::string block;
    for (const std::string &entry : all) {
        block += entry;
        block += '\0';
    }
    block += '\0';
    return block;
}

} // namespace

struct ChildProcess::State {
    Handle process;
    DWORD id = 0;
    Handle out;
    Handle err;
};

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string commandLine = WindowsCommandLine(argv);
    std::string block = EnvironmentBlock(environment);

    const std::lock_guard<std::mutex> starting(startLock);
    Pipe out, err;
    if (!out.Open() || !err.Open())
        return;
    Handle input(
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (input)
        SetHandleInformation(input.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = out.write.Get();
    startup.hStdError = err.write.Get();
    PROCESS_INFORMATION started{};
    // Under wine a start now and then fails for no reason of the program's (on a loaded machine); it is tried again
    // twice before the test sees a program that did not start.
    bool created = false;
    for (int attempt = 0; attempt < 3 && !created; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, block.data(), nullptr,
                                 &startup, &started) != 0;
    }
    if (!created)
        return;
    CloseHandle(started.hThread);
    state = std::make_unique<State>();
    state->process = Handle(started.hProcess);
    state->id = started.dwProcessId;
    state->out = std::move(out.read);
    state->err = std::move(err.read);
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept = default;

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
    if (this != &other) {
        Finish();
        state = std::move(other.state);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Finish();
}

bool ChildProcess::Running() const {
    return state != nullptr;
}

long ChildProcess::Id() const {
    return Running() ? static_cast<long>(state->id) : -1;
}

bool ChildProcess::ReadOutput(std::string &text) {
    if (!Running())
        return false;
    char block[4096];
    DWORD n = 0;
    if (!ReadFile(state->out.Get(), block, sizeof block, &n, nullptr) || n == 0)
        return false;
    text.append(block, n);
    return true;
}

ProcessResult ChildProcess::Finish() {
    ProcessResult result;
    if (!Running())
        return result;
    result.output = ReadAll(state->out.Get());
    result.errors = ReadAll(state->err.Get());
    WaitForSingleObject(state->process.Get(), INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(state->process.Get(), &code))
        result.exitCode = static_cast<int>(code);
    state.reset();
    return result;
}
