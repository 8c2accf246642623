#pragma once

#include <cstddef>

namespace nxgui {

//! The first place of the `needleSize` bytes at `needle` within the `size` bytes at `data`; null when there is none.
const char *FindBytes(const char *data, std::size_t size, const char *needle, std::size_t needleSize);

//! The last byte `byte` within the `size` bytes at `data`; null when there is none.
const char *FindLastByte(const char *data, std::size_t size, char byte);

} // namespace nxgui
