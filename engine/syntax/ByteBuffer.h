#pragma once

#include "engine/syntax/MappedArray.h"

#include <cstddef>
#include <string_view>

namespace nxedi {

//! The bytes of one interchange file, held whole in memory.
class ByteBuffer {
public:
    //! Largest number of bytes a buffer holds: token offsets are signed 32-bit numbers.
    static constexpr std::size_t maxLength = 0x7fffffff;

    ByteBuffer() = default;

    //! Appends one byte. Throws std::bad_alloc past maxLength or when memory runs out.
    void Append(char c);
    //! Makes room for count more bytes and gives where they go; Commit then says how many were written.
    char *Extend(std::size_t count);
    //! Adds count bytes written through the pointer that Extend gave to the stored length.
    void Commit(std::size_t count) { bytes.Resize(bytes.Size() + count); }

    //! The byte at pos. Throws a heap-allocated nxco::ExceptionCo "Wrong index" (the catcher deletes it)
    //! when pos is not in [0, length).
    char At(int pos) const;
    int GetLength() const { return static_cast<int>(bytes.Size()); }
    const char *Data() const { return bytes.Data(); }
    std::string_view View() const { return {bytes.Data(), bytes.Size()}; }

    //! First position p >= from where the pattern lies wholly below the limit, or -1. A limit of 0 or one
    //! beyond the length means the length.
    int Find(const char *pattern, int patternLength, int from, int limit) const;

private:
    MappedArray<char> bytes;
};

} // namespace nxedi
