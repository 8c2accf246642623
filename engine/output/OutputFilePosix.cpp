#include "engine/output/OutputFile.h"

#include "engine/output/PartialFiles.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nxedi {

namespace {

const char *const kUnableToWrite = "Unable to write output file.";

[[noreturn]] void ThrowUnableToWrite() {
    throw ExceptionEdi(kUnableToWrite);
}

//! The standard descriptor (1 or 2) that is open on the same file as `file`, or -1. An output that is the
//! program's own console (a terminal, a pipe, or a file the shell opened for it) is written through that
//! descriptor: opening it again would start at offset 0 and truncate what the console already holds.
int ConsoleDescriptorOf(const struct stat &file) {
    for (int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat console {};
        if (fstat(descriptor, &console) == 0 && console.st_dev == file.st_dev && console.st_ino == file.st_ino)
            return descriptor;
    }
    return -1;
}

//! Whether partial files are always named, as on file systems without unnamed temporary files. Only the
//! tests set PARVOLIN_TEST_NAMED_PARTIAL_FILES, to reach that path on any file system.
bool NamedPartialFilesOnly() {
    const char *value = std::getenv("PARVOLIN_TEST_NAMED_PARTIAL_FILES");
    return value != nullptr && *value != '\0';
}

//! The path with symbolic links, "." and ".." resolved as far as it exists; the path itself when that fails.
std::string Resolved(const std::string &path) {
    std::error_code failed;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failed);
    return failed ? path : resolved.string();
}

//! Gives `tries` unique names to `attempt` until it succeeds or fails for another reason than a taken name.
template <typename Attempt> bool WithFreshName(const std::string &target, std::string &name, Attempt attempt) {
    for (int tries = 0; tries < 100; ++tries) {
        name = PartialFileName(target);
        if (attempt(name))
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

} // namespace

OutputFile::OutputFile(const char *path) {
    if (path == nullptr || *path == '\0')
        ThrowUnableToWrite();
    struct stat existing {};
    const bool exists = stat(path, &existing) == 0;
    if (exists) {
        consoleDescriptor = ConsoleDescriptorOf(existing);
        if (consoleDescriptor >= 0) {
            fd = fcntl(consoleDescriptor, F_DUPFD_CLOEXEC, 3);
            if (fd < 0)
                ThrowUnableToWrite();
            return;
        }
    }
    // What is not a regular file (a device, a pipe) is written where it is; a folder cannot be opened so.
    if (exists && !S_ISREG(existing.st_mode)) {
        fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (fd >= 0 && fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode))
            return;
        // A regular file that took the device's place is never written in place.
        CloseDescriptor();
        ThrowUnableToWrite();
    }
    // An existing file that may not be written is not replaced either.
    if (exists && access(path, W_OK) != 0)
        ThrowUnableToWrite();
    target = Resolved(path);
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty())
        folder = ".";
    // An unnamed file vanishes with the process however it ends; where the file system cannot make one, a
    // named partial file is used, removed by the destructor, by the signal handler, or by a later run.
    if (!NamedPartialFilesOnly())
        fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // The name is kept for the signal handler before the file exists, so that no moment has the file
        // without the handler knowing it.
        WithFreshName(target, temporaryName, [&](const std::string &name) {
            registration.Keep(name);
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return fd >= 0;
        });
        if (fd < 0)
            registration.Forget();
    }
    // A folder that takes no new file fails the run; an existing file there stays exactly as it was.
    if (fd < 0)
        ThrowUnableToWrite();
    if (exists)
        (void)fchmod(fd, existing.st_mode & 07777);
    RemoveLeftoverPartialFiles(target);
    reserving = true;
}

OutputFile::~OutputFile() {
    CloseDescriptor();
    if (!temporaryName.empty())
        unlink(temporaryName.c_str());
    registration.Forget();
}

// Writing into blocks a file already has costs the system less than taking each block as the bytes come (for an
// output of hundreds of megabytes on ext4, about a quarter of the time of the writes). A partial file of some
// size therefore asks for the blocks of what comes next and a stretch ahead, at most 64 MiB, in one call. Those
// past the file's end do not count in its size, and Commit gives them back. Where the file system refuses (no
// room for the stretch ahead, no such call), the file is written as before.
void OutputFile::ReserveAhead(std::size_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    constexpr std::uint64_t reserveFrom = std::uint64_t(8) << 20;
    constexpr std::uint64_t leastAhead = std::uint64_t(4) << 20;
    constexpr std::uint64_t mostAhead = std::uint64_t(64) << 20;
    const std::uint64_t end = writtenBytes + size;
    if (end <= reservedTo || writtenBytes < reserveFrom)
        return;
    const std::uint64_t from = std::max(reservedTo, writtenBytes);
    const std::uint64_t to = end + std::clamp(writtenBytes / 2, leastAhead, mostAhead);
    reserved = true;
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(to - from)) == 0)
        reservedTo = to;
    else
        reserving = false;
#else
    (void)size;
    reserving = false;
#endif
}

bool OutputFile::Write(const char *data, std::size_t size) {
    // What the program printed to its console so far comes before these bytes.
    if (consoleDescriptor >= 0) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(consoleDescriptor == STDOUT_FILENO ? stdout : stderr);
    }
    if (reserving)
        ReserveAhead(size);
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        writtenBytes += static_cast<std::uint64_t>(written);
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
    // The blocks taken ahead past the end go back: cutting a file to its own size does that. Where it fails, the
    // file's bytes are whole all the same, and the blocks go with the file.
    if (reserved && ftruncate(fd, static_cast<off_t>(writtenBytes)) != 0)
        reserved = false;
    bool placed = true;
    if (temporaryName.empty()) {
        // The unnamed file gets a name beside the target first; rename then replaces the target in one step.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        placed = WithFreshName(target, temporaryName, [&](const std::string &name) {
            registration.Keep(name);
            if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            return errno != EEXIST && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
        });
    }
    placed = CloseDescriptor() && placed;
    if (placed && rename(temporaryName.c_str(), target.c_str()) == 0) {
        temporaryName.clear();
        committed = true;
    }
    if (!temporaryName.empty()) {
        unlink(temporaryName.c_str());
        temporaryName.clear();
    }
    registration.Forget();
    return committed;
}

bool OutputFile::CloseDescriptor() {
    if (fd < 0)
        return true;
    const int result = close(fd);
    fd = -1;
    return result == 0;
}

bool NamesSameFile(const std::string &first, const std::string &second) {
    if (first.empty() || second.empty())
        return false;
    struct stat a {};
    struct stat b {};
    if (stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return Resolved(first) == Resolved(second);
}

} // namespace nxedi
