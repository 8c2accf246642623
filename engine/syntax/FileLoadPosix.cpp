#include "engine/syntax/FileLoad.h"

#include "engine/syntax/ByteBuffer.h"
#include "engine/syntax/PartsAtOnce.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
//! A regular file of at least this many bytes is read in parts at once (PartsAtOnce), of at least half as many
//! each: each thread takes the pages its part fills from the system, which on some machines costs more than the
//! copy.
constexpr std::size_t partsFrom = std::size_t(8) << 20;

//! Reads bytes [0, size) of the file into `into`, in parts read at once; gives how many bytes from the start were
//! read without a gap: fewer than `size` where a read failed, the file ended early or no thread could be had.
std::size_t ReadInParts(int fd, char *into, std::size_t size) {
    const std::size_t parts = PartsAtOnce(size, partsFrom / 2);
    if (parts < 2)
        return 0;
    const std::size_t step = size / parts;
    const auto partEnd = [&](std::size_t k) { return k + 1 == parts ? size : (k + 1) * step; };
    // Where each part's reading got to; a part whose thread never started got nowhere.
    std::vector<std::size_t> reached(parts);
    for (std::size_t k = 0; k < parts; ++k)
        reached[k] = k * step;
    const auto readPart = [&](std::size_t k) {
        std::size_t at = k * step;
        const std::size_t end = partEnd(k);
        while (at < end) {
            const ssize_t got = pread(fd, into + at, end - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            at += static_cast<std::size_t>(got);
        }
        reached[k] = at;
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(parts - 1);
        for (std::size_t k = 1; k < parts; ++k) {
            try {
                threads.emplace_back(readPart, k);
            } catch (const std::system_error &) {
                break;
            }
        }
        readPart(0);
    }
    std::size_t whole = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        whole = reached[k];
        if (whole != partEnd(k))
            break;
    }
    return whole;
}

//! Reads the whole file into the buffer in large reads.
FileLoad LoadInto(int fd, ByteBuffer &buffer, std::uint64_t *fileSize) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return FileLoad::Failed;
    // A regular file is read into a buffer of its size plus one byte, so that the end is seen without
    // growing (at the largest size, the probe below sees it); anything else (a pipe, a device) grows chunk by
    // chunk.
    std::size_t target = 0;
    if (S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (fileSize != nullptr)
            *fileSize = size;
        if (size > ByteBuffer::maxLength)
            return FileLoad::TooLarge;
        target = std::min<std::size_t>(static_cast<std::size_t>(size) + 1, ByteBuffer::maxLength);
        // A large file is read in parts first; the reads below go on from where they left no gap.
        if (size >= partsFrom && buffer.GetLength() == 0) {
            char *into = buffer.Extend(target);
            const std::size_t read = ReadInParts(fd, into, static_cast<std::size_t>(size));
            buffer.Commit(read);
            if (lseek(fd, static_cast<off_t>(read), SEEK_SET) < 0)
                return FileLoad::Failed;
        }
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
            return extra == 0 ? FileLoad::Loaded : FileLoad::Failed;
        }
        char *into = buffer.Extend(room);
        const ssize_t got = read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileLoad::Failed;
        }
        if (got == 0)
            return FileLoad::Loaded;
        buffer.Commit(static_cast<std::size_t>(got));
    }
}

} // namespace

FileLoad LoadFile(const char *path, ByteBuffer &buffer, std::uint64_t *fileSize) {
    FileDescriptor file(path == nullptr ? -1 : open(path, O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return FileLoad::NotOpened;
    return LoadInto(file.Get(), buffer, fileSize);
}

} // namespace nxedi
