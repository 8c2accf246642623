#include "engine/syntax/CompactOffsets.h"

#include "EdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Offsets read back as they were appended: near ones, a block with a value of 64 KiB or more, one that goes
// back, blocks on both sides of those, and the first block of a second run after Clear.
TEST(CompactOffsets, ReadBackAsAppended) {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 7;
    for (int i = 0; i < 1000; ++i) {
        at += static_cast<std::uint32_t>(1 + i % 13);
        if (i == 130)
            at += 70000; // a long value inside the third block
        if (i == 300)
            at += 65535; // the largest distance a narrow block keeps
        offsets.push_back(i == 700 ? at - 5 : at);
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

} // namespace
