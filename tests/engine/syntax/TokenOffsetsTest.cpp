#include "engine/syntax/TokenOffsets.h"

#include "EdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

//! Offsets of every kind of block: narrow ones (steps of a few bytes, a small step back), one that turns wide after
//! some narrow numbers, one wide from a small step back beyond a narrow base's reach, full ones (a long value, a far
//! step back), and the last number near the top.
std::vector<std::uint32_t> MixedOffsets() {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 7;
    for (int i = 0; i < 1000; ++i) {
        at += static_cast<std::uint32_t>(1 + i % 3);
        if (i == 70)
            at += 300; // a value of 300 bytes in the middle of the second block: it turns wide
        if (i == 130)
            at += 70000; // a long value inside the third block
        if (i == 300)
            at += 65535;
        std::uint32_t offset = at;
        if (i == 705)
            offset = at - 20; // below its block's first, within a narrow base's reach
        if (i == 770)
            offset = at - 100; // below a narrow base's reach, within a wide one's
        if (i == 900)
            offset = at - 5000; // below a wide base's reach
        offsets.push_back(offset);
    }
    offsets.push_back(0x7FFFFFF0u);
    return offsets;
}

// Offsets read back as they were appended, in a second run after Clear as well.
TEST(TokenOffsets, ReadBackAsAppended) {
    const std::vector<std::uint32_t> offsets = MixedOffsets();
    nxedi::TokenOffsets kept;
    for (int run = 0; run < 2; ++run) {
        kept.Clear();
        kept.Reserve(offsets.size());
        ASSERT_GE(kept.Capacity(), offsets.size());
        for (std::uint32_t offset : offsets)
            kept.PushBackReserved(offset);
        ASSERT_EQ(kept.Size(), offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i)
            ASSERT_EQ(kept[i], offsets[i]) << "offset " << i << ", run " << run;
        // Full: the blocks of the two long steps, of the far step back and of the last number.
        EXPECT_EQ(kept.KeptInFull(), 4u * 64u) << "run " << run;
    }
}

