#pragma once

#include "engine/syntax/MappedArray.h"

#include <cstddef>
#include <cstdint>

namespace nxedi {

//! The kinds of a document's tokens (EdiTokenKind, 0 to 3), four to a byte: the lowest two bits of a byte hold
//! the first of its four kinds.
class TokenKinds {
public:
    std::size_t Size() const { return size; }
    //! Room for this many kinds without growing.
    std::size_t Capacity() const { return packed.Capacity() * kPerByte; }
    void Reserve(std::size_t count) { packed.Reserve(count / kPerByte + 1); }
    void Clear() {
        packed.Clear();
        size = 0;
    }
    //! Appends a kind where Reserve made room.
    void PushBackReserved(std::uint8_t kind) {
        const unsigned shift = Shift(size);
        if (shift == 0)
            packed.PushBackReserved(kind);
        else
            packed[size / kPerByte] = static_cast<std::uint8_t>(packed[size / kPerByte] | (kind << shift));
        ++size;
    }
    std::uint8_t operator[](std::size_t i) const {
        return static_cast<std::uint8_t>((packed[i / kPerByte] >> Shift(i)) & kMask);
    }
    //! Gives the memory of the kinds before `count` back (see MappedArray::DiscardBefore); they read as 0.
    void DiscardBefore(std::size_t count) { packed.DiscardBefore(count / kPerByte); }

private:
    static constexpr std::size_t kPerByte = 4;
    static constexpr unsigned kMask = 3;
    static unsigned Shift(std::size_t i) { return static_cast<unsigned>(i % kPerByte) * 2; }

    MappedArray<std::uint8_t> packed;
    std::size_t size = 0;
};

} // namespace nxedi
