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

FileLoad LoadInto(HANDLE file, ByteBuffer &buffer, std::uint64_t *fileSize) {
    // A file is read into a buffer of its size plus one byte, so that the end is seen without growing (at the
    // largest size, the probe below sees it).
    std::size_t target = 0;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size))
            return FileLoad::Failed;
        const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
        if (fileSize != nullptr)
            *fileSize = bytes;
        if (bytes > ByteBuffer::maxLength)
            return FileLoad::TooLarge;
        target = static_cast<std::size_t>(bytes < ByteBuffer::maxLength ? bytes + 1 : bytes);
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
            return ReadSome(file, &probe, 1, got) && got == 0 ? FileLoad::Loaded : FileLoad::Failed;
        }
        char *into = buffer.Extend(room);
        if (!ReadSome(file, into, room, got))
            return FileLoad::Failed;
        if (got == 0)
            return FileLoad::Loaded;
        buffer.Commit(got);
    }
}

} // namespace

FileLoad LoadFile(const char *path, ByteBuffer &buffer, std::uint64_t *fileSize) {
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
    return LoadInto(file.Get(), buffer, fileSize);
}

} // namespace nxedi
