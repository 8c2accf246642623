#include "ValidationTestSupport.h"

#include <gtest/gtest.h>

using parvolin::test::EditedSegments;
using parvolin::test::EnvelopeCase;
using parvolin::test::ErrorLine;
using parvolin::test::ExpectedLines;
using parvolin::test::FindingLines;
using parvolin::test::ParseText;
using parvolin::test::ReadFixture;
using parvolin::test::Terminated;

namespace {

//! UNB, UNH, two data segments, UNT with count 4, UNZ: references agree, no groups.
const std::vector<std::string> interchange = {
    "UNB+UNOC:3+S+R+101127:1719+REF1",
    "UNH+1+ORDERS:D:96A:UN",
    "BGM+220+1",
    "DTM+137:20101127:102",
    "UNT+4+1",
    "UNZ+1+REF1",
};
constexpr int kUnb = 0, kUnh = 1, kUnt = 4, kUnz = 5;

//! One group of two messages: UNE counts 2 messages, UNZ 1 group.
const std::vector<std::string> grouped = {
    "UNB+UNOC:3+S+R+101127:1719+REF1",
    "UNG+ORDERS+S+R+101127:1719+G1+UN+D:96A",
    "UNH+1+ORDERS:D:96A:UN",
    "BGM+220+1",
    "UNT+3+1",
    "UNH+2+ORDERS:D:96A:UN",
    "BGM+220+2",
    "UNT+3+2",
    "UNE+2+G1",
    "UNZ+1+REF1",
};
constexpr int kUng = 1, kUne = 8, kGroupedUnz = 9;

class EdifactEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EdifactEnvelope, Findings) {
    const EnvelopeCase &c = GetParam();
    EXPECT_EQ(FindingLines(*ParseText(Terminated(EditedSegments(c), '\''))), ExpectedLines(c));
}

std::string CaseName(const ::testing::TestParamInfo<EnvelopeCase> &info) {
    return info.param.name;
}

// References work as X12 control numbers do, except that a header never seen counts as empty, not as "-".
INSTANTIATE_TEST_SUITE_P(
    References, EdifactEnvelope,
    ::testing::Values(
        EnvelopeCase{"WellFormed", &interchange, {}, {}},
        EnvelopeCase{"UntDiffersFromUnh",
                     &interchange,
                     {{kUnt, "UNT+4+2"}},
                     {{"Control numbers do not match. Expected value [1], actual value [2]", kUnt}}},
        EnvelopeCase{"UnzDiffersFromUnb",
                     &interchange,
                     {{kUnz, "UNZ+1+REF2"}},
                     {{"Control numbers do not match. Expected value [REF1], actual value [REF2]", kUnz}}},
        EnvelopeCase{"UneDiffersFromUng",
                     &grouped,
                     {{kUne, "UNE+2+G2"}},
                     {{"Control numbers do not match. Expected value [G1], actual value [G2]", kUne}}},
        EnvelopeCase{"EmptyOnUnh",
                     &interchange,
                     {{kUnh, "UNH++ORDERS:D:96A:UN"}},
                     {{"Control number is empty for current segment", kUnh},
                      {"Control numbers do not match. Expected value [], actual value [1]", kUnt}}},
        EnvelopeCase{"UntWithOnlyItsCount",
                     &interchange,
                     {{kUnt, "UNT+4"}},
                     {{"Missing control number for current segment", kUnt}, {"Missing segment count", kUnt}}},
        // The count then runs from the start of the file, and a UNT may not follow a UNB.
        EnvelopeCase{"UntWithoutUnh",
                     &interchange,
                     {{kUnh, "RFF+ON:1"}},
                     {{"Control numbers do not match. Expected value [], actual value [1]", kUnt},
                      {"Segment count is wrong", kUnt},
                      {"Missing segment before this current segment", kUnt}}}),
    CaseName);

// UNT01 counts UNH to UNT inclusive and UNE01 the messages of the group, as numbers: zeros in front do not
// matter, and a count that is no number is wrong. UNZ01 is compared only when the interchange has groups, and
// then with the number of groups.
INSTANTIATE_TEST_SUITE_P(
    Counts, EdifactEnvelope,
    ::testing::Values(
        EnvelopeCase{"UntCountWithLeadingZeros", &interchange, {{kUnt, "UNT+000004+1"}}, {}},
        EnvelopeCase{"ZeroPaddedGroupCounts", &grouped, {{kUne, "UNE+0002+G1"}, {kGroupedUnz, "UNZ+000001+REF1"}}, {}},
        EnvelopeCase{
            "UntCountWithLeadingZeroWrong", &interchange, {{kUnt, "UNT+05+1"}}, {{"Segment count is wrong", kUnt}}},
        EnvelopeCase{"CountsThatAreNoNumbers",
                     &grouped,
                     {{kUne, "UNE+2.0+G1"}, {kGroupedUnz, "UNZ+-1+REF1"}},
                     {{"Message count is wrong", kUne}, {"Group count is wrong", kGroupedUnz}}},
        EnvelopeCase{"EmptyCountIsWrong", &interchange, {{kUnt, "UNT++1"}}, {{"Segment count is wrong", kUnt}}},
        EnvelopeCase{"UnzCountUncheckedWithoutGroups", &interchange, {{kUnz, "UNZ+7+REF1"}}, {}},
        EnvelopeCase{"GroupWellFormed", &grouped, {}, {}},
        EnvelopeCase{
            "UnzCountsGroups", &grouped, {{kGroupedUnz, "UNZ+2+REF1"}}, {{"Group count is wrong", kGroupedUnz}}},
        EnvelopeCase{
            "UnzWithoutElements",
            &interchange,
            {{kUnz, "UNZ"}},
            {{"Missing control number for current segment", kUnz}, {"Message or group count is missing", kUnz}}},
        EnvelopeCase{"UneCountWrong", &grouped, {{kUne, "UNE+1+G1"}}, {{"Message count is wrong", kUne}}},
        EnvelopeCase{"UneWithoutElements",
                     &grouped,
                     {{kUne, "UNE"}},
                     {{"Missing control number for current segment", kUne}, {"Message count is missing", kUne}}}),
    CaseName);

