/*
 * Writes the new content to a uniquely named file beside the target and renames it over the target
 * as the last step. TemporaryFile owns both the descriptor and the name, so an early return in
 * ReplaceFileContents cleans up through its destructor. Writing, syncing and closing must succeed
 * before the rename, and Release comes only after it.
 */
#include "common/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nxco {

namespace {

//! Closes a descriptor and removes the temporary file it was made for, unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path(std::move(pattern)) {
        // mkstemp overwrites the six X in place, so path then holds the name of the created file.
        descriptor = mkstemp(path.data());
        if (descriptor < 0)
            path.clear();
    }
    ~TemporaryFile() {
        if (descriptor >= 0)
            close(descriptor);
        if (!path.empty())
            unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    const std::string &Path() const { return path; }

    //! Closes the descriptor; false when the close reports a failed write.
    bool Close() {
        const int result = close(descriptor);
        // Reset even when close fails, so the destructor does not close the same number again.
        descriptor = -1;
        return result == 0;
    }
    //! The file now lives under another name: nothing to remove.
    void Release() { path.clear(); }

private:
    std::string path;
    int descriptor = -1;
};

bool WriteAll(int descriptor, const std::string &bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        // write may take fewer bytes than asked: with 10 bytes and 4 taken, the next round offers
        // the last 6.
        written += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace

bool ReplaceFileContents(const std::string &path, const std::string &bytes) {
    TemporaryFile temporary(path + ".XXXXXX");
    if (!temporary.IsOpen())
        return false;
    struct stat existing {};
    // The mask drops the file-type bits: mode 0100644 gives 0644. Without an old regular file,
    // mkstemp's mode stays.
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(temporary.Descriptor(), existing.st_mode & 07777);
    if (!WriteAll(temporary.Descriptor(), bytes) || fsync(temporary.Descriptor()) != 0 || !temporary.Close())
        return false;
    if (std::rename(temporary.Path().c_str(), path.c_str()) != 0)
        return false;
    temporary.Release();
    return true;
}

} // namespace nxco
