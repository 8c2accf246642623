#include "storage/ProvisioningFiles.h"

#include <string>

#include <windows.h>

namespace nxsl {

namespace fs = std::filesystem;

// Paths go to the system's narrow functions as the bytes they were given (UTF-8, the programs' code page).

namespace {

std::error_code LastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

DWORD Attributes(const fs::path &path) {
    return GetFileAttributesA(path.string().c_str());
}

} // namespace

bool Occupied(const fs::path &path) {
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const fs::path &path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsRegularFile(const fs::path &path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder's permissions are those it inherits: the application-data folder is the user's own.
std::error_code CreatePrivateFolder(const fs::path &folder, fs::path &failedAt) {
    const std::string text = folder.string();
    // Every parent in turn; the drive or share at the start and parents that exist simply fail to be made.
    for (std::size_t at = text.find_first_of("\\/", 1); at != std::string::npos;
         at = text.find_first_of("\\/", at + 1)) {
        const std::string parent = text.substr(0, at);
        if (!parent.empty() && parent.back() != ':')
            CreateDirectoryA(parent.c_str(), nullptr);
    }
    if (!CreateDirectoryA(text.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        const std::error_code error = LastError();
        failedAt = folder.has_parent_path() && !IsFolder(folder.parent_path()) ? folder.parent_path() : folder;
        return error;
    }
    return {};
}

std::error_code CreateTemporaryBeside(const fs::path &target, fs::path &temporary) {
    std::string name = ".";
    name += target.filename().string();
    std::string base = (target.parent_path() / name).string();
    base += '.';
    base += std::to_string(GetCurrentProcessId());
    base += '.';
    for (unsigned n = 0; n < 100; ++n) {
        const std::string candidate = base + std::to_string(n);
        HANDLE created =
            CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            CloseHandle(created);
            temporary = candidate;
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return LastError();
}

void MakePrivateFile(const fs::path &) {}

// A move without replacing refuses an existing target, so a file that another provisioning put there first is
// kept.
std::error_code PlaceIfAbsent(const fs::path &temporary, const fs::path &target, bool &existed) {
    existed = false;
    if (MoveFileExA(temporary.string().c_str(), target.string().c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    const DWORD error = GetLastError();
    existed = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return existed ? std::error_code() : std::error_code(static_cast<int>(error), std::system_category());
}

std::error_code CopyFileOver(const fs::path &source, const fs::path &destination) {
    if (CopyFileA(source.string().c_str(), destination.string().c_str(), FALSE))
        return {};
    return LastError();
}

void RemoveFile(const fs::path &path) {
    DeleteFileA(path.string().c_str());
}

} // namespace nxsl
