#include "engine/syntax/FileLoad.h"

#include "common/WindowsHandles.h"
#include "engine/syntax/ByteBuffer.h"

#include <windows.h>

namespace nxedi {

namespace {

using FileHandle = nxco::OwnedHandle;

constexpr std::size_t readChunk = std::size_t(1) << 20;
//! The most one ReadFile call is asked for.
constexpr std::size_t largestRead = std::size_t(1) << 30;

//! Reads up to `room` bytes; false on a failed read. A pipe whose writer has gone reads as the end.
bool ReadSome(HANDLE file, char *into, std::size_t room, std::size_t &got) {
    DWORD done = 0;
    if (!ReadFile(file, into, static_cast<DWORD>(room < largestRead ? room : largestRead), &done, nullptr)) {
        got = 0;
        return GetLastError() == ERROR_BROKEN_PIPE;
    }
    got = done;
    return true;
}

bool LoadInto(HANDLE file, ByteBuffer &buffer) {
    std::size_t target = 0;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size))
            return false;
        if (static_cast<unsigned long long>(size.QuadPart) > ByteBuffer::maxLength)
            return false;
        target = static_cast<std::size_t>(size.QuadPart) + 1;
    }
    for (;;) {
        const std::size_t length = static_cast<std::size_t>(buffer.GetLength());
        std::size_t room = target > length ? target - length : readChunk;
        if (room > ByteBuffer::maxLength - length)
            room = ByteBuffer::maxLength - length;
        std::size_t got = 0;
        if (room == 0) {
            // The buffer is full: the file must hold no more bytes.
            char probe;
            return ReadSome(file, &probe, 1, got) && got == 0;
        }
        char *into = buffer.Extend(room);
        if (!ReadSome(file, into, room, got))
            return false;
        if (got == 0)
            return true;
        buffer.Commit(got);
    }
}

} // namespace

FileLoad LoadFile(const char *path, ByteBuffer &buffer) {
    if (path == nullptr)
        return FileLoad::NotOpened;
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        // A folder opens elsewhere and then fails to read; it fails the same way here.
        const DWORD attributes = GetFileAttributesA(path);
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return folder ? FileLoad::Failed : FileLoad::NotOpened;
    }
    return LoadInto(file.Get(), buffer) ? FileLoad::Loaded : FileLoad::Failed;
}

} // namespace nxedi
