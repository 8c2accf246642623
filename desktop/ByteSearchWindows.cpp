#include "desktop/ByteSearch.h"

#include <string_view>

namespace nxgui {

// The C library of Windows has neither memmem nor memrchr.

const char *FindBytes(const char *data, std::size_t size, const char *needle, std::size_t needleSize) {
    const std::string_view haystack(data, size);
    const std::size_t at = haystack.find(std::string_view(needle, needleSize));
    return at == std::string_view::npos ? nullptr : data + at;
}

const char *FindLastByte(const char *data, std::size_t size, char byte) {
    const std::size_t at = std::string_view(data, size).rfind(byte);
    return at == std::string_view::npos ? nullptr : data + at;
}

} // namespace nxgui
