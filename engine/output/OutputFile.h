#pragma once

#include <cstddef>
#include <string>

namespace nxedi {

//! The file an output adapter writes, appearing only when complete.
//!
//! A regular file (new or existing) is written to a temporary file in the target's folder, which Commit renames
//! onto the target in one step. Until then an existing file at the target stays as it was, and a run that fails,
//! is stopped or is killed leaves no partial file behind: the temporary file has no name at all while it is
//! written where the file system allows that, and is removed by the destructor otherwise. The target of a
//! symbolic link is replaced, not the link, and an existing file keeps its permissions. Anything that is not a
//! regular file (a device such as /dev/stdout, a pipe) is written directly, and so is an existing file in a folder
//! where no temporary file can be made.
class OutputFile {
public:
    //! Opens the output for `path`. Throws ExceptionEdi "Unable to write output file." when it cannot: an empty
    //! path, a missing folder, a folder as the target, an existing file that may not be written.
    explicit OutputFile(const char *path);
    //! Discards what was written unless Commit succeeded; never throws.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    //! Writes all of `size` bytes; false when the file refused them (a full disk).
    bool Write(const char *data, std::size_t size);
    //! Closes the file and puts it in place at the target; false when that failed, and nothing is in place.
    //! Only the first call does anything.
    bool Commit();

private:
    //! Closes the descriptor; false when the close reported a failure.
    bool CloseDescriptor();

    int fd = -1;
    //! Where the finished file goes (symbolic links resolved); empty when written directly.
    std::string target;
    //! The temporary file's name while it has one; empty for an unnamed temporary file.
    std::string temporaryName;
    bool committed = false;
};

//! Whether two paths name the same file: the same device and inode when both exist, else the same path once
//! symbolic links, "." and ".." are resolved. Empty paths name no file.
bool NamesSameFile(const std::string &first, const std::string &second);

} // namespace nxedi
