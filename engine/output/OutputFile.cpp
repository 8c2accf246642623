#include "engine/output/OutputFile.h"

#include "storage/ExceptionEdi.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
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

//! Devices, pipes and sockets cannot be replaced by renaming, and the standard streams (/dev/stdout, which may
//! lead to a regular file the shell opened) must be written where they are.
bool WritesDirectly(std::string_view path, const struct stat *existing) {
    if (existing != nullptr && !S_ISREG(existing->st_mode))
        return true;
    return path.starts_with("/dev/") || path.starts_with("/proc/");
}

//! The path with symbolic links, "." and ".." resolved as far as it exists; the path itself when that fails.
std::string Resolved(const std::string &path) {
    std::error_code failed;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failed);
    return failed ? path : resolved.string();
}

//! A name for a temporary file beside `target`, hidden and unique to this process.
std::string TemporaryName(const std::string &target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string name = ".";
    name.append(path.filename().string());
    name.append(".").append(std::to_string(getpid()));
    name.append(".").append(std::to_string(counter.fetch_add(1)));
    name.append(".tmp");
    return (folder / name).string();
}

//! Gives `tries` unique names to `attempt` until it succeeds or fails for another reason than a taken name.
template <typename Attempt> bool WithFreshName(const std::string &target, std::string &name, Attempt attempt) {
    for (int tries = 0; tries < 100; ++tries) {
        name = TemporaryName(target);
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
    if (WritesDirectly(path, exists ? &existing : nullptr)) {
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            ThrowUnableToWrite();
        return;
    }
    // An existing file that may not be written is not replaced either.
    if (exists && access(path, W_OK) != 0)
        ThrowUnableToWrite();
    target = Resolved(path);
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty())
        folder = ".";
    // An unnamed file vanishes with the process however it ends; where the file system cannot make one, a
    // hidden named file is used and removed by the destructor.
    fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        WithFreshName(target, temporaryName, [&](const std::string &name) {
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return fd >= 0;
        });
    }
    if (fd < 0 && exists) {
        // A writable file in a folder that takes no new files can still be written, only not replaced whole.
        target.clear();
        fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            ThrowUnableToWrite();
        return;
    }
    if (fd < 0)
        ThrowUnableToWrite();
    if (exists)
        (void)fchmod(fd, existing.st_mode & 07777);
}

OutputFile::~OutputFile() {
    CloseDescriptor();
    if (!temporaryName.empty())
        unlink(temporaryName.c_str());
}

bool OutputFile::Write(const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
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
    bool placed = true;
    if (temporaryName.empty()) {
        // The unnamed file gets a name beside the target first; rename then replaces the target in one step.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        placed = WithFreshName(target, temporaryName, [&](const std::string &name) {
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
