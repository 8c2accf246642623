#include "engine/syntax/FileLoad.h"

#include "engine/syntax/ByteBuffer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nxedi {

namespace {

//! Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() {
        if (fd >= 0)
            close(fd);
    }
    int Get() const { return fd; }

private:
    int fd;
};

constexpr std::size_t readChunk = std::size_t(1) << 20;

//! Reads the whole file into the buffer in large reads. False on any read failure or when the file does
//! not fit the buffer.
bool LoadInto(int fd, ByteBuffer &buffer) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return false;
    // A regular file is read into a buffer of its size plus one byte, so that the end is seen without
    // growing; anything else (a pipe, a device) grows chunk by chunk.
    std::size_t target = 0;
    if (S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > ByteBuffer::maxLength)
            return false;
        target = static_cast<std::size_t>(info.st_size) + 1;
    }
    for (;;) {
        const std::size_t length = static_cast<std::size_t>(buffer.GetLength());
        std::size_t room = target > length ? target - length : readChunk;
        if (room > ByteBuffer::maxLength - length)
            room = ByteBuffer::maxLength - length;
        if (room == 0) {
            // The buffer is full: the file must hold no more bytes.
            char probe;
            ssize_t extra;
            do {
                extra = read(fd, &probe, 1);
            } while (extra < 0 && errno == EINTR);
            return extra == 0;
        }
        char *into = buffer.Extend(room);
        const ssize_t got = read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        buffer.Commit(static_cast<std::size_t>(got));
    }
}

} // namespace

FileLoad LoadFile(const char *path, ByteBuffer &buffer) {
    FileDescriptor file(path == nullptr ? -1 : open(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return FileLoad::NotOpened;
    return LoadInto(file.Get(), buffer) ? FileLoad::Loaded : FileLoad::Failed;
}

} // namespace nxedi
