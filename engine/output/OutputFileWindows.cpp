#include "engine/output/OutputFile.h"

#include "common/WindowsHandles.h"
#include "engine/output/PartialFiles.h"
#include "storage/ExceptionEdi.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

#include <windows.h>

namespace nxedi {

namespace {

using nxco::OwnedHandle;

const char *const kUnableToWrite = "Unable to write output file.";
//! The most one write call is given.
constexpr std::size_t kLargestWrite = std::size_t(1) << 30;

[[noreturn]] void ThrowUnableToWrite() {
    throw ExceptionEdi(kUnableToWrite);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

//! Which file a handle is open on: its volume and its index there.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity &) const = default;
};

bool IdentityOf(HANDLE handle, FileIdentity &identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &info))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

//! The identity of the file or folder at path, however it is spelt (case, short names, links).
bool IdentityOf(const std::string &path, FileIdentity &identity) {
    OwnedHandle file(
        CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.IsValid() && IdentityOf(file.Get(), identity);
}

//! The standard descriptor (1 or 2) whose handle is open on the same file as `file`, or -1. An output that is
//! the file the program's console output was sent to is written after what was printed there so far, never
//! truncated.
int ConsoleDescriptorOf(HANDLE file) {
    FileIdentity wanted;
    if (!IdentityOf(file, wanted))
        return -1;
    for (const auto &[descriptor, standard] : {std::pair{1, STD_OUTPUT_HANDLE}, std::pair{2, STD_ERROR_HANDLE}}) {
        FileIdentity console;
        if (IdentityOf(GetStdHandle(standard), console) && console == wanted)
            return descriptor;
    }
    return -1;
}

//! The absolute form of path; path itself when that fails.
std::string FullPath(const std::string &path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return full;
}

//! A C runtime descriptor that owns `handle`, for writing bytes as they are; -1 (and the handle closed) when
//! none can be had.
int DescriptorOf(HANDLE handle) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0)
        CloseHandle(handle);
    return descriptor;
}

//! The UTF-16 form of a UTF-8 path, with "/" turned into "\\"; empty when it is no UTF-8.
std::wstring Wide(const std::string &path) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    for (wchar_t &c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    return wide;
}

} // namespace

// Windows has no unnamed files: the output is always written to a named partial file beside the target, which
// Commit moves onto the target in one step.
OutputFile::OutputFile(const char *path) {
    if (path == nullptr || *path == '\0')
        ThrowUnableToWrite();
    // A read-only file is refused whoever runs the program: Windows itself lets no one open it for writing.
    if (const DWORD attributes = GetFileAttributesA(path); attributes != INVALID_FILE_ATTRIBUTES &&
                                                           (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                                                           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        ThrowUnableToWrite();
    // What is there is opened for writing as it is, without truncating: that tells a device from a file, and
    // refuses a file that another program holds locked, before anything is written.
    {
        OwnedHandle existing(CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!existing.IsValid()) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                ThrowUnableToWrite();
        } else if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
            // A device (NUL, CON, \\.\...) or a pipe is written where it is, after what the console shows.
            consoleDescriptor = GetFileType(existing.Get()) == FILE_TYPE_CHAR ? 1 : -1;
            fd = DescriptorOf(existing.Release());
            if (fd < 0)
                ThrowUnableToWrite();
            return;
        } else if (const int console = ConsoleDescriptorOf(existing.Get()); console >= 0) {
            consoleDescriptor = console;
            std::fflush(console == 1 ? stdout : stderr);
            fd = _dup(console);
            if (fd < 0)
                ThrowUnableToWrite();
            _setmode(fd, _O_BINARY);
            return;
        }
    }
    target = FullPath(path);

    // The name is kept for the interrupt handler before the file exists, so that no moment has the file
    // without the handler knowing it. The file may be deleted while it is open: the handler's deletion takes
    // effect when the ending process closes it.
    for (int tries = 0; tries < 100 && fd < 0; ++tries) {
        temporaryName = PartialFileName(target);
        registration.Keep(temporaryName);
        HANDLE created = CreateFileA(temporaryName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            fd = DescriptorOf(created);
            break;
        }
        const DWORD error = GetLastError();
        temporaryName.clear(); // another run's file, or none
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    // A folder that takes no new file fails the run; an existing file there stays exactly as it was.
    if (fd < 0) {
        if (!temporaryName.empty())
            DeleteFileA(temporaryName.c_str());
        temporaryName.clear();
        registration.Forget();
        ThrowUnableToWrite();
    }
    RemoveLeftoverPartialFiles(target);
}

OutputFile::~OutputFile() {
    CloseDescriptor();
    if (!temporaryName.empty())
        DeleteFileA(temporaryName.c_str());
    registration.Forget();
}

bool OutputFile::Write(const char *data, std::size_t size) {
    // What the program printed to its console so far comes before these bytes.
    if (consoleDescriptor >= 0) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(consoleDescriptor == 1 ? stdout : stderr);
    }
    while (size > 0) {
        const unsigned chunk = static_cast<unsigned>(size < kLargestWrite ? size : kLargestWrite);
        const int written = _write(fd, data, chunk);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::Commit() {
    if (fd < 0)
        return committed;
    if (target.empty()) {
        committed = CloseDescriptor();
        return committed;
    }
    const bool closed = CloseDescriptor();
    if (closed &&
        MoveFileExA(temporaryName.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        temporaryName.clear();
        committed = true;
    }
    if (!temporaryName.empty()) {
        DeleteFileA(temporaryName.c_str());
        temporaryName.clear();
    }
    registration.Forget();
    return committed;
}

bool OutputFile::CloseDescriptor() {
    if (fd < 0)
        return true;
    const int result = _close(fd);
    fd = -1;
    return result == 0;
}

// Two spellings of one file (another case, a short 8.3 name, a link) have one identity. Paths that do not both
// exist are compared in full as the file system compares names: without regard to case, "/" standing for "\\".
bool NamesSameFile(const std::string &first, const std::string &second) {
    if (first.empty() || second.empty())
        return false;
    FileIdentity a;
    FileIdentity b;
    if (IdentityOf(first, a) && IdentityOf(second, b))
        return a == b;
    const std::wstring fullFirst = Wide(FullPath(first));
    const std::wstring fullSecond = Wide(FullPath(second));
    return CompareStringOrdinal(fullFirst.c_str(), static_cast<int>(fullFirst.size()), fullSecond.c_str(),
                                static_cast<int>(fullSecond.size()), TRUE) == CSTR_EQUAL;
}

} // namespace nxedi
