#pragma once

#include "engine/syntax/ByteBuffer.h"

#include <cstddef>
#include <cstring>

// What the steps of reading a document share about its bytes: for the files of EdiDocument only.
namespace nxedi::reading {

// EDIFACT service string advice: "UNA" and six characters.
inline constexpr std::size_t unaLength = 9;
inline constexpr std::size_t unaTagLength = 3;

//! Bytes that may stand between segments, and before the first.
inline bool IsLayoutByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool StartsWith(const unsigned char *data, std::size_t size, std::size_t pos, const char *text,
                       std::size_t length) {
    return pos + length <= size && std::memcmp(data + pos, text, length) == 0;
}

inline bool StartsWith(const ByteBuffer &bytes, std::size_t pos, const char *text, std::size_t length) {
    return StartsWith(reinterpret_cast<const unsigned char *>(bytes.Data()),
                      static_cast<std::size_t>(bytes.GetLength()), pos, text, length);
}

//! Whether the byte at `p`, which follows a release character, is released: the release characters in a row
//! before it, back to the segment's start, are odd in number.
inline bool IsReleased(const unsigned char *data, std::size_t segStart, std::size_t p, unsigned char release) {
    std::size_t run = 0;
    while (p > segStart && data[p - 1] == release) {
        ++run;
        --p;
    }
    return run % 2 == 1;
}

} // namespace nxedi::reading
