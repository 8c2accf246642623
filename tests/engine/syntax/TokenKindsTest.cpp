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

} // namespace
