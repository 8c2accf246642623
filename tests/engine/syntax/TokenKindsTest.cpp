#include "engine/syntax/TokenKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Kinds read back as appended, four to a byte, in a small array and one large enough for pages of its own; a
// second fill after Clear must not mix with the first one's bits, and kinds after a discarded front stay.
TEST(TokenKinds, ReadBackAsAppended) {
    for (std::size_t count : {std::size_t{7}, std::size_t{1} << 20}) {
        nxedi::TokenKinds kinds;
        for (int run = 0; run < 2; ++run) {
            kinds.Clear();
            kinds.Reserve(count);
            ASSERT_GE(kinds.Capacity(), count);
            std::vector<std::uint8_t> expected;
            for (std::size_t i = 0; i < count; ++i) {
                const auto kind = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(run)) % 5 % 4);
                expected.push_back(kind);
                kinds.PushBackReserved(kind);
            }
            ASSERT_EQ(kinds.Size(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(kinds[i], expected[i]) << "kind " << i << " of " << count << ", run " << run;
            kinds.DiscardBefore(count / 2);
            for (std::size_t i = count / 2 + count / 8; i < count; ++i)
                ASSERT_EQ(kinds[i], expected[i]) << "kind " << i << " after the front was let go";
        }
    }
}

// Kinds appended from another array, a range at a time, read back as appended one by one, after every fill of
// the last byte and from every start within a byte.
TEST(TokenKinds, AppendedFromAnotherAsOneByOne) {
    std::vector<std::uint8_t> plain;
    for (std::size_t i = 0; i < 103; ++i)
        plain.push_back(static_cast<std::uint8_t>((i * 5 + i / 3) % 4));
    nxedi::TokenKinds source;
    source.Reserve(plain.size());
    for (std::uint8_t kind : plain)
        source.PushBackReserved(kind);
    for (std::size_t before = 0; before < 8; ++before) {
        for (std::size_t from = 0; from < 8; ++from) {
            nxedi::TokenKinds kinds;
            kinds.Reserve(before + plain.size());
            std::vector<std::uint8_t> expected;
            for (std::size_t i = 0; i < before; ++i) {
                expected.push_back(3);
                kinds.PushBackReserved(3);
            }
            expected.insert(expected.end(), plain.begin() + static_cast<std::ptrdiff_t>(from), plain.end());
            kinds.AppendReserved(source, from, plain.size());
            ASSERT_EQ(kinds.Size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(kinds[i], expected[i]) << "kind " << i << ", " << before << " before, from " << from;
        }
    }
}

// Counting up to the next Segment kind, four kinds at a time, agrees with counting one by one, from every start
// (segments of every length, with and without components, and a last one without a Segment kind after it).
TEST(TokenKinds, CountToSegmentAgreesWithOneByOne) {
    nxedi::TokenKinds kinds;
    std::vector<std::uint8_t> plain;
    for (int segment = 0; segment < 60; ++segment) {
        plain.push_back(0);
        plain.push_back(1);
        for (int e = 0; e < segment % 9; ++e) {
            plain.push_back(2);
            for (int c = 0; c < (segment + e) % 4 - 1; ++c)
                plain.push_back(3);
        }
    }
    plain.push_back(0);
    plain.push_back(1);
    plain.push_back(2);
    kinds.Reserve(plain.size());
    for (std::uint8_t kind : plain)
        kinds.PushBackReserved(kind);
    for (std::size_t from = 0; from <= plain.size(); ++from) {
        int elements = 0;
        bool components = false;
        std::size_t end = from;
        int expectedElements = 0;
        bool expectedComponents = false;
        for (; end < plain.size() && plain[end] != 0; ++end) {
            expectedElements += plain[end] == 2;
            expectedComponents |= plain[end] == 3;
        }
        ASSERT_EQ(kinds.CountToSegment(from, elements, components), end) << "from " << from;
        EXPECT_EQ(elements, expectedElements) << "from " << from;
        EXPECT_EQ(components, expectedComponents) << "from " << from;
    }
}

} // namespace
