#include "ValidationTestSupport.h"

#include "engine/syntax/X12BasicValidator.h"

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

//! An interchange header (without its terminator) with the given date, time, acknowledgment flag and usage.
std::string Isa(const std::string &date = "101127", const std::string &time = "1719", const std::string &ack = "0",
                const std::string &usage = "P") {
    return parvolin::test::Join({"ISA", "00", "          ", "00", "          ", "ZZ", "SENDER         ", "ZZ",
                                 "RECEIVER       ", date, time, "U", "00400", "000000001", ack, usage, ":"},
                                '*');
}

//! ISA, GS, ST, two data segments, SE, GE, IEA: numbers and counts all agree.
const std::vector<std::string> interchange = {
    Isa(),         "GS*PO*S*R*20101127*1719*1*X*004010",
    "ST*850*0001", "BEG*00*SA*1",
    "PO1*1*1",     "SE*4*0001",
    "GE*1*1",      "IEA*1*000000001",
};
constexpr int kIsa = 0, kGs = 1, kSt = 2, kSe = 5, kGe = 6, kIea = 7;

class X12Envelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(X12Envelope, Findings) {
    const EnvelopeCase &c = GetParam();
    EXPECT_EQ(FindingLines(*ParseText(Terminated(EditedSegments(c), '~'))), ExpectedLines(c));
}

std::string CaseName(const ::testing::TestParamInfo<EnvelopeCase> &info) {
    return info.param.name;
}

// Every envelope segment carries a control number; a trailer's must equal the number of the most recent
// header of its level, compared as text. A number that is missing or empty is reported and recorded as empty.
INSTANTIATE_TEST_SUITE_P(
    ControlNumbers, X12Envelope,
    ::testing::Values(
        EnvelopeCase{"WellFormed", &interchange, {}, {}},
        EnvelopeCase{"SeDiffersFromSt",
                     &interchange,
                     {{kSe, "SE*4*0002"}},
                     {{"Control numbers do not match. Expected value [0001], actual value [0002]", kSe}}},
        EnvelopeCase{"GeDiffersFromGs",
                     &interchange,
                     {{kGe, "GE*1*2"}},
                     {{"Control numbers do not match. Expected value [1], actual value [2]", kGe}}},
        EnvelopeCase{"IeaDiffersFromIsa",
                     &interchange,
                     {{kIea, "IEA*1*000000002"}},
                     {{"Control numbers do not match. Expected value [000000001], actual value [000000002]", kIea}}},
        // The empty number is recorded, so the trailer's mismatch shows empty brackets.
        EnvelopeCase{"EmptyOnSt",
                     &interchange,
                     {{kSt, "ST*850*"}},
                     {{"Control number is empty for current segment", kSt},
                      {"Control numbers do not match. Expected value [], actual value [0001]", kSe}}},
        // Only the count is there: the count is not compared.
        EnvelopeCase{"SeWithOnlyItsCount",
                     &interchange,
                     {{kSe, "SE*4"}},
                     {{"Missing control number for current segment", kSe}, {"Missing segment count", kSe}}},
        // A trailer whose header never appeared is compared with the initial hyphen; the segment count then
        // runs from the start of the file, and the SE follows a GS, which it may not.
        EnvelopeCase{"SeWithoutSt",
                     &interchange,
                     {{kSt, "REF*DP*1"}},
                     {{"Control numbers do not match. Expected value [-], actual value [0001]", kSe},
                      {"Segment count is wrong", kSe},
                      {"Missing segment before this current segment", kSe},
                      {"Transaction count is wrong", kGe}}}),
    CaseName);

