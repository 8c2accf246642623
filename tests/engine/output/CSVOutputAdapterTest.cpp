#include "OutputAdapterTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using outputtest::Render;
using outputtest::Table;

// Format 1 is horizontal with a line of names, format 2 horizontal without it, format 4 vertical (one line per
// column, name first). Every name and value is quoted, a null value is an empty unquoted field, and CR LF
// comes before each further line, never after the last one.
struct LayoutCase {
    const char *name;
    Table table;
    std::string format1;
    std::string format2;
    std::string format4;
};

TEST(CSVOutputAdapterLayouts, TableShapesAndNullValues) {
    const LayoutCase cases[] = {
        {"no rows", {{{"a", true}, {"b", true}}, {}}, R"("a","b")", "", "\"a\"\r\n\"b\""},
        {"rows but no included column", {{{"a", false}}, {{"1"}, {"2"}, {"3"}}}, "\r\n\r\n\r\n", "\r\n\r\n", ""},
        {"one row", {{{"a", true}}, {{"1"}}}, "\"a\"\r\n\"1\"", R"("1")", R"("a","1")"},
        {"null first, middle and last",
         {{{"a", true}, {"b", true}, {"c", true}}, {{nullptr, "b", "c"}, {"a", nullptr, "c"}, {"a", "b", nullptr}}},
         "\"a\",\"b\",\"c\"\r\n,\"b\",\"c\"\r\n\"a\",,\"c\"\r\n\"a\",\"b\",",
         ",\"b\",\"c\"\r\n\"a\",,\"c\"\r\n\"a\",\"b\",",
         "\"a\",,\"a\",\"a\"\r\n\"b\",\"b\",,\"b\"\r\n\"c\",\"c\",\"c\","},
        {"only nulls", {{{"a", true}, {"b", true}}, {{nullptr, nullptr}}}, "\"a\",\"b\"\r\n,", ",", "\"a\",\r\n\"b\","},
        {"empty value is quoted",
         {{{"a", true}}, {{""}, {"x"}}},
         "\"a\"\r\n\"\"\r\n\"x\"",
         "\"\"\r\n\"x\"",
         R"("a","","x")"},
        {"first included column is not column 0",
         {{{"skip", false}, {"a", true}, {"b", true}}, {{"0", "1", "2"}}},
         "\"a\",\"b\"\r\n\"1\",\"2\"",
         R"("1","2")",
         "\"a\",\"1\"\r\n\"b\",\"2\""},
    };
    for (const LayoutCase &c : cases) {
        EXPECT_EQ(Render(1, c.table), c.format1) << c.name;
        EXPECT_EQ(Render(2, c.table), c.format2) << c.name;
        EXPECT_EQ(Render(4, c.table), c.format4) << c.name;
    }
}

// Values go out byte for byte inside their quotes, except that each double quote is doubled (RFC 4180), so
// a CSV reader gives back the value; line breaks and commas need nothing more than the quotes.
TEST(CSVOutputAdapterValues, QuotesAreDoubledAndAllElseKept) {
    const struct {
        const char *value;
        const char *written;
    } cases[] = {
        {"5\"x", R"("5""x")"},
        {"\"", R"("""")"},
        {"\"\"", R"("""""")"},
        {"a\"\"b\"", R"("a""""b""")"},
        {"a,b", R"("a,b")"},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {"caf\xC3\xA9 \xFF\x80", "\"caf\xC3\xA9 \xFF\x80\""},
        {"  padded  ", R"("  padded  ")"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Render(2, {{{"v", true}}, {{c.value}}}), c.written) << c.value;
    }
}

// Values are copied in words and overlapping pieces of words: a quote is doubled wherever it stands, at any
// length.
TEST(CSVOutputAdapterValues, QuotesAtEveryLengthAndPlace) {
    Table table{{{"v", true}}, {}};
    std::vector<std::string> values;
    for (std::size_t length = 0; length <= 19; ++length) {
        values.push_back(std::string(length, 'x'));
        for (std::size_t at = 0; at < length; ++at) {
            std::string value(length, 'x');
            value[at] = '"';
            values.push_back(value);
        }
    }
    std::string expected = "\"v\"";
    for (const std::string &value : values) {
        table.cells.push_back({value.c_str()});
        std::string quoted;
        for (char ch : value)
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        expected += "\r\n\"" + quoted + "\"";
    }
    EXPECT_EQ(Render(1, table), expected);
}

// Column names are sanitized: blank / < > ' " = , ) ( each become "_", so a name never needs a doubled quote;
// valid UTF-8 is kept, and a byte that is not part of it becomes its ISO-8859-1 character, as in values.
TEST(CSVOutputAdapterNames, NamesAreSanitized) {
    const struct {
        const char *name;
        const char *written;
    } cases[] = {
        {"Seg Id", R"("Seg_Id")"},
        {"(/)", R"("___")"},
        {"a b/c<d>e'f\"g=h,i)j(k", R"("a_b_c_d_e_f_g_h_i_j_k")"},
        {"BEG-01.2:&#", R"("BEG-01.2:&#")"},
        {"Stra\u00DFe", "\"Stra\u00DFe\""},
        {"N\xE4me", "\"N\u00E4me\""},
        {"F\xF5\x80\x80\x80", "\"F\u00F5\u0080\u0080\u0080\""},
        {"", R"("")"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Render(1, {{{c.name, true}}, {}}), c.written) << c.name;
        EXPECT_EQ(Render(4, {{{c.name, true}}, {}}), c.written) << c.name;
    }
}

// Output far larger than the adapter's buffer, with quotes to double on both sides of each block boundary and
// a value larger than the buffer itself, comes out whole and in order.
TEST(CSVOutputAdapterValues, LargeOutputIsExact) {
    std::vector<std::string> values;
    for (int r = 0; r < 200000; ++r) {
        values.push_back(std::to_string(r) + (r % 7 == 0 ? "\"q\"" : "abc"));
    }
    values.push_back(std::string(3 << 20, 'z') + "\"");
    Table table{{{"v", true}}, {}};
    std::string expected = "\"v\"";
    for (const std::string &value : values) {
        table.cells.push_back({value.c_str()});
        std::string quoted;
        for (char ch : value) {
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        }
        expected += "\r\n\"" + quoted + "\"";
    }
    const std::string written = Render(1, table);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

} // namespace
