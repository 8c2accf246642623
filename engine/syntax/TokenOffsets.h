#pragma once

#include "engine/syntax/MappedArray.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace nxedi {

//! Numbers that mostly grow in small steps, in about one byte each where the steps are short and about two where
//! they are not: the byte offsets of a document's tokens, and the rows and value references of a table column
//! (TableEntries), where a copied text's reference has the top bit set. They come in blocks of 64, each with a base a
//! little below its first number (a component's end follows its element's end, a few bytes back):
//! - narrow: every number lies within 255 of the base and keeps that distance in one byte (a run of empty elements
//!   or components, short values);
//! - wide: the distances need 16 bits;
//! - line and stepped (only where asked for, as a table column's rows and references): the numbers lie on a line
//!   of equal steps (rows of a value each; references in segments of one length), which takes no bytes (its step
//!   lies in its head), or within 255 above such a line through the first and the last (references in segments
//!   of thousands of elements, a segment's bytes apart), a byte a number; a block starts as a line and leaves it
//!   at the first number off it, as if it had started narrow;
//! - full: some number lies out of 16 bits' reach (after a very long value, or far below the first); the block
//!   keeps its numbers in full aside.
//! The distances of narrow, wide and stepped blocks follow each other in one array, 64 or 128 bytes a block; a
//! stepped block's step lies aside. A block starts narrow, or wide after a block whose numbers spread wide, and
//! turns wide, then full, as its numbers require.
class TokenOffsets {
public:
    TokenOffsets() = default;
    //! See MappedArray(bool). With `stepped`, blocks start as lines, and those whose numbers lie out of 16 bits'
    //! reach are kept stepped where they can be.
    explicit TokenOffsets(bool hugePages, bool stepped = false)
        : distances(hugePages), heads(hugePages), stepped(stepped) {}

