#pragma once

#include "engine/syntax/MappedArray.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace nxedi {

//! The byte offsets of a document's tokens (numbers below 2^31 that mostly grow in small steps), in about one byte
//! each where tokens are short and about two where they are not. They come in blocks of 64, each with a base a
//! little below its first number (a component's end follows its element's end, a few bytes back):
//! - narrow: every number lies within 255 of the base and keeps that distance in one byte (a run of empty elements
//!   or components, short values);
//! - wide: the distances need 16 bits; a block keeps the low bytes with the narrow ones and the high bytes aside;
//! - full: some number lies out of 16 bits' reach (after a very long value, or far below the first); the block
//!   keeps its numbers in full aside.
//! A block starts narrow and turns wide, then full, as its numbers require.
class TokenOffsets {
public:
    std::size_t Size() const { return size; }
    //! How many numbers sit in blocks kept in full (for measurements).
    std::size_t KeptInFull() const { return full.size(); }
    //! How many blocks keep two bytes a number (for measurements).
    std::size_t WideBlocks() const { return high.Size() / kBlock; }
    //! Room for this many numbers without growing; at least the room asked for.
    std::size_t Capacity() const { return std::min(low.Capacity(), heads.Capacity() * kBlock); }
    void Reserve(std::size_t count) {
        low.Reserve(count);
        heads.Reserve(count / kBlock + 1);
    }
    void Clear() {
        low.Clear();
        heads.Clear();
        high.Clear();
        full.clear();
        size = 0;
        discardedBlocks = 0;
    }
    //! Appends a number where Reserve made room.
    void PushBackReserved(std::uint32_t offset) {
        const std::size_t within = size & (kBlock - 1);
        if (within == 0)
            heads.PushBackReserved({offset - std::min(offset, kNarrowBackReach), kNarrow});
        Head &head = heads[size / kBlock];
        if (head.more == kNarrow) {
            const std::uint32_t distance = offset - head.base;
            if (offset >= head.base && distance <= 0xFF) {
                low.PushBackReserved(static_cast<std::uint8_t>(distance));
                ++size;
                return;
            }
            // A block's first number always fits it narrow, so this is a later one.
            const std::uint32_t first = head.base + low[size - within];
            const std::uint32_t wideBase = first - std::min(first, kWideBackReach);
            if (offset >= wideBase && offset - wideBase <= 0xFFFF)
                Widen(head, first);
            else
                KeepBlockInFull(head);
        }
        if (head.more != kNarrow && (head.more & kFullBlock) == 0) {
            const std::uint32_t distance = offset - head.base;
            if (offset >= head.base && distance <= 0xFFFF) {
                low.PushBackReserved(static_cast<std::uint8_t>(distance));
                high[(head.more - 1) * kBlock + within] = static_cast<std::uint8_t>(distance >> 8);
                ++size;
                return;
            }
            KeepBlockInFull(head);
        }
        full[(head.more & ~kFullBlock) * kBlock + within] = offset;
        low.PushBackReserved(0);
        ++size;
    }
    //! Appends the numbers [from, to) of `other`, where Reserve made room; the same as appending them one by one.
    void AppendReserved(const TokenOffsets &other, std::size_t from, std::size_t to) {
        std::size_t i = from;
        for (; i < to && (size & (kBlock - 1)) != 0; ++i)
            PushBackReserved(other[i]);
        std::array<std::uint32_t, kBlock> block;
        for (; to - i >= kBlock; i += kBlock) {
            for (std::size_t k = 0; k < kBlock; ++k)
                block[k] = other[i + k];
            AppendBlockReserved(block);
        }
        for (; i < to; ++i)
            PushBackReserved(other[i]);
    }
    std::uint32_t operator[](std::size_t i) const {
        const Head head = heads[i / kBlock];
        if (head.more == kNarrow)
            return head.base + low[i];
        if ((head.more & kFullBlock) == 0)
            return head.base +
                   (low[i] | static_cast<std::uint32_t>(high[(head.more - 1) * kBlock + (i & (kBlock - 1))]) << 8);
        return full[(head.more & ~kFullBlock) * kBlock + (i & (kBlock - 1))];
    }
    //! Gives the memory of the numbers before `count` back (see MappedArray::DiscardBefore).
    void DiscardBefore(std::size_t count) {
        // The high bytes of wide blocks lie in block order: those of the wide blocks before the block of `count`
        // can go.
        const std::size_t lastBlock = std::min(count, size) / kBlock;
        std::size_t highBefore = 0;
        for (std::size_t b = discardedBlocks; b < lastBlock; ++b) {
            const std::uint32_t more = heads[b].more;
            if (more != kNarrow && (more & kFullBlock) == 0)
                highBefore = more * kBlock;
        }
        if (lastBlock > discardedBlocks)
            discardedBlocks = lastBlock;
        if (highBefore > 0)
            high.DiscardBefore(highBefore);
        low.DiscardBefore(count);
        heads.DiscardBefore(count / kBlock);
    }

private:
    static constexpr std::size_t kBlock = 64;
    //! How far below its first number a narrow block's base lies, where the first number allows.
    static constexpr std::uint32_t kNarrowBackReach = 32;
    //! How far below its first number a wide block's base lies, where the first number allows.
    static constexpr std::uint32_t kWideBackReach = 4096;
    //! A block's `more`: narrow; wide, as 1 + the place of its high bytes; or kFullBlock and its place in `full`.
    static constexpr std::uint32_t kNarrow = 0;
    static constexpr std::uint32_t kFullBlock = 0x80000000u;

