#include "common/FileReplace.h"

#include <string>

#include <windows.h>

namespace nxco {

namespace {

//! Closes the temporary file's handle and removes the file, unless released.
class TemporaryFile {
public:
    //! Creates a new file "<path>.<process>.<n>" beside path.
    explicit TemporaryFile(const std::string &target) {
        for (unsigned n = 0; n < 100 && handle == INVALID_HANDLE_VALUE; ++n) {
            path = target + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n);
            handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (handle == INVALID_HANDLE_VALUE)
            path.clear();
    }
    ~TemporaryFile() {
        Close();
        if (!path.empty())
            DeleteFileA(path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
    const std::string &Path() const { return path; }

    bool WriteAll(const std::string &bytes) {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const std::size_t left = bytes.size() - written;
            const DWORD chunk = left > (DWORD(1) << 30) ? (DWORD(1) << 30) : static_cast<DWORD>(left);
            DWORD done = 0;
            if (!WriteFile(handle, bytes.data() + written, chunk, &done, nullptr) || done == 0)
                return false;
            written += done;
        }
        return FlushFileBuffers(handle) != 0;
    }
    //! Closes the handle; false when the close failed.
    bool Close() {
        if (handle == INVALID_HANDLE_VALUE)
            return true;
        const bool closed = CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return closed;
    }
    //! The file now lives under another name: nothing to remove.
    void Release() { path.clear(); }

private:
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

} // namespace

// The temporary file takes the old one's place with MoveFileEx, which refuses a read-only target.
bool ReplaceFileContents(const std::string &path, const std::string &bytes) {
    TemporaryFile temporary(path);
    if (!temporary.IsOpen() || !temporary.WriteAll(bytes) || !temporary.Close())
        return false;
    if (!MoveFileExA(temporary.Path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    temporary.Release();
    return true;
}

} // namespace nxco