// Trailer counts are compared as numbers: SE01 counts ST to SE inclusive, GE01 the ST segments of the group,
// IEA01 the GS segments of the interchange. Zeros in front do not matter, however many; a count that is not
// a number (a sign, a blank, a letter) is wrong.
INSTANTIATE_TEST_SUITE_P(
    Counts, X12Envelope,
    ::testing::Values(
        EnvelopeCase{"ZeroPaddedCounts",
                     &interchange,
                     {{kSe, "SE*000004*0001"}, {kGe, "GE*01*1"}, {kIea, "IEA*00000000000000000000001*000000001"}},
                     {}},
        EnvelopeCase{
            "SeCountWithLeadingZeroWrong", &interchange, {{kSe, "SE*05*0001"}}, {{"Segment count is wrong", kSe}}},
        EnvelopeCase{
            "CountsThatAreNoNumbers",
            &interchange,
            {{kSe, "SE*+4*0001"}, {kGe, "GE* 1*1"}, {kIea, "IEA*1x*000000001"}},
            {{"Segment count is wrong", kSe}, {"Transaction count is wrong", kGe}, {"Group count is wrong", kIea}}},
        EnvelopeCase{"CountTooLargeForANumber",
                     &interchange,
                     {{kSe, "SE*18446744073709551620*0001"}},
                     {{"Segment count is wrong", kSe}}},
        EnvelopeCase{"SeCountWithoutStAndSe", &interchange, {{kSe, "SE*2*0001"}}, {{"Segment count is wrong", kSe}}},
        EnvelopeCase{"GeCountWrong", &interchange, {{kGe, "GE*2*1"}}, {{"Transaction count is wrong", kGe}}},
        EnvelopeCase{"GeWithoutElements",
                     &interchange,
                     {{kGe, "GE"}},
                     {{"Missing control number for current segment", kGe}, {"Transaction count is missing", kGe}}},
        EnvelopeCase{"IeaCountWrong", &interchange, {{kIea, "IEA*0*000000001"}}, {{"Group count is wrong", kIea}}},
        EnvelopeCase{"IeaWithoutElements",
                     &interchange,
                     {{kIea, "IEA"}},
                     {{"Missing control number for current segment", kIea}, {"Group count is missing", kIea}}}),
    CaseName);

// GS04 is checked only when it has 6 (YYMMDD) or 8 (YYYYMMDD) characters, GS05 only with 4, 6 or 8 (hhmm,
// hhmmss, hhmmssff). A GS too short to hold both is reported once and not looked into.
INSTANTIATE_TEST_SUITE_P(
    GroupHeader, X12Envelope,
    ::testing::Values(
        EnvelopeCase{
            "SixDigitDate",
            &interchange,
            {{kGs, "GS*PO*S*R*101132*1719*1*X*004010"}},
            {{"Date and time for current segment element 4 in the wrong format [101132] expected YYMMDD", kGs}}},
        EnvelopeCase{
            "EightDigitDate",
            &interchange,
            {{kGs, "GS*PO*S*R*20100230*1719*1*X*004010"}},
            {{"Date and time for current segment element 4 in the wrong format [20100230] expected YYYYMMDD", kGs}}},
        EnvelopeCase{
            "OtherDateAndTimeLengthsUnchecked", &interchange, {{kGs, "GS*PO*S*R*2010113*17199*1*X*004010"}}, {}},
        EnvelopeCase{"FourDigitTime",
                     &interchange,
                     {{kGs, "GS*PO*S*R*20101127*2400*1*X*004010"}},
                     {{"Time for current segment element 5 in the wrong format [2400] expected hhmm", kGs}}},
        EnvelopeCase{"SixDigitTime",
                     &interchange,
                     {{kGs, "GS*PO*S*R*20101127*176000*1*X*004010"}},
                     {{"Time for current segment element 5 in the wrong format [176000] expected hhmmss", kGs}}},
        EnvelopeCase{"EightDigitTime",
                     &interchange,
                     {{kGs, "GS*PO*S*R*20101127*17600000*1*X*004010"}},
                     {{"Time for current segment element 5 in the wrong format [17600000] expected hhmmssff", kGs}}},
        EnvelopeCase{"BadDateAndTimeTogether",
                     &interchange,
                     {{kGs, "GS*PO*S*R*101300*2400*1*X*004010"}},
                     {{"Date and time for current segment element 4 in the wrong format [101300] expected YYMMDD", kGs},
                      {"Time for current segment element 5 in the wrong format [2400] expected hhmm", kGs}}},
        // Four elements: no GS06 either, so the GE's number is compared with an empty one.
        EnvelopeCase{"FourElements",
                     &interchange,
                     {{kGs, "GS*PO*S*R*101399"}},
                     {{"Missing control number for current segment", kGs},
                      {"Missing mandatory elements", kGs},
                      {"Control numbers do not match. Expected value [], actual value [1]", kGe}}}),
    CaseName);

// ISA09 must be a YYMMDD date, ISA10 an hhmm time, ISA14 "1" or "0" and ISA15 "P", "T" or "I"; the
// findings come in that order.
INSTANTIATE_TEST_SUITE_P(
    InterchangeHeader, X12Envelope,
    ::testing::Values(
        EnvelopeCase{"TestAndInformationUsage", &interchange, {{kIsa, Isa("101127", "1719", "1", "T")}}, {}},
        EnvelopeCase{"LetterAsAcknowledgment",
                     &interchange,
                     {{kIsa, Isa("101127", "1719", "Y")}},
                     {{"Illegal boolean value in element 13. Expected [1] or [0] received [Y]", kIsa}}},
        EnvelopeCase{
            "AllFourWrong",
            &interchange,
            {{kIsa, Isa("100229", "1260", "", "p")}},
            {{"Date and time for current segment element 9 in the wrong format [100229] expected YYMMDD", kIsa},
             {"Time for current segment element 10 in the wrong format [1260] expected hhmm", kIsa},
             {"Illegal boolean value in element 13. Expected [1] or [0] received []", kIsa},
             {"Unknown interchange usage indicator element 14. Expected [P], [T] or [I] received [p]", kIsa}}}),
    CaseName);