    struct Head {
        std::uint32_t base;
        std::uint32_t more;
    };

    //! Appends a whole block where the last one is complete: at once when every number is within reach of the
    //! base its first one gives a narrow or a wide block, else one by one.
    void AppendBlockReserved(const std::array<std::uint32_t, kBlock> &block) {
        std::uint32_t lowest = block[0];
        std::uint32_t highest = block[0];
        for (std::uint32_t number : block) {
            lowest = std::min(lowest, number);
            highest = std::max(highest, number);
        }
        const std::uint32_t narrowBase = block[0] - std::min(block[0], kNarrowBackReach);
        const std::uint32_t wideBase = block[0] - std::min(block[0], kWideBackReach);
        const bool narrow = lowest >= narrowBase && highest - narrowBase <= 0xFF;
        if (!narrow && (lowest < wideBase || highest - wideBase > 0xFFFF)) {
            for (std::uint32_t number : block)
                PushBackReserved(number);
            return;
        }
        const std::uint32_t base = narrow ? narrowBase : wideBase;
        std::uint8_t *highBytes = nullptr;
        std::uint32_t more = kNarrow;
        if (!narrow) {
            more = static_cast<std::uint32_t>(AddHighBlock() + 1);
            highBytes = high.Data() + (more - 1) * kBlock;
        }
        heads.PushBackReserved({base, more});
        low.Resize(size + kBlock);
        std::uint8_t *out = low.Data() + size;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const std::uint32_t distance = block[k] - base;
            out[k] = static_cast<std::uint8_t>(distance);
            if (highBytes != nullptr)
                highBytes[k] = static_cast<std::uint8_t>(distance >> 8);
        }
        size += kBlock;
    }

    //! Room for the high bytes of one more wide block; gives its place.
    std::size_t AddHighBlock() {
        const std::size_t at = high.Size() / kBlock;
        if (at + 1 >= kFullBlock)
            throw std::bad_alloc();
        if (high.Size() + kBlock > high.Capacity())
            high.Reserve(std::max<std::size_t>(high.Capacity() * 2, std::size_t(64) << 10));
        high.Resize(high.Size() + kBlock);
        return at;
    }

    //! Turns the current block, narrow so far, wide: its numbers so far move to a base further below.
    [[gnu::cold, gnu::noinline]] void Widen(Head &head, std::uint32_t first) {
        const std::size_t begin = size / kBlock * kBlock;
        std::array<std::uint32_t, kBlock> numbers;
        for (std::size_t i = begin; i < size; ++i)
            numbers[i - begin] = (*this)[i];
        // The narrow base lay at most kNarrowBackReach below the first number, and every number so far within 255
        // above it: all lie within reach of the wide base.
        head.base = first - std::min(first, kWideBackReach);
        head.more = static_cast<std::uint32_t>(AddHighBlock() + 1);
        for (std::size_t i = begin; i < size; ++i) {
            const std::uint32_t distance = numbers[i - begin] - head.base;
            low[i] = static_cast<std::uint8_t>(distance);
            high[(head.more - 1) * kBlock + (i - begin)] = static_cast<std::uint8_t>(distance >> 8);
        }
    }

    //! Moves the current block's numbers so far into `full`.
    [[gnu::cold, gnu::noinline]] void KeepBlockInFull(Head &head) {
        const std::size_t begin = size / kBlock * kBlock;
        const std::size_t fullBlock = full.size() / kBlock;
        if (fullBlock >= kFullBlock)
            throw std::bad_alloc();
        full.resize(full.size() + kBlock);
        for (std::size_t i = begin; i < size; ++i)
            full[fullBlock * kBlock + (i - begin)] = (*this)[i];
        head.more = kFullBlock | static_cast<std::uint32_t>(fullBlock);
    }

    MappedArray<std::uint8_t> low;   //!< per number: the low byte of its distance from its block's base
    MappedArray<Head> heads;         //!< per block: its base and where the rest of its numbers lie
    MappedArray<std::uint8_t> high;  //!< per wide block: the high bytes of its 64 distances
    std::vector<std::uint32_t> full; //!< the numbers of blocks kept in full, 64 per block
    std::size_t size = 0;
    std::size_t discardedBlocks = 0; //!< blocks whose high bytes DiscardBefore has looked at
};

} // namespace nxedi
