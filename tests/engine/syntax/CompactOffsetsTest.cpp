#include "engine/syntax/CompactOffsets.h"

#include "EdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Offsets read back as they were appended: near ones, a block with a value of 64 KiB or more, one that goes
// back a little and one that goes back far, blocks on both sides of those, and the first block of a second run
// after Clear.
TEST(CompactOffsets, ReadBackAsAppended) {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 7;
    for (int i = 0; i < 1000; ++i) {
        at += static_cast<std::uint32_t>(1 + i % 13);
        if (i == 130)
            at += 70000; // a long value inside the third block
        if (i == 300)
            at += 65535;                                                   // the largest distance a narrow block keeps
        offsets.push_back(i == 705 ? at - 20 : i == 900 ? at - 5000 : at); // 705: below its block's first
    }
    offsets.push_back(0x7FFFFFF0u);
    nxedi::CompactOffsets kept;
    for (int run = 0; run < 2; ++run) {
        kept.Clear();
        kept.Reserve(offsets.size());
        ASSERT_GE(kept.Capacity(), offsets.size());
        for (std::uint32_t offset : offsets)
            kept.PushBackReserved(offset);
        ASSERT_EQ(kept.Size(), offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i)
            ASSERT_EQ(kept[i], offsets[i]) << "offset " << i << ", run " << run;
        // Kept in full: the blocks of the two long steps, of the far step back and of the last number; a small
        // step back stays narrow.
        EXPECT_EQ(kept.KeptInFull(), 4u * 64u);
    }
}

// Numbers appended from another array, a range at a time, read back as if appended one by one, whatever the
// fill of the last block they land after and wherever the range starts: whole blocks go at once, blocks with a
// number out of reach one by one.
TEST(CompactOffsets, AppendedFromAnotherAsOneByOne) {
    std::vector<std::uint32_t> numbers;
    std::uint32_t at = 5000;
    for (int i = 0; i < 700; ++i) {
        at += static_cast<std::uint32_t>(1 + i % 7);
        if (i == 333)
            at += 70000;
        numbers.push_back(i == 500 ? at - 6000 : at);
    }
    nxedi::CompactOffsets source;
    source.Reserve(numbers.size());
    for (std::uint32_t number : numbers)
        source.PushBackReserved(number);
    for (std::size_t before : {0, 1, 63, 64, 100}) {
        for (std::size_t from : {0, 1, 64, 200}) {
            nxedi::CompactOffsets one;
            nxedi::CompactOffsets bulk;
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

// A value of more than 64 KiB between ordinary ones: every token around it keeps its span.
TEST(CompactOffsets, DocumentWithALongValue) {
    const std::string longValue(100000, 'x');
    auto document = parvolin::test::ParseText("UNB+A+B'FTX+" + longValue + "+C:D'UNZ+1'");
    EXPECT_EQ(parvolin::test::Elements(*document),
              (std::vector<std::string>{"UNB|A|B", "FTX|" + longValue + "|C:D", "UNZ|1"}));
    const int last = document->GetTokenCount() - 1;
    EXPECT_EQ(document->GetToken(last).end - document->GetToken(6).start,
              static_cast<int>(longValue.size() + std::string("+C:D'UNZ+1").size()));
}

// Components end before the end of their element, which comes first among the tokens: wherever a block of 64
// starts, its numbers stay two bytes each.
TEST(CompactOffsets, ComponentsAfterTheirElementStayNarrow) {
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
