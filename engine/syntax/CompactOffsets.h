#pragma once

#include "engine/syntax/MappedArray.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace nxedi {

//! Numbers below 2^31 that mostly grow in small steps (the byte offsets of a document's tokens, the rows of a
//! table column's values), in about two bytes each. They come in blocks of 64: a block keeps a base a little below
//! its first number (a component's end follows its element's end, a few bytes back), and each number its distance
//! from that base in 16 bits. A block in which some number lies outside the base's reach (after a very long value,
//! or far below the first) keeps its numbers in full aside instead.
class CompactOffsets {
public:
    CompactOffsets() = default;
    //! See MappedArray(bool).
    explicit CompactOffsets(bool hugePages) : distances(hugePages), bases(hugePages) {}

    std::size_t Size() const { return size; }
    //! How many numbers sit in blocks kept in full (for measurements).
    std::size_t KeptInFull() const { return full.size(); }
    //! Room for this many numbers without growing; at least the room asked for.
    std::size_t Capacity() const { return std::min(distances.Capacity(), bases.Capacity() * kBlock); }
    void Reserve(std::size_t count) {
        distances.Reserve(count);
        bases.Reserve(count / kBlock + 1);
    }
    void Clear() {
        distances.Clear();
        bases.Clear();
        full.clear();
        size = 0;
    }
    //! Appends a number, making room first when needed.
    void PushBack(std::uint32_t offset) {
        if (size >= Capacity())
            Reserve(size < 16 ? 16 : size * 2);
        PushBackReserved(offset);
    }
    //! Appends a number where Reserve made room.
    void PushBackReserved(std::uint32_t offset) {
        const std::size_t within = size & (kBlock - 1);
        if (within == 0)
            bases.PushBackReserved(offset - std::min(offset, kBackReach));
        const std::uint32_t base = bases[size / kBlock];
        if ((base & kFullBlock) == 0) {
            const std::uint32_t distance = offset - base;
            if (offset >= base && distance <= 0xFFFF) {
                distances.PushBackReserved(static_cast<std::uint16_t>(distance));
                ++size;
                return;
            }
            KeepBlockInFull();
        }
        full[(bases[size / kBlock] & ~kFullBlock) * kBlock + within] = offset;
        distances.PushBackReserved(0);
        ++size;
    }
    //! Appends the numbers [from, to) of `other`, where Reserve made room; the same as appending them one by one.
    void AppendReserved(const CompactOffsets &other, std::size_t from, std::size_t to) {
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
        const std::uint32_t base = bases[i / kBlock];
        if ((base & kFullBlock) == 0)
            return base + distances[i];
        return full[(base & ~kFullBlock) * kBlock + (i & (kBlock - 1))];
    }
    //! Gives the memory of the numbers before `count` back (see MappedArray::DiscardBefore).
    void DiscardBefore(std::size_t count) {
        distances.DiscardBefore(count);
        bases.DiscardBefore(count / kBlock);
    }

private:
    static constexpr std::size_t kBlock = 64;
    //! How far below its first number a block's base lies, where the first number allows.
    static constexpr std::uint32_t kBackReach = 4096;
    //! Marks a block's base as the place of its numbers in `full` instead.
    static constexpr std::uint32_t kFullBlock = 0x80000000u;

    //! Appends a whole block where the last one is complete: at once when every number is within reach of the
    //! base its first one gives, else one by one.
    void AppendBlockReserved(const std::array<std::uint32_t, kBlock> &block) {
        const std::uint32_t base = block[0] - std::min(block[0], kBackReach);
        std::uint32_t low = block[0];
        std::uint32_t high = block[0];
        for (std::uint32_t number : block) {
            low = std::min(low, number);
            high = std::max(high, number);
        }
        if (low < base || high - base > 0xFFFF) {
            for (std::uint32_t number : block)
                PushBackReserved(number);
            return;
        }
        bases.PushBackReserved(base);
        distances.Resize(size + kBlock);
        std::uint16_t *out = distances.Data() + size;
        for (std::size_t k = 0; k < kBlock; ++k)
            out[k] = static_cast<std::uint16_t>(block[k] - base);
        size += kBlock;
    }

    //! Moves the current block's numbers so far into `full`.
    [[gnu::cold, gnu::noinline]] void KeepBlockInFull() {
        const std::size_t block = size / kBlock;
        const std::size_t begin = block * kBlock;
        const std::size_t fullBlock = full.size() / kBlock;
        if (fullBlock >= kFullBlock)
            throw std::bad_alloc();
        full.resize(full.size() + kBlock);
        for (std::size_t i = begin; i < size; ++i)
            full[fullBlock * kBlock + (i - begin)] = (*this)[i];
        bases[block] = kFullBlock | static_cast<std::uint32_t>(fullBlock);
    }

    MappedArray<std::uint16_t> distances; //!< per number: its distance from its block's base
    MappedArray<std::uint32_t> bases;     //!< per block: its base, or kFullBlock and its place in `full`
    std::vector<std::uint32_t> full;      //!< the numbers of blocks kept in full, 64 per block
    std::size_t size = 0;
};

} // namespace nxedi
