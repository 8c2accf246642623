/*
 * Puts files and folders in place with POSIX calls, reporting failed creation, placing and copying
 * as error codes. A new file starts as an empty temporary from CreateTemporaryBeside; once filled,
 * it takes the target's name through PlaceIfAbsent, which yields to a file already there, or
 * through ReplaceWith, which overwrites it.
 */
#include "storage/ProvisioningFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace nxsl {

namespace fs = std::filesystem;

namespace {

// Must run directly after the failed call, since a later call may overwrite errno.
std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

} // namespace

std::string PathText(const fs::path &path) {
    return path.string();
}

bool Occupied(const fs::path &path) {
    struct stat status;
    // lstat does not follow links, so a dangling symbolic link counts as occupying the name, while
    // IsFolder and IsRegularFile follow it and answer false.
    return ::lstat(path.c_str(), &status) == 0;
}

bool IsFolder(const fs::path &path) {
    return fs::is_directory(path);
}

bool IsRegularFile(const fs::path &path) {
    return fs::is_regular_file(path);
}

std::error_code CreatePrivateFolder(const fs::path &folder, fs::path &failedAt) {
    std::error_code error;
    // Parents get the default permissions; only the last folder is restricted to its owner.
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path(), error);
    if (error) {
        failedAt = folder.parent_path();
        return error;
    }
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        failedAt = folder;
        return LastError();
    }
    ::chmod(folder.c_str(), S_IRWXU); // mkdir's mode is narrowed by the umask
    return {};
}

std::error_code CreateTemporaryBeside(const fs::path &target, fs::path &temporary) {
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    // The same folder keeps both names on one file system, which link and rename need. For
    // "data/map.db" the pattern is "data/.map.db.XXXXXX", and mkstemp writes the chosen characters
    // over the X's in this string.
    std::string pattern = (target.parent_path() / name).string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return LastError();
    ::close(descriptor);
    temporary = pattern;
    return {};
}

void MakePrivateFile(const fs::path &path) {
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
}

// link() refuses an existing target, so a file that another provisioning put there first is kept.
std::error_code PlaceIfAbsent(const fs::path &temporary, const fs::path &target, bool &existed) {
    existed = false;
    // On success the file has both names until the temporary one is removed.
    if (::link(temporary.c_str(), target.c_str()) == 0)
        return {};
    existed = errno == EEXIST;
    return existed ? std::error_code() : LastError();
}

void MakeReadableFile(const fs::path &path) {
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
}

std::error_code ReplaceWith(const fs::path &temporary, const fs::path &target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? std::error_code() : LastError();
}

std::error_code CopyFileOver(const fs::path &source, const fs::path &destination) {
    std::error_code error;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    return error;
}

void RemoveFile(const fs::path &path) {
    ::unlink(path.c_str());
}

} // namespace nxsl
