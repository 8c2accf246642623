#pragma once

#include "engine/output/PartialFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nxedi {

//! The file an output adapter writes, appearing only when complete.
//!
//! What the path names decides how it is written, never how the path is spelt:
//! - The program's own console, that is the same open file as its standard output or standard error (a
//!   terminal, a pipe, or a file the shell opened for it, named as /dev/stdout or by its own path), is written
//!   through that descriptor, after what the program printed so far: nothing is reopened or truncated, and a
//!   file opened for appending keeps its earlier content.
//! - Anything else that is not a regular file (a device such as /dev/null, a named pipe) is written directly.
//! - A regular file, new or existing, however it is named (through a symbolic link, /proc/self/cwd/...), is
//!   written to a partial file beside the file the path resolves to, which Commit renames onto it in one step.
//!   Until then an existing file stays as it was; where the folder takes no new file, the constructor fails and
//!   the existing file is not touched. The partial file has no name at all while it is written where the file
//!   system allows that; elsewhere it is a named partial file (PartialFiles.h), removed by the destructor, by
//!   the handler of SIGTERM and SIGINT of the programs, or by the next run that writes the same target. The
//!   target of a symbolic link is replaced, not the link, and an existing file keeps its permissions.
//! On Windows the partial file is always named; a device (NUL, CON, a \\.\ name) is written directly, and a file
//! that is read-only or held locked by another program is refused before anything is written.
class OutputFile {
public:
    //! Opens the output for `path`. Throws ExceptionEdi "Unable to write output file." when it cannot: an empty
    //! path, a missing folder, a folder as the target, an existing file that may not be written, a folder that
    //! takes no new file.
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
    //! On POSIX systems: gives a large partial file the disk blocks of the next `size` bytes, and more ahead.
    void ReserveAhead(std::size_t size);

    int fd = -1;
    //! Where the finished file goes (symbolic links resolved); empty when written directly.
    std::string target;
    //! The partial file's name while it has one; empty for an unnamed partial file.
    std::string temporaryName;
    //! Keeps temporaryName where the signal handler finds it.
    PartialFileRegistration registration;
    //! The standard descriptor the output shares with the console, or -1.
    int consoleDescriptor = -1;
    bool committed = false;
    // On POSIX systems, the blocks a partial file took ahead of its writes (see ReserveAhead).
    bool reserving = false;         //!< whether blocks are taken ahead
    bool reserved = false;          //!< whether any were asked for
    std::uint64_t writtenBytes = 0; //!< bytes written so far
    std::uint64_t reservedTo = 0;   //!< where the blocks taken ahead end
};

//! Whether two paths name the same file: the same device and inode (on Windows the same volume and file index)
//! when both exist, else the same path once symbolic links, "." and ".." are resolved (on Windows compared
//! without regard to case). Empty paths name no file.
bool NamesSameFile(const std::string &first, const std::string &second);

} // namespace nxedi