    std::size_t Size() const { return size; }
    //! How many numbers sit in blocks kept in full (for measurements).
    std::size_t KeptInFull() const { return full.size(); }
    //! How many blocks keep two bytes a number (for measurements).
    std::size_t WideBlocks() const { return wideBlocks; }
    //! Room for this many numbers without growing; at least the room asked for.
    std::size_t Capacity() const { return std::min(distances.Capacity() / (2 * kBlock), heads.Capacity()) * kBlock; }
    void Reserve(std::size_t count) {
        const std::size_t blocks = count / kBlock + 1;
        distances.Reserve(blocks * 2 * kBlock);
        heads.Reserve(blocks);
        CacheBlock();
    }
    void Clear() {
        distances.Clear();
        heads.Clear();
        full.clear();
        steps.clear();
        lineLeft = false;
        size = 0;
        wideBlocks = 0;
        discardedBlocks = 0;
        blockFirst = 0;
        blockKind = kFull;
    }
    //! Appends a number, making room first when needed: the distances' room grows as the blocks take it, not by
    //! two bytes a number, since most blocks take one.
    [[gnu::always_inline]] void PushBack(std::uint32_t offset) {
        if (size >= heads.Capacity() * kBlock) [[unlikely]]
            heads.Reserve(size < kBlock ? 1 : (size + size / 2) / kBlock + 1);
        PushBackReserved(offset);
    }
    //! Appends a number where Reserve made room.
    [[gnu::always_inline]] void PushBackReserved(std::uint32_t offset) {
        const std::size_t within = size & (kBlock - 1);
        if (within == 0)
            StartBlock(offset);
        const std::uint32_t distance = offset - blockBase;
        if (blockKind == kWide && offset >= blockBase && distance <= 0xFFFF) {
            const auto wide = static_cast<std::uint16_t>(distance);
            std::memcpy(blockData + 2 * within, &wide, sizeof wide);
            ++size;
            return;
        }
        if (blockKind == kNarrow && offset >= blockBase && distance <= 0xFF) {
            blockData[within] = static_cast<std::uint8_t>(distance);
            ++size;
            return;
        }
        if (blockKind == kLine && offset == blockBase + static_cast<std::uint32_t>(within) * blockStep) {
            ++size;
            return;
        }
        PushBackSlowly(offset, within);
    }
    //! Appends the numbers [from, to) of `other`, where Reserve made room; the same as appending them one by one.
    void AppendReserved(const TokenOffsets &other, std::size_t from, std::size_t to) {
        std::size_t i = from;
        for (; i < to && (size & (kBlock - 1)) != 0; ++i)
            PushBackReserved(other[i]);
        std::array<std::uint32_t, kBlock> block;
        for (; to - i >= kBlock; i += kBlock) {
            other.Decode(i, kBlock, block.data());
            AppendBlockReserved(block);
        }
        for (; i < to; ++i)
            PushBackReserved(other[i]);
    }
    std::uint32_t operator[](std::size_t i) const {
        const Head head = heads[i / kBlock];
        const std::size_t k = i & (kBlock - 1);
        if ((head.at & (kWide | kFull)) == 0)
            return head.base + distances[Place(head) + k];
        // A line's `at` is the highest of all kinds: one comparison tells it.
        if (head.at >= kLine)
            return head.base + static_cast<std::uint32_t>(k) * (head.at & kPlace);
        if ((head.at & kFull) == 0) {
            std::uint16_t wide;
            std::memcpy(&wide, distances.Data() + Place(head) + 2 * k, sizeof wide);
            return head.base + wide;
        }
        if ((head.at & kWide) != 0)
            return SteppedAt(i / kBlock, head, k);
        return full[(head.at & kPlace) * kBlock + k];
    }
    //! Writes the numbers [from, from + count) to `out`, a block's run at a time.
    void Decode(std::size_t from, std::size_t count, std::uint32_t *out) const {
        while (count > 0) {
            const Head head = heads[from / kBlock];
            const std::size_t k = from & (kBlock - 1);
            const std::size_t n = std::min(count, kBlock - k);
            if ((head.at & (kWide | kFull)) == 0) {
                const std::uint8_t *narrow = distances.Data() + Place(head) + k;
                for (std::size_t j = 0; j < n; ++j)
                    out[j] = head.base + narrow[j];
            } else if ((head.at & kFull) == 0) {
                const std::uint8_t *wide = distances.Data() + Place(head) + 2 * k;
                for (std::size_t j = 0; j < n; ++j) {
                    std::uint16_t distance;
                    std::memcpy(&distance, wide + 2 * j, sizeof distance);
                    out[j] = head.base + distance;
                }
            } else if ((head.at & kWide) != 0) [[unlikely]] {
                for (std::size_t j = 0; j < n; ++j)
                    out[j] = SteppedAt(from / kBlock, head, k + j);
            } else {
                const std::uint32_t *numbers = full.data() + (head.at & kPlace) * kBlock + k;
                std::copy(numbers, numbers + n, out);
            }
            out += n;
            from += n;
            count -= n;
        }
    }
    //! Gives the memory of the numbers before `count` back (see MappedArray::DiscardBefore).
    void DiscardBefore(std::size_t count) {
        // The distances lie in block order: those of the blocks before the block of `count` can go. A full block
        // or a line has none; the last block before it that has tells where they end.
        const std::size_t lastBlock = std::min(count, size) / kBlock;
        for (std::size_t b = lastBlock; b > discardedBlocks; --b) {
            const Head head = heads[b - 1];
            if (DistanceBytes(head) != 0) {
                distances.DiscardBefore(Place(head) + DistanceBytes(head));
                break;
            }
        }
        discardedBlocks = std::max(discardedBlocks, lastBlock);
        heads.DiscardBefore(count / kBlock);
    }

private:
    static constexpr std::size_t kBlock = 64;
    //! How far below its first number a narrow block's base lies, where the first number allows.
    static constexpr std::uint32_t kNarrowBackReach = 32;
    //! How far below its first number a wide block's base lies, where the first number allows.
    static constexpr std::uint32_t kWideBackReach = 4096;
    //! A block that follows one whose numbers spread over more than this starts wide: blocks of a stretch of a
    //! file tend to look alike, and a narrow block that must turn wide moves its numbers.
    static constexpr std::uint32_t kNarrowAfterSpan = 160;
    //! A block's `at`: where its distances start, in units of 64 bytes, with kWide for two bytes a number or
    //! kStepped for a stepped block; kLine and the line's step; or kFull and the place of its numbers in `full`, in
    //! blocks.
    static constexpr std::uint32_t kNarrow = 0;
    static constexpr std::uint32_t kWide = 0x80000000u;
    static constexpr std::uint32_t kFull = 0x40000000u;
    static constexpr std::uint32_t kStepped = kWide | kFull;
    static constexpr std::uint32_t kLine = kStepped | 0x20000000u;
    static constexpr std::uint32_t kPlace = 0x1FFFFFFFu;

