#include "engine/json/JsonDocumentWalker.h"
#include "engine/json/HierarchyNesting.h"
#include "engine/json/JsonWriter.h"
#include "engine/syntax/EdiDocument.h"
#include "storage/TransDefinitions.h"

#include "../syntax/EdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using nxedi::JsonDocumentWalker;
using nxedi::JsonWriter;
using parvolin::test::IsaHeader;
using parvolin::test::ParseText;

//! The JSON of an interchange text, in one document or as lines.
std::string JsonOf(std::string_view text, bool lines = false) {
    const auto document = ParseText(text);
    const nxedi::TransDefinitions dictionary;
    std::string json;
    JsonDocumentWalker walker(
        *document, dictionary, [&json](std::string_view piece) { json += piece; }, lines);
    walker.Walk(nullptr);
    return json;
}

std::size_t Count(const std::string &text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A string comes out as JSON whatever its bytes: quotes and backslashes escaped, control characters as \n, \t or
// \u00XX escapes, well-formed UTF-8 as it is, and a byte that is no UTF-8 as the ISO 8859-1 character of its value.
// Bytes texts map every byte to the character of its value, so that they come back exactly.
TEST(JsonWriter, EveryStringIsValidJson) {
    struct Case {
        std::string_view text;
        std::string_view string;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {std::string_view("\n\r\t\x01\x1f\x7f", 6), "\"\\n\\r\\t\\u0001\\u001f\x7f\"",
         "\"\\n\\r\\t\\u0001\\u001f\x7f\""},
        {std::string_view("\0", 1), "\"\\u0000\"", "\"\\u0000\""},
        {"M\xC3\xBCller", "\"M\xC3\xBCller\"", "\"M\xC3\x83\xC2\xBCller\""},
        {"M\xFCller \xC3", "\"M\xC3\xBCller \xC3\x83\"", "\"M\xC3\xBCller \xC3\x83\""},
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\"", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        JsonWriter string;
        string.String(c.text);
        EXPECT_EQ(string.Text(), c.string);
        JsonWriter bytes;
        bytes.Bytes(c.text);
        EXPECT_EQ(bytes.Text(), c.bytes);
    }
}

// Commas fall between members and items only, at every depth; a drain receives the text in pieces that add up.
TEST(JsonWriter, PlacesCommasAndDrains) {
    std::string drained;
    JsonWriter out([&drained](std::string_view piece) { drained += piece; });
    out.BeginObject();
    out.Member("a", "1");
    out.Key("b");
    out.BeginArray();
    out.Number(1);
    out.BeginObject();
    out.EndObject();
    out.Null();
    out.EndArray();
    out.Key("c");
    out.Raw("{\"d\":true}");
    out.EndObject();
    out.Flush();
    EXPECT_EQ(drained, "{\"a\":\"1\",\"b\":[1,{},null],\"c\":{\"d\":true}}");
}

// X12 hierarchical levels nest by their parent: a level under the open level its HL02 names, closing those opened
// since; one whose parent is not open stands at the top, marked; the transaction set trailer closes them all.
TEST(JsonDocumentWalker, NestsHierarchicalLevelsByParent) {
    const std::string json = JsonOf(IsaHeader() + "GS*SH*A*B*20240105*1200*1*X*004010~ST*856*1~HL*1**S~HL*2*1*O~"
                                                  "HL*3*2*I~HL*4*1*O~HL*5*7*I~SE*7*1~GE*1*1~IEA*1*000000001~");
    const std::string shipment = "{\"loop\":\"HL\",\"id\":\"1\",\"parent\":\"\",\"levelCode\":\"S\",\"segments\":[";
    ASSERT_NE(json.find(shipment), std::string::npos) << json;
    const std::string tree = json.substr(json.find(shipment));
    // Level 3 inside level 2 inside level 1; level 4 closes 3 and 2 and opens beside 2.
    const std::size_t two = tree.find("\"id\":\"2\"");
    const std::size_t three = tree.find("\"id\":\"3\"");
    const std::size_t four = tree.find("\"id\":\"4\"");
    ASSERT_LT(two, three);
    ASSERT_LT(three, four);
    // After level 3's HL segment (its last element, the segment, then its elements), levels 3 and 2 close.
    const std::string between = tree.substr(three, four - three);
    const std::string closing = "\"value\":\"I\"}]}]}]},{\"loop\":\"HL\",";
    EXPECT_EQ(between.substr(between.size() - closing.size()), closing);
    EXPECT_NE(json.find("{\"loop\":\"HL\",\"id\":\"5\",\"parent\":\"7\",\"levelCode\":\"I\",\"parentMissing\":true"),
              std::string::npos);
    EXPECT_NE(json.find("\"layout\":\"hierarchy\""), std::string::npos);
    // SE stands at the message's top, after the last level's close.
    EXPECT_NE(json.find("]}]},{\"tag\":\"SE\""), std::string::npos) << json;
}

// A hostile chain of levels, each the child of the one before, nests no deeper than the bound: the deeper ones
// stand beside the deepest, marked.
TEST(JsonDocumentWalker, BoundsTheDepthOfLevels) {
    std::string text = IsaHeader() + "GS*SH*A*B*20240105*1200*1*X*004010~ST*856*1~HL*1**S~";
    const int levels = 1000;
    for (int id = 2; id <= levels; ++id)
        text += "HL*" + std::to_string(id) + "*" + std::to_string(id - 1) + "*I~";
    text += "SE*1002*1~GE*1*1~IEA*1*000000001~";
    const std::string json = JsonOf(text);
    const std::size_t limit = nxedi::HierarchyNesting::kMaxDepth;
    EXPECT_EQ(Count(json, "\"depthLimited\":true"), static_cast<std::size_t>(levels) - limit);
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (const char c : json) {
        depth += c == '[' ? 1 : 0;
        depth -= c == ']' ? 1 : 0;
        deepest = std::max(deepest, depth);
    }
    // The interchanges, groups, messages and the message's segments, one array per level, and the elements.
    EXPECT_EQ(deepest, 4 + limit + 1);
}

// Segments outside their envelopes still appear: before any header in an implicit interchange, group and
// message; and a value's control characters and invalid bytes are escaped, never raw.
TEST(JsonDocumentWalker, KeepsSegmentsOutsideEnvelopesAndEscapesValues) {
    const std::string json = JsonOf(std::string("UNB+UNOA:2+S+R+240105:1200+1'NTE+a\x01") + "b\xFF\"'UNZ+0+1'");
    EXPECT_NE(json.find("\"groups\":[{\"envelope\":{\"implicit\":true},\"messages\":[{\"envelope\":{\"implicit\":"
                        "true},\"segments\":[{\"tag\":\"NTE\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"value\":\"a\\u0001b\xC3\xBF\\\"\""), std::string::npos) << json;
    for (const char c : json)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');
}

// A file of many segments is made in batches on several threads; the text is the same as made in file order: each
// segment once, in its place, with the commas between.
TEST(JsonDocumentWalker, ManySegmentsKeepTheirOrder) {
    std::string text = IsaHeader() + "GS*PO*A*B*20240105*1200*1*X*004010~ST*850*1~";
    const int items = 50000;
    for (int item = 0; item < items; ++item)
        text += "PO1*" + std::to_string(item) + "~";
    text += "SE*50002*1~GE*1*1~IEA*1*000000001~";
    const std::string json = JsonOf(text);
    std::size_t at = 0;
    for (int item = 0; item < items; ++item) {
        const std::string segment =
            "{\"tag\":\"PO1\",\"elements\":[{\"position\":1,\"value\":\"" + std::to_string(item) + "\"}]},";
        const std::size_t found = json.find(segment, at);
        ASSERT_EQ(found, at == 0 ? found : at) << item;
        at = found + segment.size();
    }
    EXPECT_EQ(json.substr(at, 12), "{\"tag\":\"SE\",");
}

// A service string advice in the middle of a header changes the terminator the walk looks for after empty
// segments; the bytes between segments are still cut in file order, never past the next segment.
TEST(JsonDocumentWalker, DelimitersChangedMidFileKeepSegmentsInOrder) {
    std::ifstream in(std::string(PARVOLIN_FIXTURES) + "/fuzz/json/edifact-second-advice-mid-header.seed",
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::string json = JsonOf(text);
    EXPECT_EQ(json.substr(json.size() - 3), "]}\n");
    EXPECT_LT(json.size(), 64 * text.size());
}

// Each interchange's values are decoded by its own rules: the second interchange of a file names another release
// character in its service string advice and another character set in its header (UNOY, UTF-8), and its values
// read by them, however many threads make the text.
TEST(JsonDocumentWalker, EachInterchangeDecodesByItsOwnRules) {
    std::ifstream in(std::string(PARVOLIN_FIXTURES) + "/fuzz/differential/two-edifact-interchanges.edi",
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    const std::string json = JsonOf(text);
    EXPECT_NE(json.find("\"value\":\"A+B\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"value\":\"M\xC3\xBCller\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"value\":\"C+D?E\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"value\":\"caf\xC3\xA9\""), std::string::npos) << json;
    const std::string lines = JsonOf(text, true);
    EXPECT_NE(lines.find("\"value\":\"C+D?E\""), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"value\":\"caf\xC3\xA9\""), std::string::npos) << lines;
}

// A file of nothing but terminators writes one small object per empty segment, handed on in pieces of a few
// megabytes however many there are: the text never waits whole in memory.
TEST(JsonDocumentWalker, EmptySegmentsAreHandedOnInPieces) {
    const std::string text = IsaHeader() + std::string(1000000, '~');
    const auto document = ParseText(text);
    const nxedi::TransDefinitions dictionary;
    std::size_t total = 0;
    std::size_t largest = 0;
    JsonDocumentWalker walker(
        *document, dictionary,
        [&](std::string_view piece) {
            total += piece.size();
            largest = std::max(largest, piece.size());
        },
        false);
    walker.Walk(nullptr);
    EXPECT_GT(total, 25u * 1000000);
    EXPECT_LE(largest, std::size_t{8} << 20);
}

// JSON Lines: one line per message, each with its interchange's and group's envelope facts.
TEST(JsonDocumentWalker, WritesOneLinePerMessage) {
    const std::string header = IsaHeader("ACME");
    const std::string lines = JsonOf(header + "GS*PO*A*B*20240105*1200*7*X*004010~ST*850*1~BEG*00~SE*3*1~"
                                              "ST*850*2~SE*2*2~GE*2*7~IEA*1*000000001~",
                                     true);
    EXPECT_EQ(Count(lines, "\n"), 2u);
    EXPECT_EQ(Count(lines, "{\"interchange\":{\"sender\":{\"id\":\"ACME\",\"qualifier\":\"ZZ\"}"), 2u) << lines;
    EXPECT_EQ(Count(lines, "\"group\":{\"functionalId\":\"PO\""), 2u);
    EXPECT_NE(lines.find("\"message\":{\"envelope\":{\"type\":\"850\",\"controlNumber\":\"2\",\"version\":\"004010\"}"),
              std::string::npos);
}

} // namespace
