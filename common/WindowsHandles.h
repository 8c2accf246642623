#pragma once
// Owners of Windows handles, for the Windows sides of the platform pairs (files named *Windows.cpp) only.

#include <string>

#include <windows.h>

namespace nxco {

//! Closes a kernel handle (a file, a process) on every way out, unless released; null and INVALID_HANDLE_VALUE
//! hold nothing.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle(handle) {}
    ~OwnedHandle() {
        if (IsValid())
            CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;

    bool IsValid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }
    HANDLE Release() {
        HANDLE released = handle;
        handle = INVALID_HANDLE_VALUE;
        return released;
    }

private:
    HANDLE handle;
};

//! A directory search of FindFirstFileA, closed on every way out; the first entry lands in `found`.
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

} // namespace nxco