    struct Head {
        std::uint32_t base;
        std::uint32_t at;
    };

    static std::size_t Place(const Head &head) { return static_cast<std::size_t>(head.at & kPlace) * kBlock; }
    static std::uint32_t Kind(const Head &head) { return head.at & kLine; }
    //! The bytes of a block's distances.
    static std::size_t DistanceBytes(const Head &head) {
        const std::uint32_t kind = Kind(head);
        return kind == kNarrow || kind == kStepped ? kBlock : kind == kWide ? 2 * kBlock : 0;
    }

    //! Number k of block b, a line or stepped: its base and k steps, and for a stepped block its distance.
    std::uint32_t SteppedAt(std::size_t b, const Head &head, std::size_t k) const {
        if (Kind(head) == kLine)
            return head.base + static_cast<std::uint32_t>(k) * (head.at & kPlace);
        return head.base + static_cast<std::uint32_t>(k) * steps[b] + distances[Place(head) + k];
    }

    //! Sets the distances' size to `count` bytes, making room by half as much again where it has none (a Reserve
    //! made room already where numbers are appended with PushBackReserved).
    void ResizeDistances(std::size_t count) {
        if (count > distances.Capacity()) [[unlikely]]
            distances.Reserve(std::max(count, distances.Capacity() + distances.Capacity() / 2));
        distances.Resize(count);
    }

    //! Takes room for a block's distances at the end of the array; gives its `at`.
    std::uint32_t TakeRoom(bool wide) {
        const std::size_t place = distances.Size();
        if (place / kBlock > kPlace)
            throw std::bad_alloc();
        ResizeDistances(place + (wide ? 2 : 1) * kBlock);
        if (wide)
            ++wideBlocks;
        return static_cast<std::uint32_t>(place / kBlock) | (wide ? kWide : 0);
    }

    //! Starts a block with its first number: narrow, or wide after a block that spread wide.
    void StartBlock(std::uint32_t first) {
        const bool wide = size > 0 && (*this)[size - 1] - blockFirst > kNarrowAfterSpan;
        blockFirst = first;
        if (stepped && !lineLeft) {
            // A line, at first with the step of the block before where that was one.
            const bool lineBefore = size > 0 && Kind(heads[size / kBlock - 1]) == kLine;
            heads.PushBackReserved({first, kLine | (lineBefore ? heads[size / kBlock - 1].at & kPlace : 0)});
        } else {
            heads.PushBackReserved({first - std::min(first, wide ? kWideBackReach : kNarrowBackReach), TakeRoom(wide)});
        }
        lineLeft = false;
        CacheBlock();
    }

    //! Keeps the current block's base, kind and distances at hand for appending.
    void CacheBlock() {
        if ((size & (kBlock - 1)) == 0 && heads.Size() * kBlock == size) {
            blockKind = kFull; // no block is open: the next number starts one
            return;
        }
        const Head head = heads[size / kBlock];
        blockBase = head.base;
        blockKind = Kind(head);
        if (blockKind == kLine)
            blockStep = head.at & kPlace;
        else
            blockData = distances.Data() + Place(head);
    }

