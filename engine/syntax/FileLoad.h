#pragma once

namespace nxedi {

class ByteBuffer;

enum class FileLoad {
    NotOpened, //!< no file could be opened at the path (or the path is null); the buffer is untouched
    Loaded,    //!< the whole file is in the buffer
    Failed,    //!< a read failed (a folder, a device error) or the file does not fit the buffer
};

//! Appends the whole file at `path` to `buffer`, in large reads. A regular file is read into a buffer of its
//! size plus one byte, so that the end is seen without growing; anything else grows chunk by chunk. May throw
//! std::bad_alloc.
FileLoad LoadFile(const char *path, ByteBuffer &buffer);

} // namespace nxedi
