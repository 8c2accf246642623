#include "OutputAdapterTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The XML output read back by libxml2's xmllint, a program of this system.
namespace {

using outputtest::Render;
using outputtest::ScratchDir;
using outputtest::Table;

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