    //! Appends a number that does not fit the current block as it is: the block turns wide or full.
    [[gnu::noinline]] void PushBackSlowly(std::uint32_t offset, std::size_t within) {
        Head &head = heads[size / kBlock];
        if (Kind(head) == kLine) {
            // The second number gives a line its step, where it is one forward that `at` can keep; a later one off
            // it ends the line.
            if (within == 1 && offset >= head.base && offset - head.base <= kPlace) {
                head.at = kLine | (offset - head.base);
                ++size;
                CacheBlock();
            } else {
                LeaveLine(offset, within);
            }
            return;
        }
        if (Kind(head) == kNarrow) {
            // A block's first number always fits it narrow, so this is a later one.
            const std::uint32_t first = head.base + distances[Place(head)];
            const std::uint32_t wideBase = first - std::min(first, kWideBackReach);
            if (offset >= wideBase && offset - wideBase <= 0xFFFF)
                Widen(head, wideBase);
        }
        if (Kind(head) == kWide) {
            const std::uint32_t distance = offset - head.base;
            if (offset >= head.base && distance <= 0xFFFF) {
                const auto wide = static_cast<std::uint16_t>(distance);
                std::memcpy(distances.Data() + Place(head) + 2 * within, &wide, sizeof wide);
                ++size;
                CacheBlock();
                return;
            }
        }
        if (Kind(head) == kNarrow || Kind(head) == kWide) {
            if (stepped && MakeStepped(head, offset, within)) {
                ++size;
                CacheBlock();
                return;
            }
            KeepBlockInFull(head);
        }
        if (Kind(head) == kStepped) {
            const std::uint32_t step = steps[size / kBlock];
            const std::uint64_t line = head.base + std::uint64_t{step} * within;
            if (offset >= line && offset - line <= 0xFF) {
                distances[Place(head) + within] = static_cast<std::uint8_t>(offset - line);
                ++size;
                CacheBlock();
                return;
            }
            // Off the line: a line through all the numbers may still hold them.
            if (MakeStepped(head, offset, within)) {
                ++size;
                CacheBlock();
                return;
            }
            KeepBlockInFull(head);
        }
        full[(head.at & kPlace) * kBlock + within] = offset;
        ++size;
        CacheBlock();
    }

    //! Ends the current block's line at `offset`, its number `within`: the block is made again from its numbers as
    //! if it had started narrow.
    [[gnu::cold, gnu::noinline]] void LeaveLine(std::uint32_t offset, std::size_t within) {
        const std::size_t begin = size / kBlock * kBlock;
        std::array<std::uint32_t, kBlock> numbers;
        for (std::size_t k = 0; k < within; ++k)
            numbers[k] = (*this)[begin + k];
        numbers[within] = offset;
        heads.Resize(heads.Size() - 1);
        size = begin;
        lineLeft = true;
        for (std::size_t k = 0; k <= within; ++k)
            PushBackReserved(numbers[k]);
    }

