#include "OutputAdapterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using outputtest::Render;
using outputtest::ScratchDir;
using outputtest::Table;

// The document is <EDI> CR LF, then per row <Line> LF, one element per non-null value ending with CR LF, and
// </Line> LF, then </EDI> CR LF. A null value has no element; an empty value has an empty one.
TEST(XMLOutputAdapterLayout, TableShapesAndNullValues) {
    const struct {
        const char *name;
        Table table;
        std::string written;
    } cases[] = {
        {"no rows", {{{"a", true}}, {}}, "<EDI>\r\n</EDI>\r\n"},
        {"rows but no included column",
         {{{"a", false}}, {{"1"}, {"2"}}},
         "<EDI>\r\n<Line>\n</Line>\n<Line>\n</Line>\n</EDI>\r\n"},
        {"null and empty values",
         {{{"a", true}, {"b", true}}, {{nullptr, ""}, {nullptr, nullptr}}},
         "<EDI>\r\n<Line>\n<b></b>\r\n</Line>\n<Line>\n</Line>\n</EDI>\r\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Render(10, c.table), c.written) << c.name;
    }
}

// Element text keeps every value: markup characters become the five predefined references, CR and LF become
// character references (a parser would turn a literal CR into LF), "/" and tab stay. Bytes that are not UTF-8
// are read as ISO-8859-1; what XML 1.0 cannot carry at all becomes U+FFFD.
TEST(XMLOutputAdapterValues, ValuesAreEscaped) {
    const struct {
        const char *value;
        const char *text;
    } cases[] = {
        {"a/b", "a/b"},
        {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
        {"&amp;", "&amp;amp;"},
        {"tab\there", "tab\there"},
        {"cr\rlf\ncrlf\r\n", "cr&#xD;lf&#xA;crlf&#xD;&#xA;"},
        {"bell\x07 esc\x1B unit\x1F", "bell&#xFFFD; esc&#xFFFD; unit&#xFFFD;"},
        {"del\x7F", "del\x7F"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf&#xE9;"},
        {"\xFF\x80", "&#xFF;&#x80;"},
        {"cut \xC3", "cut &#xC3;"},
        {"cut \xE2\x82", "cut &#xE2;&#x82;"},
        {"overlong \xC0\xAF", "overlong &#xC0;&#xAF;"},
        {"overlong \xE0\x80\xAF", "overlong &#xE0;&#x80;&#xAF;"},
        {"surrogate \xED\xA0\x80", "surrogate &#xED;&#xA0;&#x80;"},
        {"too high \xF4\x90\x80\x80", "too high &#xF4;&#x90;&#x80;&#x80;"},
        {"noncharacter \xEF\xBF\xBE\xEF\xBF\xBF", "noncharacter &#xFFFD;&#xFFFD;"},
        {"last \xF4\x8F\xBF\xBD", "last \xF4\x8F\xBF\xBD"},
    };
    for (const auto &c : cases) {
        const std::string expected = std::string("<EDI>\r\n<Line>\n<v>") + c.text + "</v>\r\n</Line>\n</EDI>\r\n";
        EXPECT_EQ(Render(10, {{{"v", true}}, {{c.value}}}), expected) << c.value;
    }
}

// A value much longer than the pieces it is escaped in keeps every sequence whole where a piece ends inside it.
TEST(XMLOutputAdapterValues, LongValuesAreEscapedWhole) {
    const std::string pattern = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80<\x07\xE9";
    const std::string escaped = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&lt;&#xFFFD;&#xE9;";
    std::string value;
    std::string text;
    for (int i = 0; i < 15000; ++i) {
        value += pattern;
        text += escaped;
    }
    const std::string expected = "<EDI>\r\n<Line>\n<v>" + text + "</v>\r\n</Line>\n</EDI>\r\n";
    EXPECT_TRUE(Render(10, {{{"v", true}}, {{value.c_str()}}}) == expected);
}

// A tag is the sanitized column name made into an XML name: a byte that is not part of valid UTF-8 is read as
// ISO-8859-1 (as in values and in the CSV's names), any further character that cannot stand in a name (":" too,
// for namespace-aware readers) becomes "_", and "_" goes in front of a first character that may not start a name.
TEST(XMLOutputAdapterNames, TagsAreValidNames) {
    const struct {
        const char *name;
        const char *tag;
    } cases[] = {
        {"Seg Id", "Seg_Id"},
        {"Qty, each", "Qty__each"},
        {"(/)", "___"},
        {"BEG-01.2", "BEG-01.2"},
        {"a&b#c:d", "a_b_c_d"},
        {"1ST", "_1ST"},
        {"-x", "_-x"},
        {".x", "_.x"},
        {"", "_"},
        {"&", "_"},
        {"Stra\u00DFe", "Stra\u00DFe"},
        {"a\u00D7b", "a_b"},
        {"\xE9t\xE9", "\u00E9t\u00E9"},
        {"a\xD7"
         "b\x80",
         "a_b_"},
        {"\u0301a", "_\u0301a"},
        {"a\u00B7b", "a\u00B7b"},
    };
    for (const auto &c : cases) {
        const std::string expected =
            std::string("<EDI>\r\n<Line>\n<") + c.tag + ">1</" + c.tag + ">\r\n</Line>\n</EDI>\r\n";
        EXPECT_EQ(Render(10, {{{c.name, true}}, {{"1"}}}), expected) << c.name;
    }
}

// Tags are worked out once per column, but a column index that comes back with another name gets its own tag.
TEST(XMLOutputAdapterNames, TagFollowsTheNameGiven) {
    ScratchDir dir;
    const std::string file = dir.File("out.xml");
    {
        nxedi::XMLOutputAdapter adapter(file.c_str());
        adapter.WriteValue(0, 0, "A", "1");
        adapter.WriteValue(0, 1, "A", "2");
        adapter.WriteValue(0, 2, "B", "3");
        adapter.WriteValue(-1, 3, "C", "4");
        adapter.Close();
    }
    EXPECT_EQ(outputtest::ReadFile(file), "<A>1</A>\r\n<A>2</A>\r\n<B>3</B>\r\n<C>4</C>\r\n");
}

} // namespace
