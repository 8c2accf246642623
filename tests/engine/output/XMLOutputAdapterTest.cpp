#include "OutputAdapterTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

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

// Runs a shell command and gives its exit status and standard output and error.
std::pair<int, std::string> RunCommand(const std::string &command) {
    std::string output;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char chunk[4096];
    std::size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, read);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// What a conforming parser (libxml2's xmllint) reads for an XPath string expression on `file`.
std::string XPathString(const std::string &file, const std::string &expression) {
    auto [status, output] = RunCommand("xmllint --xpath '" + expression + "' '" + file + "'");
    EXPECT_EQ(status, 0) << expression << ": " << output;
    // xmllint ends the printed string with a line end of its own.
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

// Whatever the table holds, the file parses, and a parser gives back each value (ASCII and UTF-8 exactly;
// other bytes as their ISO-8859-1 characters, XML-forbidden controls as U+FFFD) under the documented tag.
TEST(XMLOutputAdapterParsing, ParserReadsBackTheValues) {
    ASSERT_EQ(RunCommand("xmllint --version").first, 0) << "xmllint (Debian package libxml2-utils) is needed";
    const struct {
        const char *columnName;
        const char *value;
        const char *tag;
        const char *parsed;
    } cases[] = {
        {"Seg Id", "ABC", "Seg_Id", "ABC"},
        {"Qty, each", "5\"x", "Qty__each", "5\"x"},
        {"1ST", "a/b <c> & 'd' \"e\" ;&amp;", "_1ST", "a/b <c> & 'd' \"e\" ;&amp;"},
        {"ns:name", "CR\rLF\nCRLF\r\nTAB\t", "ns_name", "CR\rLF\nCRLF\r\nTAB\t"},
        {"Stra\u00DFe", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Stra\u00DFe",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xE9l\xE9ment", "caf\xE9 \xFF", "\u00E9l\u00E9ment", "caf\xC3\xA9 \xC3\xBF"},
        {"&#;", "bell\x07 \xEF\xBF\xBF", "___", "bell\xEF\xBF\xBD \xEF\xBF\xBD"},
        {"-.-", "\xED\xA0\x80", "_-.-", "\xC3\xAD\xC2\xA0\xC2\x80"},
    };
    Table table;
    table.cells.emplace_back();
    for (const auto &c : cases) {
        table.columns.push_back({c.columnName, true});
        table.cells[0].push_back(c.value);
    }
    ScratchDir dir;
    const std::string file = dir.File("out.xml");
    outputtest::WriteTable(*outputtest::MakeAdapter(10, file), table);

    const auto [status, diagnostics] = RunCommand("xmllint --noout '" + file + "'");
    ASSERT_EQ(status, 0) << diagnostics;
    EXPECT_EQ(diagnostics, "");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string element = "/EDI/Line[1]/*[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(XPathString(file, "name(" + element + ")"), cases[i].tag) << cases[i].columnName;
        EXPECT_EQ(XPathString(file, "string(" + element + ")"), cases[i].parsed) << cases[i].columnName;
    }
}

// The worked example and a table of nulls and empty rows parse as well.
TEST(XMLOutputAdapterParsing, LayoutsParse) {
    const Table tables[] = {
        outputtest::WorkedExample(),
        {{{"a", true}}, {}},
        {{{"a", false}}, {{"1"}, {"2"}}},
        {{{"a", true}, {"b", true}}, {{nullptr, ""}, {nullptr, nullptr}}},
    };
    ScratchDir dir;
    const std::string file = dir.File("out.xml");
    for (const Table &table : tables) {
        outputtest::WriteTable(*outputtest::MakeAdapter(10, file), table);
        const auto [status, diagnostics] = RunCommand("xmllint --noout '" + file + "'");
        EXPECT_EQ(status, 0) << diagnostics;
        EXPECT_EQ(diagnostics, "");
    }
}

} // namespace
