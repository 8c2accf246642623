#include "storage/ProvisioningFiles.h"

#include <string>

#include <windows.h>

namespace nxsl {

namespace fs = std::filesystem;

namespace {

//! Whether `bytes` is well-formed UTF-8 (without checking for over-long forms, which no path holds).
bool IsUtf8(const std::string &bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

//! The UTF-8 bytes of a path, for the system's narrow functions (UTF-8 is the programs' code page). The C++
//! library widens a narrow path one byte to one character; such a path gives its bytes back unchanged. A path
//! made from wide text is encoded as UTF-8.
std::string Narrow(const fs::path &path) {
    const std::wstring &wide = path.native();
    std::string bytes;
    bool byteWise = true;
    for (wchar_t c : wide) {
        if (static_cast<unsigned>(c) > 0xFF) {
            byteWise = false;
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    if (byteWise && IsUtf8(bytes))
        return bytes;
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    bytes.assign(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                            nullptr);
    return bytes;
}

std::error_code LastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

DWORD Attributes(const fs::path &path) {
    return GetFileAttributesA(Narrow(path).c_str());
}

} // namespace

std::string PathText(const fs::path &path) {
    return Narrow(path);
}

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
    const std::string text = Narrow(folder);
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
    const std::string folder = Narrow(target.parent_path());
    std::string base = folder.empty() ? std::string() : folder + "\\";
    base += '.';
    base += Narrow(target.filename());
    base += '.';
    base += std::to_string(GetCurrentProcessId());
    base += '.';
    for (unsigned n = 0; n < 100; ++n) {
        const std::string candidate = base + std::to_string(n);
        HANDLE created =
            CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            CloseHandle(created);
            temporary = fs::path(candidate);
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
    if (MoveFileExA(Narrow(temporary).c_str(), Narrow(target).c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    const DWORD error = GetLastError();
    existed = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return existed ? std::error_code() : std::error_code(static_cast<int>(error), std::system_category());
}

void MakeReadableFile(const fs::path &) {}

std::error_code ReplaceWith(const fs::path &temporary, const fs::path &target) {
    if (MoveFileExA(Narrow(temporary).c_str(), Narrow(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return LastError();
}

std::error_code CopyFileOver(const fs::path &source, const fs::path &destination) {
    if (CopyFileA(Narrow(source).c_str(), Narrow(destination).c_str(), FALSE))
        return {};
    return LastError();
}

void RemoveFile(const fs::path &path) {
    DeleteFileA(Narrow(path).c_str());
}

} // namespace nxsl
