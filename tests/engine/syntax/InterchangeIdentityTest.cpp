/*
 * Parses small interchanges held in memory and compares the identity each yields, covering both
 * standards, missing headers and repeated ones.
 */
#include "EdiTestSupport.h"

#include <gtest/gtest.h>

using parvolin::test::IsaHeader;
using parvolin::test::ParseText;

namespace {

// The identity is the transaction set or message type, " - ", and the sender without padding blanks.
TEST(InterchangeIdentity, FromHeadersOfEitherStandard) {
    struct Case {
        const char *name;
        std::string text;
        std::string identity;
    };
    // IsaHeader pads the sender to 15 characters, so "ACME" arrives with 11 blanks that the
    // identity must drop. An ST with a single element does not count: in "ST*850~ST*855*1~" the
    // type comes from the second.
    const std::vector<Case> cases = {
        {"X12", IsaHeader("ACME") + "GS*PO*A*B~ST*850*1~ST*810*2~", "850 - ACME"},
        {"X12 sender of blanks stays", IsaHeader("") + "ST*850*1~", "850 - " + std::string(15, ' ')},
        {"X12 without ST", IsaHeader("ACME") + "GS*PO*A*B~", "ACME"},
        {"X12 short ST is passed over", IsaHeader("ACME") + "ST*850~ST*855*1~", "855 - ACME"},
        {"X12 ignores EDIFACT tags", IsaHeader("ACME") + "UNH*1*ORDERS~UNB*X*Y~", "ACME"},
        {"X12 later header replaces sender", IsaHeader("ONE") + IsaHeader("TWO") + "ST*850*1~", "850 - TWO"},
        {"EDIFACT", "UNB+UNOC:3+SENDER:14+R'UNH+1+ORDERS:D:01B:UN:EAN010'", "ORDERS:D:01B:UN:EAN010 - SENDER:14"},
        {"EDIFACT trims blanks", "UNB+UNOC:3+ SENDER +R'UNH+1+INVOIC'", "INVOIC - SENDER"},
        {"EDIFACT ignores X12 tags", "UNB+UNOC:3+S'ST+850+1'", "S"},
        {"nothing found", "UNB'UNH'", ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(ParseText(c.text)->GetIdentity(), c.identity) << c.name;
}

} // namespace
