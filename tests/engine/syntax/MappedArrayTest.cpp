// A growable array through its whole range: on the heap, moving to pages of its own, growing there by remapping
// (or, on Windows, by committing reserved pages or moving past the reservation), and giving pages back.

#include "engine/syntax/MappedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using nxedi::MappedArray;

TEST(MappedArray, GrowingKeepsEveryValue) {
    // PushBack doubles; Reserve jumps far past the capacity; both cross from the heap into pages of their own.
    for (const bool reserveAhead : {false, true}) {
        MappedArray<std::uint32_t> values;
        constexpr std::uint32_t count = 24u << 20; // 96 MiB of values
        for (std::uint32_t i = 0; i < count; ++i) {
            if (reserveAhead && (i == 1000 || i == 3u << 20))
                values.Reserve(i * 5);
            values.PushBack(i * 2654435761u);
        }
        ASSERT_EQ(values.Size(), count);
        EXPECT_GE(values.Capacity(), count);
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            wrong += values[i] != i * 2654435761u;
        EXPECT_EQ(wrong, 0u) << (reserveAhead ? "with Reserve" : "by PushBack");
    }
}

TEST(MappedArray, ManyArraysGrowSideBySide) {
    // Arrays that grow in turn each keep their own values when one's pages lie right after another's.
    std::vector<MappedArray<std::uint64_t>> arrays(64);
    for (std::uint64_t round = 0; round < 40000; ++round)
        for (std::size_t a = 0; a < arrays.size(); ++a)
            arrays[a].PushBack(round * 1000 + a);
    for (std::size_t a = 0; a < arrays.size(); ++a) {
        ASSERT_EQ(arrays[a].Size(), 40000u);
        EXPECT_EQ(arrays[a][0], a);
        EXPECT_EQ(arrays[a][39999], 39999u * 1000 + a);
        EXPECT_EQ(arrays[a][20000], 20000u * 1000 + a);
    }
}

TEST(MappedArray, DiscardedFrontReadsAsZeroAndTheRestStays) {
    MappedArray<char> bytes;
    constexpr std::size_t count = std::size_t(8) << 20;
    for (std::size_t i = 0; i < count; ++i)
        bytes.PushBack(static_cast<char>('a' + i % 26));
    bytes.DiscardBefore(count / 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[count / 2], static_cast<char>('a' + (count / 2) % 26));
    EXPECT_EQ(bytes[count - 1], static_cast<char>('a' + (count - 1) % 26));
    // Growing after a discard keeps the kept part.
    bytes.Reserve(count * 3);
    EXPECT_EQ(bytes[count - 1], static_cast<char>('a' + (count - 1) % 26));
    EXPECT_EQ(bytes.Size(), count);
}