// Appended one by one without room made first, as a table column keeps its values' rows and references: the array
// grows as it goes, with small pages, and takes numbers of the whole 32-bit range, a copied text's reference having
// the top bit set among references into a document.
TEST(TokenOffsets, MakesRoomAsAppended) {
    std::vector<std::uint32_t> numbers = MixedOffsets();
    for (std::uint32_t i = 0; i < 3000; ++i)
        numbers.push_back(i % 5 == 0 ? 0x80000000u | (i / 50) : 0x7FFFFFF0u + i);
    numbers.push_back(0xFFFFFFFFu);
    numbers.push_back(0);
    nxedi::TokenOffsets kept(false);
    for (std::uint32_t number : numbers)
        kept.PushBack(number);
    ASSERT_EQ(kept.Size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(kept[i], numbers[i]) << "number " << i;
}

// A table column's references in segments of thousands of elements lie a segment's bytes apart, beyond 16 bits'
// reach: kept stepped, they take a byte each instead of four, where the segments' lengths vary within 255 bytes of
// the line of the block's first two; a number off that line keeps its block in full. Each case reads back as
// appended, one by one and in runs, and after the memory of the first blocks is given back.
TEST(TokenOffsets, SteppedBlocksReadBackAsAppended) {
    struct Case {
        const char *name;
        std::uint32_t step;
        std::uint32_t wobble;   // added to every third number
        std::size_t offLine;    // a number this far into the array jumps off the line (0: none)
        std::size_t keptInFull; // numbers in blocks kept in full
    };
    const Case cases[] = {
        {"one segment apart", 100000, 0, 0, 0},
        {"lengths vary within the reach", 70000, 200, 0, 0},
        {"a number off the line", 100000, 0, 150, 64},
        {"steps below 16 bits stay narrow or wide", 300, 7, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<std::uint32_t> numbers;
        std::uint32_t at = 5000;
        for (std::size_t i = 0; i < 500; ++i, at += c.step) {
            std::uint32_t number = at + (i % 3 == 0 ? c.wobble : 0);
            if (c.offLine != 0 && i == c.offLine)
                number += 1000;
            numbers.push_back(number);
        }
        nxedi::TokenOffsets kept(false, true);
        nxedi::TokenOffsets plain(false);
        for (std::uint32_t number : numbers) {
            kept.PushBack(number);
            plain.PushBack(number);
        }
        ASSERT_EQ(kept.Size(), numbers.size()) << c.name;
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(kept[i], numbers[i]) << c.name << ", number " << i;
        std::vector<std::uint32_t> decoded(numbers.size());
        kept.Decode(3, numbers.size() - 3, decoded.data());
        for (std::size_t i = 3; i < numbers.size(); ++i)
            ASSERT_EQ(decoded[i - 3], numbers[i]) << c.name << ", decoded number " << i;
        EXPECT_EQ(kept.KeptInFull(), c.keptInFull) << c.name;
        if (c.step > 0xFFFF) {
            EXPECT_GE(plain.KeptInFull(), numbers.size()) << c.name;
        }
        kept.DiscardBefore(256);
        for (std::size_t i = 256; i < numbers.size(); ++i)
            ASSERT_EQ(kept[i], numbers[i]) << c.name << ", number " << i << " after a discard";
    }
}

// A table column's rows, a value in every row or every few, lie on lines, which take no bytes; a number off its
// block's line makes the block again as if it had started narrow, wide or stepped, and the next block starts as a
// line once more. Lines of steps past the top of 32 bits, and of steps back, read back too.
TEST(TokenOffsets, LinesReadBackAsAppended) {
    struct Case {
        const char *name;
        std::vector<std::uint32_t> numbers;
    };
    std::vector<Case> cases = {{"every row", {}},
                               {"every third row, one row skipped", {}},
                               {"off the line at the second and at the last of a block", {}},
                               {"steps past the top", {}},
                               {"steps back", {}},
                               {"lines and copies", {}}};
    for (std::uint32_t i = 0; i < 700; ++i) {
        cases[0].numbers.push_back(i);
        cases[1].numbers.push_back(3 * i + (i >= 100 ? 1 : 0));
        cases[2].numbers.push_back(10 * i + (i % 64 == 1 ? 5 : 0) + (i % 64 == 63 ? 70000 : 0));
        cases[3].numbers.push_back(0xF0000000u + i * 0x10000000u);
        cases[4].numbers.push_back(100000000u - 1000 * i);
        cases[5].numbers.push_back(i % 200 == 7 ? 0x80000000u | i : 50 * i);
    }
    for (const Case &c : cases) {
        nxedi::TokenOffsets kept(false, true);
        for (std::uint32_t number : c.numbers)
            kept.PushBack(number);
        ASSERT_EQ(kept.Size(), c.numbers.size()) << c.name;
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            ASSERT_EQ(kept[i], c.numbers[i]) << c.name << ", number " << i;
        std::vector<std::uint32_t> decoded(c.numbers.size());
        kept.Decode(0, c.numbers.size(), decoded.data());
        EXPECT_TRUE(decoded == c.numbers) << c.name;
        kept.DiscardBefore(320);
        for (std::size_t i = 320; i < c.numbers.size(); ++i)
            ASSERT_EQ(kept[i], c.numbers[i]) << c.name << ", number " << i << " after a discard";
    }
}

// Numbers appended from another array, a range at a time, read back as if appended one by one, whatever the fill of
// the last block they land after and wherever the range starts.
TEST(TokenOffsets, AppendedFromAnotherAsOneByOne) {
    const std::vector<std::uint32_t> numbers = MixedOffsets();
    nxedi::TokenOffsets source;
    source.Reserve(numbers.size());
    for (std::uint32_t number : numbers)
        source.PushBackReserved(number);
    for (std::size_t before : {0, 1, 63, 64, 100}) {
        for (std::size_t from : {0, 1, 64, 200}) {
            nxedi::TokenOffsets one;
            nxedi::TokenOffsets bulk;
            one.Reserve(before + numbers.size());
            bulk.Reserve(before + numbers.size());
            for (std::size_t i = 0; i < before; ++i) {
                one.PushBackReserved(static_cast<std::uint32_t>(10 * i));
                bulk.PushBackReserved(static_cast<std::uint32_t>(10 * i));
            }
            for (std::size_t i = from; i < numbers.size(); ++i)
                one.PushBackReserved(numbers[i]);
            bulk.AppendReserved(source, from, numbers.size());
            ASSERT_EQ(bulk.Size(), one.Size());
            for (std::size_t i = 0; i < one.Size(); ++i)
                ASSERT_EQ(bulk[i], one[i]) << "number " << i << ", " << before << " before, from " << from;
            EXPECT_EQ(bulk.KeptInFull(), one.KeptInFull()) << before << " before, from " << from;
        }
    }
}

// Segments of empty elements (a token per byte) keep one byte an offset; with values of a hundred bytes between
// them, blocks take two.
TEST(TokenOffsets, EmptyElementsTakeOneByte) {
    std::string text = parvolin::test::IsaHeader();
    for (int i = 0; i < 100; ++i)
        text += "ZZZ" + std::string(1000, '*') + "~";
    auto document = parvolin::test::ParseText(text);
    // The header: its segment, tag and 16 elements, the last with two components.
    EXPECT_EQ(document->GetTokenCount(), 20 + 100 * 1002);
    EXPECT_EQ(document->WideOffsetBlocks(), 0u);
    EXPECT_EQ(document->OffsetsKeptInFull(), 0u);
    auto cursor = document->GetCursor();
    cursor.Next();
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.GetElementCount(), 1000);
    EXPECT_EQ(document->GetToken(cursor.GetElementToken(999)).start,
              static_cast<int>(parvolin::test::IsaHeader().size() + 3 + 1000));

    auto words = parvolin::test::ParseText(parvolin::test::IsaHeader() + "N1*" + std::string(100, 'W') + "*" +
                                           std::string(100, 'W') + "~N1*" + std::string(100, 'W') + "~");
    EXPECT_GT(words->WideOffsetBlocks(), 0u);
}

// A value of more than 64 KiB between ordinary ones: every token around it keeps its span.
TEST(TokenOffsets, DocumentWithALongValue) {
    const std::string longValue(100000, 'x');
    auto document = parvolin::test::ParseText("UNB+A+B'FTX+" + longValue + "+C:D'UNZ+1'");
    EXPECT_EQ(parvolin::test::Elements(*document),
              (std::vector<std::string>{"UNB|A|B", "FTX|" + longValue + "|C:D", "UNZ|1"}));
    const int last = document->GetTokenCount() - 1;
    EXPECT_EQ(document->GetToken(last).end - document->GetToken(6).start,
              static_cast<int>(longValue.size() + std::string("+C:D'UNZ+1").size()));
}

// Components end before the end of their element, which comes first among the tokens: wherever a block of 64
// starts, no number is kept in full.
TEST(TokenOffsets, ComponentsAfterTheirElementKeepNoBlockInFull) {
    std::string text = "UNB+UNOC:3+S'";
    std::vector<std::string> expected{"UNB|UNOC:3|S"};
    for (int i = 0; i < 500; ++i) {
        const std::string quantity = "21:" + std::to_string(i);
        std::string price = "AAA:2.01:CT::";
        price.append(static_cast<std::size_t>(i % 40), 'p');
        text += "QTY+";
        text += quantity;
        text += "+X'PRI+";
        text += price;
        text += "'";
        expected.push_back("QTY|" + quantity + "|X");
        expected.push_back("PRI|" + price);
    }
    text += "UNZ+1'";
    expected.push_back("UNZ|1");
    auto document = parvolin::test::ParseText(text);
    EXPECT_EQ(parvolin::test::Elements(*document), expected);
    EXPECT_EQ(document->OffsetsKeptInFull(), 0u);
}

} // namespace
