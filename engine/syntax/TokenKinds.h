#pragma once

#include "engine/syntax/MappedArray.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nxedi {

//! What the four token kinds of one byte of TokenKinds hold before the first Segment kind among them.
struct KindStretch {
    std::uint8_t length;   //!< kinds before the first Segment kind, 4 when there is none
    std::uint8_t elements; //!< Element kinds among those
    bool components;       //!< whether a SubElement kind is among those
};

//! The stretch of every byte value.
constexpr std::array<KindStretch, 256> MakeKindStretches() {
    std::array<KindStretch, 256> stretches{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        KindStretch stretch{4, 0, false};
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned kind = (byte >> (k * 2)) & 3;
            if (kind == 0) {
                stretch.length = static_cast<std::uint8_t>(k);
                break;
            }
            stretch.elements = static_cast<std::uint8_t>(stretch.elements + (kind == 2));
            stretch.components = stretch.components || kind == 3;
        }
        stretches[byte] = stretch;
    }
    return stretches;
}

inline constexpr std::array<KindStretch, 256> kKindStretches = MakeKindStretches();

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
    //! Appends the kinds [from, to) of `other`, where Reserve made room: a byte of four at a time.
    void AppendReserved(const TokenKinds &other, std::size_t from, std::size_t to) {
        std::size_t i = from;
        for (; i < to && i % kPerByte != 0; ++i)
            PushBackReserved(other[i]);
        const std::size_t whole = (to - i) / kPerByte;
        const std::uint8_t *source = other.packed.Data() + i / kPerByte;
        const unsigned shift = Shift(size);
        if (shift == 0) {
            const std::size_t at = packed.Size();
            packed.Resize(at + whole);
            std::memcpy(packed.Data() + at, source, whole);
        } else {
            // The last byte, part filled, takes the first kinds of each byte, and a new byte the others.
            for (std::size_t k = 0; k < whole; ++k) {
                std::uint8_t &last = packed[packed.Size() - 1];
                last = static_cast<std::uint8_t>(last | (source[k] << shift));
                packed.PushBackReserved(static_cast<std::uint8_t>(source[k] >> (8 - shift)));
            }
        }
        size += whole * kPerByte;
        for (i += whole * kPerByte; i < to; ++i)
            PushBackReserved(other[i]);
    }
    std::uint8_t operator[](std::size_t i) const {
        return static_cast<std::uint8_t>((packed[i / kPerByte] >> Shift(i)) & kMask);
    }
    //! Counts the Element kinds (2) from `from` up to the next Segment kind (0) or the end, and whether a
    //! SubElement kind (3) is among them; gives where that stretch ends. Four kinds at a time.
    std::size_t CountToSegment(std::size_t from, int &elements, bool &components) const {
        // One kind at a time up to a whole byte, then a byte at a time, then the kinds of a last partial byte.
        const auto one = [&](std::size_t i) {
            const std::uint8_t kind = (*this)[i];
            elements += kind == 2;
            components |= kind == 3;
            return kind == 0;
        };
        std::size_t i = from;
        for (; i < size && i % kPerByte != 0; ++i) {
            if (one(i))
                return i;
        }
        const std::size_t whole = size / kPerByte;
        for (; i < whole * kPerByte; i += kPerByte) {
            const KindStretch stretch = kKindStretches[packed[i / kPerByte]];
            elements += stretch.elements;
            components |= stretch.components;
            if (stretch.length < kPerByte)
                return i + stretch.length;
        }
        for (; i < size; ++i) {
            if (one(i))
                return i;
        }
        return size;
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