// UNB04 and UNG04 hold the preparation date and time, date:time. A six-digit date reads as yyMMdd; an
// eight-digit one carries its century and reads as yyyyMMdd, so a date in 2099 is valid and 32 December is not.
INSTANTIATE_TEST_SUITE_P(
    PreparationDate, EdifactEnvelope,
    ::testing::Values(
        EnvelopeCase{"UnbWithoutDate",
                     &interchange,
                     {{kUnb, "UNB+UNOC:3+S+R"}},
                     {{"Missing control number for current segment", kUnb},
                      {"Missing date and time for current segment element 4", kUnb},
                      {"Control numbers do not match. Expected value [], actual value [REF1]", kUnz}}},
        EnvelopeCase{
            "UnbBadDay",
            &interchange,
            {{kUnb, "UNB+UNOC:3+S+R+101131:1719+REF1"}},
            {{"Date and time for current segment element 4 in the wrong format [101131:1719] expected yyMMdd:HHmm",
              kUnb}}},
        EnvelopeCase{
            "UnbBadTime",
            &interchange,
            {{kUnb, "UNB+UNOC:3+S+R+101127:1760+REF1"}},
            {{"Date and time for current segment element 4 in the wrong format [101127:1760] expected yyMMdd:HHmm",
              kUnb}}},
        EnvelopeCase{"UnbCenturyDateIn2099", &interchange, {{kUnb, "UNB+UNOC:4+S+R+20991231:2359+REF1"}}, {}},
        EnvelopeCase{
            "UnbCenturyDateBadDay",
            &interchange,
            {{kUnb, "UNB+UNOC:4+S+R+20101232:1200+REF1"}},
            {{"Date and time for current segment element 4 in the wrong format [20101232:1200] expected yyyyMMdd:HHmm",
              kUnb}}},
        EnvelopeCase{"UngWithoutDate",
                     &grouped,
                     {{kUng, "UNG+ORDERS+S+R"}},
                     {{"Missing control number for current segment", kUng},
                      {"Missing date and time for current segment element 4", kUng},
                      {"Control numbers do not match. Expected value [], actual value [G1]", kUne}}},
        EnvelopeCase{
            "UngBadTime",
            &grouped,
            {{kUng, "UNG+ORDERS+S+R+101127:2400+G1+UN+D:96A"}},
            {{"Date and time for current segment element 4 in the wrong format [101127:2400] expected yyMMdd:HHmm",
              kUng}}},
        EnvelopeCase{"UngCenturyDate", &grouped, {{kUng, "UNG+ORDERS+S+R+20000229:0000+G1+UN+D:96A"}}, {}}),
    CaseName);

// Files whose structure is the point: several interchanges, envelopes out of order, files cut short.
struct FileCase {
    const char *name;
    const char *fixture;
    std::vector<std::string> lines;
};

class EdifactEnvelopeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(EdifactEnvelopeFile, Findings) {
    const std::string text = ReadFixture(GetParam().fixture);
    ASSERT_FALSE(text.empty()) << GetParam().fixture;
    EXPECT_EQ(FindingLines(*ParseText(text)), GetParam().lines) << GetParam().fixture;
}

INSTANTIATE_TEST_SUITE_P(
    Structure, EdifactEnvelopeFile,
    ::testing::Values(
        // The second UNB resets the group count and replaces the interchange reference; its UNZ counts groups.
        FileCase{"TwoInterchanges", "edifact/validation/two-interchanges.edi", {}},
        FileCase{"EndsAfterUnt",
                 "edifact/validation/ends-after-unt.edi",
                 {" Validation Error: Missing UNZ segment as last segment. "}},
        // A UNH may follow a UNB, a UNG or a UNT only. The second misplaced UNH is not reported again.
        FileCase{"UnhInsideMessage",
                 "edifact/validation/unh-inside-message.edi",
                 {ErrorLine("Missing segment before this current segment", "UNH+2+ORDERS:D:96A:UN")}},
        // The file must start with a UNB, and a UNB may only follow the start or a UNZ.
        FileCase{"MessageBeforeInterchange",
                 "edifact/validation/message-before-interchange.edi",
                 {ErrorLine("Missing segment before this current segment", "UNH+1+ORDERS:D:96A:UN"),
                  ErrorLine("Missing segment before this current segment",
                            "UNB+UNOC:3+SENDER:14+RECEIVER:14+101127:1719+REF1")}},
        // A UNZ may follow a UNT or a UNE, not an open group's UNG.
        FileCase{"GroupCutShort",
                 "edifact/validation/group-cut-short.edi",
                 {ErrorLine("Missing segment before this current segment", "UNZ+1+REF1")}}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

} // namespace
