#include "EdiTestSupport.h"

#include "engine/syntax/ValidationMessageList.h"
#include "storage/ExceptionEdi.h"

#include <gtest/gtest.h>

using nxedi::EdiDocument;
using nxedi::EdiStandard;
using nxedi::EdiTokenKind;
using nxedi::ExceptionEdi;
using parvolin::test::Elements;
using parvolin::test::IsaHeader;
using parvolin::test::ParseText;
using parvolin::test::Tags;

namespace {

const std::string separatorMessage =
    "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";

std::string Body(char e = '*', char t = '~') {
    std::string body = parvolin::test::Join({"GS", "PO", "S", "R"}, e);
    body += t;
    body += parvolin::test::Join({"ST", "850", "0001"}, e);
    body += t;
    return body;
}

// X12 delimiters come from the interchange header itself: the byte after "ISA" separates elements, the
// byte after the 16th separator is the component separator and the next one terminates the segment.
struct X12DelimiterCase {
    const char *name;
    std::string text;
    char element, component, terminator;
    std::vector<std::string> tags;
};

class X12Delimiters : public ::testing::TestWithParam<X12DelimiterCase> {};

TEST_P(X12Delimiters, ComeFromTheHeader) {
    const auto &c = GetParam();
    auto document = ParseText(c.text);
    EXPECT_EQ(document->GetStandard(), EdiStandard::X12);
    EXPECT_EQ(document->GetElementSeparator(), c.element);
    EXPECT_EQ(document->GetSubElementSeparator(), c.component);
    EXPECT_EQ(document->GetSegmentTerminator(), c.terminator);
    EXPECT_EQ(document->GetReleaseCharacter(), '\0');
    EXPECT_EQ(Tags(*document), c.tags);
}

const std::vector<std::string> isaGsSt = {"ISA", "GS", "ST"};

INSTANTIATE_TEST_SUITE_P(
    Reader, X12Delimiters,
    ::testing::Values(
        X12DelimiterCase{"GsRightAfterHeader", IsaHeader() + Body(), '*', ':', '~', isaGsSt},
        X12DelimiterCase{"CrLfAfterTerminators", IsaHeader() + "\r\n" + "GS*PO*S*R~\r\nST*850*0001~\r\n", '*', ':', '~',
                         isaGsSt},
        X12DelimiterCase{"LineFeedIsTheTerminator", IsaHeader("SENDER", '*', ':', '\n') + Body('*', '\n'), '*', ':',
                         '\n', isaGsSt},
        X12DelimiterCase{"CrLfPairTerminates", IsaHeader("SENDER", '*', ':', '\r') + "\nGS*PO*S*R\r\nST*850*0001\r\n",
                         '*', ':', '\r', isaGsSt},
        X12DelimiterCase{"SenderContainsGS", IsaHeader("GSHOP") + Body(), '*', ':', '~', isaGsSt},
        X12DelimiterCase{"FieldsNotPadded", "ISA*00**00**ZZ*S*ZZ*R*101127*1719*U*00400*1*0*P*>|GS*PO*S*R|ST*850*1|",
                         '*', '>', '|', isaGsSt},
        X12DelimiterCase{"OtherSeparators", IsaHeader("SENDER", '^', '\\', '\'') + Body('^', '\''), '^', '\\', '\'',
                         isaGsSt},
        X12DelimiterCase{"ByteOrderMarkFirst", std::string("\xEF\xBB\xBF").append(IsaHeader()).append(Body()), '*', ':',
                         '~', isaGsSt},
        X12DelimiterCase{"IndentedSegments", IsaHeader() + "\n\tGS*PO*S*R~\n  ST*850*0001~  \n", '*', ':', '~',
                         isaGsSt},
        X12DelimiterCase{"IsaAndUnbMeansX12", IsaHeader("UNB") + Body(), '*', ':', '~', isaGsSt}),
    [](const auto &info) { return std::string(info.param.name); });

// Anything that is not recognised as X12 or EDIFACT is refused with one message.
TEST(Reader, RefusesWhatItCannotSplit) {
    const std::vector<std::string> refused = {
        "",
        "hello world",
        "ISA*00*00*ZZ*SENDER~GS*PO~",                 // fewer than 16 element separators
        std::string(101, 'x') + "ISA*" + IsaHeader(), // ISA beyond the first 100 bytes
        std::string(100, ' ') + "UNB+UNOC:3'",        // UNB beyond the first 100 bytes
        "ISA",                                        // nothing after the tag
    };
    for (const auto &text : refused) {
        try {
            ParseText(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ExceptionEdi &e) {
            EXPECT_EQ(e.GetString(), separatorMessage) << text;
        }
    }
}

// A header that declares a delimiter of several bytes, such as the UTF-8 "…", is refused with what the delimiter
// is, its bytes and where they stand, in the first interchange or a later one. Single bytes above 0x7F stay
// delimiters where a segment follows them, and so do line breaks after the terminator.
TEST(Reader, RefusesDelimitersOfSeveralBytes) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string x12 = IsaHeader();
    const std::string body = "GS*PO*S*R*20101127*1719*1*X*004010~ST*850*1~";
    const std::string multi = x12.substr(0, 105) + ellipsis;
    const struct {
        const char *name;
        std::string text;
        std::string message;
    } refused[] = {
        {"X12 terminator", multi + "GS*PO*S*R" + ellipsis + "ST*850*1" + ellipsis,
         "The segment terminator declared by the interchange header at byte offset 0 is the 3 bytes E2 80 A6 at byte "
         "offset 105. A delimiter must be a single byte."},
        {"X12 terminator and CR LF", multi + "\r\nGS*PO*S*R" + ellipsis,
         "The segment terminator declared by the interchange header at byte offset 0 is the 3 bytes E2 80 A6 at byte "
         "offset 105. A delimiter must be a single byte."},
        {"X12 component separator", x12.substr(0, 104) + "\xC2\xA7~GS*PO~",
         "The component separator declared by the interchange header at byte offset 0 is the 2 bytes C2 A7 at byte "
         "offset 104. A delimiter must be a single byte."},
        {"X12 element separator",
         "ISA\xC2\xA7"
         "00\xC2\xA7",
         "The element separator declared by the interchange header at byte offset 0 is the 2 bytes C2 A7 at byte "
         "offset 3. A delimiter must be a single byte."},
        {"X12 second interchange", x12 + body + "SE*2*1~GE*1*1~IEA*1*1~\n" + multi + "GS*PO" + ellipsis,
         "The segment terminator declared by the interchange header at byte offset 173 is the 3 bytes E2 80 A6 at "
         "byte offset 278. A delimiter must be a single byte."},
        {"EDIFACT terminator", "UNA:+.? " + ellipsis + "UNB+UNOY:3+S+R" + ellipsis + "UNH+1+ORDERS" + ellipsis,
         "The segment terminator declared by the service string advice at byte offset 0 is the 3 bytes E2 80 A6 at "
         "byte offset 8. A delimiter must be a single byte."},
        {"EDIFACT element separator", "UNA:\xC2\xA7.? 'UNB\xC2\xA7UNOY:3'",
         "The element separator declared by the service string advice at byte offset 0 is the 2 bytes C2 A7 at byte "
         "offset 4. A delimiter must be a single byte."},
        {"EDIFACT second interchange", "UNB+UNOC:3+S+R'UNZ+0+1'\nUNA:+.? " + ellipsis + "UNB+UNOY:3+S+R" + ellipsis,
         "The segment terminator declared by the service string advice at byte offset 24 is the 3 bytes E2 80 A6 at "
         "byte offset 32. A delimiter must be a single byte."},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        try {
            ParseText(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ExceptionEdi &e) {
            EXPECT_EQ(e.GetString(), c.message);
        }
        // Split in parts at once, too.
        auto document = std::make_unique<EdiDocument>();
        for (char b : c.text)
            document->AppendByte(b);
        EXPECT_THROW(document->Parse(std::vector<std::size_t>{c.text.size() / 2}), ExceptionEdi);
    }

    // Bytes above 0x7F that are delimiters of one byte each: a terminator E2 before a segment, a component
    // separator C2 and a terminator 85 (one character each in a single-byte set), a terminator followed by CR LF.
    const std::string accepted[] = {
        x12.substr(0, 105) + "\xE2" +
            "GS*PO\xE2"
            "ST*850*1\xE2",
        x12.substr(0, 104) + "\xC2\x85"
                             "GS*PO\x85"
                             "ST*850*1*A\xC2"
                             "B\x85",
        x12 + "\r\n" + body,
        "UNA\xC2+.? \x85UNB+UNOC:3\x85UNH+1+A\xC2"
        "B\x85",
    };
    for (const std::string &text : accepted) {
        const auto document = ParseText(text);
        EXPECT_GE(Tags(*document).size(), 3u) << text;
    }
}

// EDIFACT uses ' + : ? unless a service string advice opening the interchange declares others.
struct EdifactCase {
    const char *name;
    std::string text;
    char terminator, element, component, release;
    std::vector<std::string> segments;
};

class EdifactDelimiters : public ::testing::TestWithParam<EdifactCase> {};

TEST_P(EdifactDelimiters, DefaultOrDeclared) {
    const auto &c = GetParam();
    auto document = ParseText(c.text);
    EXPECT_EQ(document->GetStandard(), EdiStandard::Edifact);
    EXPECT_EQ(document->GetSegmentTerminator(), c.terminator);
    EXPECT_EQ(document->GetElementSeparator(), c.element);
    EXPECT_EQ(document->GetSubElementSeparator(), c.component);
    EXPECT_EQ(document->GetReleaseCharacter(), c.release);
    EXPECT_EQ(Elements(*document), c.segments);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, EdifactDelimiters,
    ::testing::Values(
        EdifactCase{"Defaults",
                    "UNB+UNOC:3+S'UNH+1+ORDERS:D:01B:UN'",
                    '\'',
                    '+',
                    ':',
                    '?',
                    {"UNB|UNOC:3|S", "UNH|1|ORDERS:D:01B:UN"}},
        EdifactCase{"AdviceWithDefaults",
                    "UNA:+.? 'UNB+UNOC:3+S'UNH+1+X'",
                    '\'',
                    '+',
                    ':',
                    '?',
                    {"UNA", "UNB|UNOC:3|S", "UNH|1|X"}},
        EdifactCase{"AdviceWithOthers",
                    "UNA|*.# ~\nUNB*UNOC|3*S~UNH*1*A#*B~",
                    '~',
                    '*',
                    '|',
                    '#',
                    {"UNA", "UNB|UNOC|3|S", "UNH|1|A#*B"}},
        EdifactCase{
            "AdviceWithoutRelease", "UNA:+.  'UNB+S'UNH+1?+2'", '\'', '+', ':', '\0', {"UNA", "UNB|S", "UNH|1?|2"}},
        // A delimiter after an odd number of release characters is data; "??" is a released "?", so the plus
        // after it separates. The reader keeps release characters in the text.
        EdifactCase{"ReleasedDelimitersStayInTheText",
                    "UNB+S'FTX+A?'B+C??+D?:E???+F?"
                    "?'",
                    '\'',
                    '+',
                    ':',
                    '?',
                    {"UNB|S", "FTX|A?'B|C??|D?:E???+F??"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Every interchange header and service string advice sets the delimiters of the segments after it.
TEST(Reader, ConcatenatedInterchangesKeepTheirOwnDelimiters) {
    auto x12 = ParseText(IsaHeader() + Body() + "IEA*1*1~\n" + IsaHeader("OTHER", '^', '>', '\'') +
                         "GS^PO^S^R'ST^850^0002'IEA^1^1'");
    EXPECT_EQ(Elements(*x12)[5], "GS|PO|S|R");
    EXPECT_EQ(Elements(*x12)[6], "ST|850|0002");
    auto edifact = ParseText("UNA:+.? 'UNB+A'UNZ+1'\nUNA|*.# ~UNB*B|C~UNZ*1~");
    EXPECT_EQ(Elements(*edifact), (std::vector<std::string>{"UNA", "UNB|A", "UNZ|1", "UNA", "UNB|B|C", "UNZ|1"}));
}

// Segments, tags, elements and components of one small interchange, token by token.
TEST(Reader, TokensCoverEverySpanInOrder) {
    auto document = ParseText("UNB+A:B+C'X'");
    using K = EdiTokenKind;
    const std::vector<std::tuple<K, std::string>> expected = {
        {K::Segment, "UNB+A:B+C"}, {K::Tag, "UNB"},   {K::Element, "A:B"}, {K::SubElement, "A"},
        {K::SubElement, "B"},      {K::Element, "C"}, {K::Segment, "X"},   {K::Tag, "X"}};
    ASSERT_EQ(document->GetTokenCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < document->GetTokenCount(); ++i) {
        EXPECT_EQ(document->GetTokenKind(i), std::get<0>(expected[i])) << i;
        EXPECT_EQ(document->GetTokenText(i), std::get<1>(expected[i])) << i;
    }
    EXPECT_EQ(document->GetToken(2).start, 4);
    EXPECT_EQ(document->GetToken(2).end, 7);
    EXPECT_EQ(document->GetSegmentCount(), 1); // X has no element separator
}

// How segments are cut: empty segments, segments without elements, a last segment without terminator.
TEST(Reader, SegmentBoundaries) {
    struct Case {
        std::string text;
        std::vector<std::string> segments;
        int segmentCount;
    };
    const std::vector<Case> cases = {
        {"UNB+A''UNZ+1'", {"UNB|A", "", "UNZ|1"}, 2},
        {"UNB+A''''UNZ+1'", {"UNB|A", "", "", "", "UNZ|1"}, 2},        // empty segments in a row
        {"UNB+A'\r\n'\r\n'\r\nUNZ+1'", {"UNB|A", "", "", "UNZ|1"}, 2}, // with layout between them
        {"UNB+A''?''UNZ+1'", {"UNB|A", "", "?'", "UNZ|1"}, 2},         // a released terminator is content
        {"UNB+A'UNS'UNZ+1'", {"UNB|A", "UNS", "UNZ|1"}, 2},
        {"UNB+A'UNZ+1", {"UNB|A", "UNZ|1"}, 2},          // no terminator after the last segment
        {"UNB+A'UNZ+1'\r\n  \n", {"UNB|A", "UNZ|1"}, 2}, // only layout after the last terminator
        {"UNB+A'\n\x1a", {"UNB|A", "\x1a"}, 1},          // anything else forms a last segment
        {"UNB+A\r\n+B'", {"UNB|A|B"}, 1},                // a wrapped segment reads as one line
        {"'UNB+A'", {"'UNB|A"}, 1},                      // the first byte never terminates
    };
    for (const auto &c : cases) {
        auto document = ParseText(c.text);
        EXPECT_EQ(Elements(*document), c.segments) << c.text;
        EXPECT_EQ(document->GetSegmentCount(), c.segmentCount) << c.text;
    }
}

// Empty segments in a row take the tokens of one segment, so a file of nothing but terminators needs no more
// memory than its bytes; a cursor still visits each of them (at the token index of the first), the envelope
// counts include them, and a segment after them reads as usual.
TEST(Reader, EmptySegmentsInARowShareTheirTokens) {
    const std::string body = "ST*850*0001~" + std::string(100000, '~') + "BEG*00~SE*100003*0001~";
    auto document = ParseText(IsaHeader() + "GS*PO*S*R*20240315*1200*1*X*004010~" + body + "GE*1*1~IEA*1*000000001~");
    EXPECT_LT(document->GetTokenCount(), 200);
    auto cursor = document->GetCursor();
    int segments = 0, empty = 0, emptyIndex = -1;
    std::vector<std::string> tags;
    while (cursor.Next()) {
        ++segments;
        if (cursor.GetTag().empty()) {
            ++empty;
            EXPECT_EQ(cursor.GetElementCount(), 0);
            EXPECT_EQ(cursor.GetText(), "");
            if (emptyIndex < 0)
                emptyIndex = cursor.GetIndex();
            EXPECT_EQ(cursor.GetIndex(), emptyIndex);
        } else {
            tags.push_back(cursor.GetTag());
        }
    }
    EXPECT_EQ(empty, 100000);
    EXPECT_EQ(segments, 100007);
    EXPECT_EQ(tags, (std::vector<std::string>{"ISA", "GS", "ST", "BEG", "SE", "GE", "IEA"}));
    EXPECT_FALSE(cursor.Next());
    // SE counts the empty segments too: 100003 is right, so validation finds nothing.
    nxedi::ValidationMessageList findings;
    document->Validate(findings);
    for (const nxedi::ValidationMessage &finding : findings)
        ADD_FAILURE() << finding.Format();
}

// Components: none without a separator, two with one, and an empty last one after a trailing separator.
TEST(Reader, ComponentCounts) {
    auto document = ParseText(IsaHeader() + "N1*A*B:C*D:*:~");
    auto cursor = document->GetCursor();
    ASSERT_TRUE(cursor.Next());
    ASSERT_EQ(cursor.GetElementCount(), 16);
    EXPECT_EQ(cursor.GetSubElementCount(15), 2); // ISA16 holds the component separator itself
    EXPECT_EQ(cursor.GetSubElement(15, 0), "");
    EXPECT_EQ(cursor.GetSubElement(15, 1), "");
    EXPECT_EQ(cursor.GetElement(5), "SENDER         ");
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.GetText(), "N1*A*B:C*D:*:");
    const std::vector<std::vector<std::string>> components = {{}, {"B", "C"}, {"D", ""}, {"", ""}};
    ASSERT_EQ(cursor.GetElementCount(), 4);
    for (int n = 0; n < 4; ++n) {
        ASSERT_EQ(cursor.GetSubElementCount(n), static_cast<int>(components[n].size())) << n;
        for (int m = 0; m < cursor.GetSubElementCount(n); ++m)
            EXPECT_EQ(cursor.GetSubElement(n, m), components[n][m]);
    }
    // Outside the segment the cursor gives empty text instead of reading elsewhere.
    EXPECT_EQ(cursor.GetElement(4), "");
    EXPECT_EQ(cursor.GetSubElement(1, 2), "");
    EXPECT_FALSE(cursor.Next());
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.GetElementCount(), -1);
}

// The one-pass walk over a segment's elements finds the same bytes as the positional reads, with components,
// released separators, empty elements, line breaks and a last segment without a terminator.
TEST(Reader, ElementWalkSeesThePositionalBytes) {
    const std::vector<std::string> texts = {
        IsaHeader() + "N1*A*B:C*D:*:~\r\nN3*x\ny**~PO1*1:2:3*:~SE*1",
        "UNA:+.? 'UNB+UNOC:3+A'FTX+AAA+++A?+B:C??:D?''QTY+1:?:2+:+''UNZ+1",
    };
    for (const std::string &text : texts) {
        const auto document = ParseText(text);
        auto cursor = document->GetCursor();
        int visited = 0;
        while (cursor.Next()) {
            int next = 0;
            cursor.ForEachElement(
                [&](int n, int token, int components, const nxedi::SegmentCursor::ElementText &element) {
                    EXPECT_EQ(n, next++);
                    EXPECT_EQ(token, cursor.GetElementToken(n));
                    EXPECT_EQ(components, cursor.GetSubElementCount(n));
                    EXPECT_EQ(element.Whole(), cursor.GetElementView(n)) << cursor.GetText() << " element " << n;
                    for (int m = 0; m < components; ++m)
                        EXPECT_EQ(element.Component(m), cursor.GetSubElementView(n, m)) << cursor.GetText() << " " << n;
                    ++visited;
                });
            EXPECT_EQ(next, std::max(0, cursor.GetElementCount()));
        }
        EXPECT_GE(visited, 10);
    }
}

TEST(Reader, CursorOfAnEmptyDocumentFindsNothing) {
    EdiDocument document;
    auto cursor = document.GetCursor();
    EXPECT_FALSE(cursor.Next());
    EXPECT_FALSE(cursor.Next());
}

// Parsing twice gives the same tokens.
TEST(Reader, ParseIsRepeatable) {
    auto document = ParseText(IsaHeader() + Body());
    const auto before = Elements(*document);
    const int tokens = document->GetTokenCount();
    document->Parse();
    EXPECT_EQ(Elements(*document), before);
    EXPECT_EQ(document->GetTokenCount(), tokens);
}

} // namespace

namespace {

// A value as written is found again from its start alone, by the delimiters of its own interchange: for every
// element without components and every component that holds no release character. Where a later interchange
// releases with another character, or the release character is also a separator, a released delimiter would cut
// the value short: that value is not taken that way.
TEST(Reader, ValuesAreFoundFromTheirStart) {
    struct Case {
        std::string text;
        int found;        // values found again from their start
        std::string kept; // a value that must not be taken that way, or empty
    };
    const std::vector<Case> cases = {
        {IsaHeader() + "GS*PO*S*R~ST*850*1~N1*ST*A:B*~IEA*1*1~\n" + IsaHeader("OTHER", '^', '>', '\'') +
             "GS^PO^S*R'N1^A>B^~^'IEA^1^1'",
         53, ""},
        {"UNA:+.? 'UNB+UNOC:3+A'FTX+AAA+++A?+B:C??:D'UNZ+1'\nUNA|*.# ~UNB*B|C~FTX*x+y:z*~UNZ*1", 13, ""},
        {"UNB+A:B+C'X+last", 4, ""},
        {"UNA:+.? 'UNB+A'FTX+x?+y'UNZ+1'\nUNA:+.# 'UNB+B'FTX+p#+q'UNZ+1'", 4, "p#+q"},
        // The release character is also the component separator, which then releases a value's first byte.
        {"UNA4+545'\nUNB+4+5450", 2, "+5"},
    };
    for (const Case &c : cases) {
        auto document = ParseText(c.text);
        int found = 0;
        for (int i = 0; i < document->GetTokenCount(); ++i) {
            const EdiTokenKind kind = document->GetTokenKind(i);
            const bool component = kind == EdiTokenKind::SubElement;
            const bool plainElement =
                kind == EdiTokenKind::Element && document->GetTokenKind(i + 1) != EdiTokenKind::SubElement;
            const std::string_view view = document->GetTokenView(i);
            if ((!component && !plainElement) || view.find(document->GetReleaseCharacter()) != std::string_view::npos)
                continue;
            const std::uint32_t start = document->GetTokenStart(i);
            if (!c.kept.empty() && view == c.kept) {
                EXPECT_FALSE(document->IsValueAt(start, view.size())) << c.text;
                continue;
            }
            EXPECT_TRUE(document->IsValueAt(start, view.size())) << c.text << ", token " << i;
            EXPECT_EQ(document->ValueAt(start), view) << c.text << ", token " << i;
            ++found;
        }
        EXPECT_EQ(found, c.found) << c.text;
    }
}

// Tokens let go of read as outside the list; the bytes, later tokens and values found from their start stay, also
// when every token is let go.
TEST(Reader, ReleasedTokensReadAsOutsideTheList) {
    std::string text = IsaHeader() + "GS*PO*S*R~";
    for (int i = 0; i < 200000; ++i)
        text += "PO1*" + std::to_string(i) + "*4*EA~";
    auto document = ParseText(text);
    const int count = document->GetTokenCount();
    const int last = count - 2; // the quantity of the last line
    const std::string lastText = document->GetTokenText(last);
    const std::uint32_t firstValue = document->GetTokenStart(12);
    const std::string firstText(document->GetTokenView(12));
    document->ReleaseTokensBefore(count - 100);
    EXPECT_EQ(document->GetTokenView(12), "");
    EXPECT_EQ(document->GetTokenKind(12), EdiTokenKind::Segment);
    EXPECT_EQ(document->GetTokenText(last), lastText);
    EXPECT_EQ(document->ValueAt(firstValue), firstText);
    // With every token let go, the values are still found from their start.
    const std::uint32_t lastValue = document->GetTokenStart(last);
    document->ReleaseAllTokens();
    EXPECT_EQ(document->GetTokenCount(), 0);
    EXPECT_EQ(document->GetTokenView(last), "");
    EXPECT_EQ(document->ValueAt(lastValue), lastText);
    EXPECT_TRUE(document->IsValueAt(firstValue, firstText.size()));
    document->Parse();
    EXPECT_EQ(document->GetTokenView(12), firstText);
    EXPECT_EQ(document->GetTokenCount(), count);
}

} // namespace

namespace {

//! Everything splitting leaves behind, token by token: kinds, spans, shared empty segments, values found from
//! their start, the document's counts and flags, its interchange headers and release characters.
std::vector<std::string> SplitResult(const EdiDocument &document) {
    std::vector<std::string> lines = {std::to_string(document.GetSegmentCount()) + " segments, line breaks " +
                                      std::to_string(document.HasLineBreaksInSegments()) + ", NUL bytes " +
                                      std::to_string(document.HasNulBytes())};
    std::string headers = "headers at";
    for (const std::size_t header : document.GetInterchangeHeaders())
        headers += " " + std::to_string(header);
    lines.push_back(headers);
    std::string releases = "releases";
    for (const auto &[from, release] : document.GetReleaseCharacters())
        releases += " " + std::to_string(from) + ":" + std::to_string(static_cast<int>(release));
    lines.push_back(releases);
    for (int i = 0; i < document.GetTokenCount(); ++i) {
        const nxedi::EdiToken token = document.GetToken(i);
        lines.push_back(std::to_string(static_cast<int>(token.kind)) + " " + std::to_string(token.start) + "-" +
                        std::to_string(token.end) + " +" + std::to_string(document.EmptyRepeats(i)) + " [" +
                        std::string(document.ValueAt(static_cast<std::uint32_t>(token.start))) + "]");
    }
    return lines;
}

// A file split in parts at once gives the tokens one thread gives, wherever the parts are asked to start: inside
// released delimiters, runs of empty segments, line breaks, and interchanges that change the delimiters or the
// release character; with two parts, three, or one at every few bytes.
TEST(Reader, PartsGiveTheTokensOfOne) {
    const std::vector<std::string> texts = {
        IsaHeader() + "GS*PO*S*R~ST*850*1~~~~N1*ST*A:B*~\r\nPO1*1*2~~IEA*1*1~\n" + IsaHeader("OTHER", '^', '>', '\'') +
            "GS^PO^S*R'N1^A>B^~^''''IEA^1^1'\n" + IsaHeader() + "ST*850*2~SE",
        "UNA:+.? 'UNB+UNOC:3+A'FTX+AAA+++A?+B:C??:D?''''UNZ+1'\nUNA|*.# ~UNB*B|C~FTX*x+y:z#~*~~UNZ*1~UNH*1",
        "UNA:+.? 'UNB+A'FTX+x?"
        "?'y?''FTX+?'''UNZ+1'\nUNA:+.# 'UNB+B'FTX+p#'+q'UNZ+1'UNA4+545'\nUNB+4+5450'X+4'",
        "UNB+A:B+C'\r\nX+la\nst'Y'''Z+1\r\n'",
        // An empty segment after a service string advice counts as a repeat of the empty one before it.
        "UNB+A'X+1''UNA:+.? ''Y+2''UNA:+.? 'Z+3'",
        // A NUL byte in any one part is the document's.
        std::string("UNB+A'X+1'Y+2\0'Z+3'W+4'V+5'", 27),
    };
    for (const std::string &text : texts) {
        const auto one = ParseText(text);
        const std::vector<std::string> expected = SplitResult(*one);
        for (std::size_t cut = 1; cut <= text.size(); ++cut) {
            one->Parse(std::vector<std::size_t>{cut});
            EXPECT_EQ(SplitResult(*one), expected) << text << "\nsecond part from " << cut;
            for (std::size_t next = cut + 1; next <= text.size(); next += 3) {
                one->Parse(std::vector<std::size_t>{cut, next});
                EXPECT_EQ(SplitResult(*one), expected) << text << "\nparts from " << cut << " and " << next;
            }
        }
        for (std::size_t step = 2; step <= 9; ++step) {
            std::vector<std::size_t> starts;
            for (std::size_t at = step; at < text.size(); at += step)
                starts.push_back(at);
            one->Parse(starts);
            EXPECT_EQ(SplitResult(*one), expected) << text << "\na part every " << step << " bytes";
        }
    }

    // Parts of many tokens, whose offsets are moved a block at a time by several threads: short values, values of
    // a few hundred bytes and one of 70,000, so that blocks of every width meet at the parts' edges; runs of empty
    // elements and segments; the parts of the document parsed before it left in its memory.
    std::string text = "UNB+UNOC:3+A'";
    for (int segment = 0; text.size() < 120000; ++segment) {
        text += "LIN+" + std::to_string(segment) + "++" + std::to_string(segment * 7) + ":EN";
        if (segment % 37 == 0)
            text += "+" + std::string(200 + segment % 300, 'w');
        if (segment % 53 == 0)
            text += "++++++:::::";
        if (segment == 400)
            text += "+" + std::string(70000, 'f');
        text += segment % 29 == 0 ? "''''" : "'";
    }
    text += "UNZ+1'";
    const auto one = ParseText(text);
    const std::vector<std::string> expected = SplitResult(*one);
    for (const std::size_t step : {997u, 4099u, 10007u, 33331u, 60000u}) {
        std::vector<std::size_t> starts;
        for (std::size_t at = step; at < text.size(); at += step)
            starts.push_back(at);
        one->Parse(starts);
        EXPECT_EQ(SplitResult(*one), expected) << "a part every " << step << " bytes";
    }
}

// A segment of more than 100,000 elements, or an element of more than 100,000 components, is refused while the file
// is split, also where it lies in a later one of several parts split at once; at the bound the file reads.
TEST(Reader, RefusesSegmentsAndElementsPastTheBound) {
    const std::string elements = "The file has a segment of more than 100000 elements.";
    const std::string components = "The file has an element of more than 100000 components.";
    const std::string x12 = IsaHeader() + "GS*PO*S*R~" + std::string(2000, 'A') + "*1~";
    const std::string edifact = "UNB+UNOC:3+A'" + std::string(2000, 'A') + "+1'";
    std::string released;
    for (int i = 0; i <= EdiDocument::kMaxComponents; ++i)
        released += "?:";
    struct Case {
        std::string text;
        std::string refusal; // empty: the file reads
        int elements;        // of the last segment, when it reads
        int components;      // of its first element, when it reads
    };
    const std::vector<Case> cases = {
        {x12 + "ZZ" + std::string(EdiDocument::kMaxElements, '*') + "~", "", EdiDocument::kMaxElements, 0},
        {x12 + "ZZ" + std::string(EdiDocument::kMaxElements + 1, '*') + "~IEA*1~", elements, 0, 0},
        {x12 + "ZZ*" + std::string(EdiDocument::kMaxComponents - 1, ':'), "", 1, EdiDocument::kMaxComponents},
        {x12 + "ZZ*1*" + std::string(EdiDocument::kMaxComponents, ':') + "~", components, 0, 0},
        {edifact + "ZZ" + std::string(EdiDocument::kMaxElements + 1, '+') + "'", elements, 0, 0},
        // Released separators are not counted.
        {edifact + "ZZ+" + released + ":'", "", 1, 2},
        {edifact + "ZZ+" + std::string(EdiDocument::kMaxComponents, ':') + "'", components, 0, 0},
    };
    for (const Case &test : cases) {
        auto document = std::make_unique<EdiDocument>();
        for (char c : test.text)
            document->AppendByte(c);
        const std::vector<std::vector<std::size_t>> partings = {{}, {1000}, {600, 1200, 50000}};
        for (const std::vector<std::size_t> &parts : partings) {
            std::string refusal;
            try {
                document->Parse(parts);
            } catch (const ExceptionEdi &e) {
                refusal = e.GetString();
            }
            EXPECT_EQ(refusal, test.refusal) << test.text.substr(0, 140) << " in " << parts.size() + 1 << " parts";
            if (!refusal.empty()) {
                EXPECT_EQ(document->GetTokenCount(), 0);
                continue;
            }
            auto cursor = document->GetCursor();
            int last = -1;
            int firstComponents = 0;
            while (cursor.Next()) {
                last = cursor.GetElementCount();
                firstComponents = last > 0 ? cursor.GetSubElementCount(0) : 0;
            }
            EXPECT_EQ(last, test.elements);
            EXPECT_EQ(firstComponents, test.components);
        }
    }
}

} // namespace