    //! Makes the current block, the last in the array, stepped with `offset` as its number `within`, when its
    //! numbers lie within reach of a line from the first to that one (a line from the first two would drift off
    //! where the segments' lengths vary); false, and the block as it was, when they do not.
    [[gnu::cold, gnu::noinline]] bool MakeStepped(Head &head, std::uint32_t offset, std::size_t within) {
        const std::size_t begin = size / kBlock * kBlock;
        std::array<std::uint32_t, kBlock> numbers;
        for (std::size_t k = 0; k < within; ++k)
            numbers[k] = (*this)[begin + k];
        numbers[within] = offset;
        if (within == 0 || numbers[within] < numbers[0])
            return false;
        const std::uint32_t step = (numbers[within] - numbers[0]) / static_cast<std::uint32_t>(within);
        // The base is the line's lowest point under the numbers, so that every distance is at least 0.
        std::uint64_t base = numbers[0];
        for (std::size_t k = 1; k <= within; ++k) {
            const std::uint64_t along = std::uint64_t{step} * k;
            if (numbers[k] < along)
                return false;
            base = std::min<std::uint64_t>(base, numbers[k] - along);
        }
        for (std::size_t k = 0; k <= within; ++k) {
            if (numbers[k] - base - std::uint64_t{step} * k > 0xFF)
                return false;
        }
        const std::size_t place = Place(head);
        if (Kind(head) == kWide)
            --wideBlocks;
        ResizeDistances(place + kBlock);
        std::uint8_t *bytes = distances.Data() + place;
        for (std::size_t k = 0; k <= within; ++k)
            bytes[k] = static_cast<std::uint8_t>(numbers[k] - base - std::uint64_t{step} * k);
        const std::size_t b = size / kBlock;
        if (steps.size() <= b)
            steps.resize(b + 1);
        steps[b] = step;
        head.base = static_cast<std::uint32_t>(base);
        head.at = kStepped | (head.at & kPlace);
        return true;
    }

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
        const Head head{base, TakeRoom(!narrow)};
        heads.PushBackReserved(head);
        std::uint8_t *out = distances.Data() + Place(head);
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (narrow) {
                out[k] = static_cast<std::uint8_t>(block[k] - base);
            } else {
                const auto wide = static_cast<std::uint16_t>(block[k] - base);
                std::memcpy(out + 2 * k, &wide, sizeof wide);
            }
        }
        blockFirst = block[0];
        size += kBlock;
        blockKind = kFull;
    }

    //! Turns the current block, narrow so far and the last in the array, wide from `wideBase`.
    [[gnu::cold, gnu::noinline]] void Widen(Head &head, std::uint32_t wideBase) {
        const std::size_t begin = size / kBlock * kBlock;
        const std::size_t place = Place(head);
        ResizeDistances(place + 2 * kBlock);
        ++wideBlocks;
        std::uint8_t *bytes = distances.Data() + place;
        // From the back, so that no distance is overwritten before it is read. The narrow base lay at most
        // kNarrowBackReach below the first number and every number within 255 above it: all are within reach.
        for (std::size_t k = size - begin; k-- > 0;) {
            const auto wide = static_cast<std::uint16_t>(head.base + bytes[k] - wideBase);
            std::memcpy(bytes + 2 * k, &wide, sizeof wide);
        }
        head.base = wideBase;
        head.at |= kWide;
    }

    //! Moves the current block's numbers so far into `full`; its distances, the last in the array, go.
    [[gnu::cold, gnu::noinline]] void KeepBlockInFull(Head &head) {
        const std::size_t begin = size / kBlock * kBlock;
        const std::size_t fullBlock = full.size() / kBlock;
        if (fullBlock > kPlace)
            throw std::bad_alloc();
        full.resize(full.size() + kBlock);
        for (std::size_t i = begin; i < size; ++i)
            full[fullBlock * kBlock + (i - begin)] = (*this)[i];
        if (Kind(head) == kWide)
            --wideBlocks;
        distances.Resize(distances.Size() - DistanceBytes(head));
        head.at = kFull | static_cast<std::uint32_t>(fullBlock);
    }

    MappedArray<std::uint8_t> distances; //!< per narrow block 64 bytes, per wide block 128 bytes (16 bits a number)
    MappedArray<Head> heads;             //!< per block: its base and where its distances or numbers lie
    std::vector<std::uint32_t> full;     //!< the numbers of blocks kept in full, 64 per block
    std::vector<std::uint32_t> steps;    //!< per block up to the last stepped one: the step of a stepped block
    std::size_t size = 0;
    std::size_t wideBlocks = 0;
    bool stepped = false;            //!< blocks start as lines and are kept stepped where they can be
    bool lineLeft = false;           //!< the block about to start is made again after its line ended
    std::size_t discardedBlocks = 0; //!< blocks whose distances DiscardBefore has let go
    std::uint32_t blockFirst = 0;    //!< the first number of the last block
    // The current block, for appending (see CacheBlock): its base, its kind (kNarrow, kWide or kFull; kFull too
    // when no block is open) and its distances.
    std::uint32_t blockBase = 0;
    std::uint32_t blockKind = kFull;
    std::uint32_t blockStep = 0; //!< of a line
    std::uint8_t *blockData = nullptr;
};

} // namespace nxedi
