#include "common/Utf8.h"
#include "support/Latin1.h"

#include <gtest/gtest.h>

#include <string>

using nxco::Utf8;

namespace {

using parvolin::test::Latin1;

} // namespace

// Well-formed UTF-8 (Unicode table 3-7), up to the edges of each range, stays as it is.
TEST(Utf8, WellFormedSequencesStay) {
    for (std::string_view text :
         {"", "plain ASCII, longer than a word", "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF",
          "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
          "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 and more ASCII after"}) {
        EXPECT_TRUE(Utf8::IsValid(text)) << text;
        EXPECT_EQ(Utf8::From(text), text);
    }
    char32_t codePoint = 0;
    const auto *last = reinterpret_cast<const unsigned char *>("\xF4\x8F\xBF\xBF");
    EXPECT_EQ(Utf8::Sequence(last, last + 4, codePoint), 4u);
    EXPECT_EQ(codePoint, U'\U0010FFFF');
}

// Every other byte is its ISO 8859-1 character, and reading goes on at the next byte: a valid sequence after a
// broken one is kept, a continuation byte that follows a bad lead is read on its own.
TEST(Utf8, OtherBytesReadAsIso8859_1) {
    const struct {
        const char *name;
        std::string_view bytes;
    } cases[] = {
        {"over-long 2-byte", "\xC0\xAF"},
        {"over-long 2-byte C1", "\xC1\xBF"},
        {"over-long 3-byte", "\xE0\x80\xAF"},
        {"over-long 4-byte", "\xF0\x80\x80\xAF"},
        {"surrogate high", "\xED\xA0\x80"},
        {"surrogate low", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5 lead", "\xF5\x80\x80\x80"},
        {"F7 lead", "\xF7\xBF\xBF\xBF"},
        {"5-byte form", "\xF8\x88\x80\x80\x80"},
        {"6-byte form", "\xFC\x84\x80\x80\x80\x80"},
        {"FE and FF", "\xFE\xFF"},
        {"truncated 2-byte", "\xC3"},
        {"truncated 3-byte", "\xE2\x82"},
        {"truncated 4-byte", "\xF0\x9F\x98"},
        {"lone continuation", "\x80"},
        {"continuation after ASCII", "abcdefgh\xBF"},
    };
    for (const auto &c : cases) {
        for (const std::string &bytes : {std::string(c.bytes), "a" + std::string(c.bytes) + "z"}) {
            EXPECT_FALSE(Utf8::IsValid(bytes)) << c.name;
            const std::string text = Utf8::From(bytes);
            EXPECT_EQ(text, Latin1(bytes)) << c.name;
            EXPECT_TRUE(Utf8::IsValid(text)) << c.name;
        }
    }
    EXPECT_EQ(Utf8::From("\xC3\xA9\xE9\xE2\x82\xAC\xE2\x82 \xF0\x9F\x98\x80"),
              "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xC3\xA2\xC2\x82 \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8::ValidPrefix("abc\xC3\xA9\xF5xyz"), 5u);

    std::string inPlace = "ok";
    EXPECT_FALSE(Utf8::MakeValid(inPlace));
    inPlace = "M\xFCller";
    EXPECT_TRUE(Utf8::MakeValid(inPlace));
    EXPECT_EQ(inPlace, "M\xC3\xBCller");
}
