/*
 * Hands both searches to the C library's memmem and memrchr, which take explicit lengths, so NUL
 * bytes are searched like any other.
 */
#include "desktop/ByteSearch.h"

#include <cstring>

namespace nxgui {

const char *FindBytes(const char *data, std::size_t size, const char *needle, std::size_t needleSize) {
    return static_cast<const char *>(memmem(data, size, needle, needleSize));
}

const char *FindLastByte(const char *data, std::size_t size, char byte) {
    return static_cast<const char *>(memrchr(data, byte, size));
}

} // namespace nxgui
