#pragma once

#include <cstdint>

namespace nxedi {

class ByteBuffer;

enum class FileLoad {
    NotOpened, //!< no file could be opened at the path (or the path is null); the buffer is untouched
    Loaded,    //!< the whole file is in the buffer
    Failed,    //!< a read failed (a folder, a device error) or what came from a pipe or device does not fit
    TooLarge,  //!< a regular file of more than ByteBuffer::maxLength bytes; nothing was read
};

//! Appends the whole file at `path` to `buffer`, in large reads. A regular file is read into a buffer of its
//! size plus one byte (a file of the largest size a buffer holds: of its size), so that the end is seen without
//! growing; anything else grows chunk by chunk. A regular file's size goes to `fileSize` when it is given. May
//! throw std::bad_alloc.
FileLoad LoadFile(const char *path, ByteBuffer &buffer, std::uint64_t *fileSize = nullptr);

} // namespace nxedi
