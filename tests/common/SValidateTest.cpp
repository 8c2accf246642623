#include "common/SValidate.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using nxco::SValidate;

// Numbers are read from settings and map data by the C library's leading-number rules: white space and a sign
// may precede the digits, anything after them is ignored, and text without a number reads as 0.
TEST(SValidateNumbers, TextToInt) {
    struct Case {
        const char *text;
        int value;
    };
    const Case cases[] = {
        {"12abc", 12},
        {" -7", -7},
        {"abc", 0},
        {"", 0},
        {"+5", 5},
        {"\t42\n", 42},
        {"- 3", 0},
        {"0x1A", 0},
        {"007", 7},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"99999999999999999999999", INT_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SValidate::TextToInt(c.text), c.value);
    }
}

TEST(SValidateNumbers, TextToDouble) {
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {{"3.5x", 3.5}, {" -2e3", -2000.0}, {"", 0.0}, {"abc", 0.0}, {".25", 0.25}, {"7", 7.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(SValidate::TextToDouble(c.text), c.value);
    }
}

TEST(SValidateNumbers, ToText) {
    EXPECT_EQ(SValidate::IntToText(-42), "-42");
    EXPECT_EQ(SValidate::IntToText(INT_MIN), "-2147483648");
    EXPECT_EQ(SValidate::BoolToText(true), "true");
    EXPECT_EQ(SValidate::BoolToText(false), "false");
    EXPECT_EQ(SValidate::DoubleToText(2.0), "2");
    EXPECT_EQ(SValidate::DoubleToText(1.0 / 3.0), "0.333333");
    EXPECT_EQ(SValidate::DoubleToText(1234567.0), "1.23457e+06");
    EXPECT_EQ(SValidate::DoubleToText(-0.5), "-0.5");
}

// Only the exact lower-case word counts as true.
TEST(SValidateNumbers, TextToBool) {
    EXPECT_TRUE(SValidate::TextToBool("true"));
    for (const char *text : {"True", "TRUE", "1", "", "true ", "yes"})
        EXPECT_FALSE(SValidate::TextToBool(text)) << text;
}

TEST(SValidateEdits, Find) {
    EXPECT_EQ(SValidate::Find("ISA*00*", "*"), 3);
    EXPECT_EQ(SValidate::Find("ISA*00*", "00*"), 4);
    EXPECT_EQ(SValidate::Find("ISA", "X"), -1);
    EXPECT_EQ(SValidate::Find("", "X"), -1);
}

// Splitting at the first separator keeps one side and reports whether the separator was there; without it the
// text stays as it was. A separator of several characters is removed whole.
TEST(SValidateEdits, AfterAndBeforeFirst) {
    struct Case {
        const char *text;
        const char *separator;
        bool found;
        const char *after;
        const char *before;
    };
    const Case cases[] = {
        {"key=value", "=", true, "value", "key"},
        {"a=b=c", "=", true, "b=c", "a"},
        {"=x", "=", true, "x", ""},
        {"x=", "=", true, "", "x"},
        {"key=value", ":", false, "key=value", "key=value"},
        {"", "=", false, "", ""},
        {"key=>value", "=>", true, "value", "key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
        std::string after = c.text;
        std::string before = c.text;
        EXPECT_EQ(SValidate::AfterFirst(after, c.separator), c.found);
        EXPECT_EQ(SValidate::BeforeFirst(before, c.separator), c.found);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(before, c.before);
    }
}

// Trimming removes the character at the ends only; a text made only of it is kept as it is, which is how element
// values of blanks survive.
TEST(SValidateEdits, Trim) {
    struct Case {
        const char *text;
        char ch;
        const char *left, *right, *both;
    };
    const Case cases[] = {
        {" a ", ' ', "a ", " a", "a"},       {"  a b  ", ' ', "a b  ", "  a b", "a b"},
        {"   ", ' ', "   ", "   ", "   "},   {"", ' ', "", "", ""},
        {"00120", '0', "120", "0012", "12"}, {"\ta\t", ' ', "\ta\t", "\ta\t", "\ta\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        std::string left = c.text, right = c.text, both = c.text;
        SValidate::TrimLeft(left, c.ch);
        SValidate::TrimRight(right, c.ch);
        SValidate::Trim(both, c.ch);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(both, c.both);
    }
}

// Every occurrence is replaced once, left to right, and inserted text is never searched again, also when the
// searched text is longer than one character.
TEST(SValidateEdits, ReplaceAll) {
    struct Case {
        const char *text, *from, *to, *result;
    };
    const Case cases[] = {
        {"a,b,,c", ",", "", "abc"}, {"x y z", " ", "_", "x_y_z"}, {"<a&b>", "<", "", "a&b>"},
        {"a/b", "/", "//", "a//b"}, {"ab", "a", "aa", "aab"},     {"%%", "%", "", ""},
        {"none", "x", "_", "none"}, {"", ",", "_", ""},           {"abab", "ab", "", ""},
        {"abb", "ab", "a", "ab"},   {"aaaa", "aa", "a", "aa"},    {"xaby", "ab", "abab", "xababy"},
        {"text", "", "_", "text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
        std::string text = c.text;
        SValidate::ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.result);
    }
}