// The file must end with an IEA as its last envelope segment; segments of other kinds after it do not matter.
INSTANTIATE_TEST_SUITE_P(
    End, X12Envelope,
    ::testing::Values(EnvelopeCase{"DataAfterIea", &interchange, {{kIea, "IEA*1*000000001~NTE*trailing note"}}, {}},
                      EnvelopeCase{"GroupTrailerLast",
                                   &interchange,
                                   {{kIea, "NTE*no trailer"}},
                                   {{"Missing IEA segment as last segment", -1}}}),
    CaseName);

// Files whose structure is the point: several interchanges, envelopes out of order, files cut short.
struct FileCase {
    const char *name;
    const char *fixture;
    std::vector<std::string> lines;
};

class X12EnvelopeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(X12EnvelopeFile, Findings) {
    const std::string text = ReadFixture(GetParam().fixture);
    ASSERT_FALSE(text.empty()) << GetParam().fixture;
    EXPECT_EQ(FindingLines(*ParseText(text)), GetParam().lines) << GetParam().fixture;
}

INSTANTIATE_TEST_SUITE_P(
    Structure, X12EnvelopeFile,
    ::testing::Values(
        // The second ISA resets the group count and replaces the interchange control number.
        FileCase{"TwoInterchanges", "x12/validation/two-interchanges.edi", {}},
        // Its last record has no segment, so its line ends in ". ".
        FileCase{"EndsAfterSe",
                 "x12/validation/ends-after-se.edi",
                 {" Validation Error: Missing IEA segment as last segment. "}},
        // An ST may follow a GS or an SE only. The second misplaced ST is not reported again.
        FileCase{"StInsideTransaction",
                 "x12/validation/st-inside-transaction.edi",
                 {ErrorLine("Missing segment before this current segment", "ST*850*0002")}},
        // A group without its header, then an interchange header cut short. The GE's number is compared with
        // the initial hyphen; the ST after the ISA is out of order, the second ISA after an IEA is not.
        FileCase{"HeadersMissing",
                 "x12/validation/headers-missing.edi",
                 {ErrorLine("Missing segment before this current segment", "ST*850*0001"),
                  ErrorLine("Control numbers do not match. Expected value [-], actual value [7]", "GE*1*7"),
                  ErrorLine("Group count is wrong", "IEA*1*000000001"),
                  ErrorLine("Missing control number for current segment", "ISA*00*01"),
                  ErrorLine("Missing mandatory elements", "ISA*00*01"),
                  ErrorLine("Missing IEA segment as last segment")}}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// A file of X12 segments with no envelope at all has only the missing IEA to report. The reader recognises X12
// only by its ISA, so the validator is fed the segments of an EDIFACT-framed file directly.
TEST(X12EnvelopeEnd, NoEnvelopeSegmentsAtAll) {
    auto document = ParseText("UNB+UNOC:3+S+R+101127:1719+1'BEG+00+SA'PO1+1+1'");
    nxedi::X12BasicValidator validator;
    nxedi::ValidationMessageList list;
    auto cursor = document->GetCursor();
    while (cursor.Next())
        validator.CheckSegment(cursor, list);
    validator.Finish(cursor, list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].Format(), ErrorLine("Missing IEA segment as last segment"));
    EXPECT_EQ(list[0].GetSegmentIndex(), 0);
}

// A finding names its segment by the token index a cursor gives it, so a front end can find it again.
TEST(X12EnvelopeFindings, CarryTheSegmentsTokenIndex) {
    std::vector<std::string> segments = interchange;
    segments[kSe] = "SE*9*0001";
    auto document = ParseText(Terminated(segments, '~'));
    nxedi::ValidationMessageList list;
    document->Validate(list);
    auto cursor = document->GetCursor();
    for (int i = 0; i <= kSe; ++i)
        ASSERT_TRUE(cursor.Next());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].GetSeverity(), nxedi::ValidationSeverity::Error);
    EXPECT_EQ(list[0].GetSegmentText(), "SE*9*0001");
    EXPECT_EQ(list[0].GetSegmentIndex(), cursor.GetIndex());
    EXPECT_GT(list[0].GetSegmentIndex(), 0);
}

} // namespace
