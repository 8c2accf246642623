#include "engine/syntax/EdiTestSupport.h"

#include "engine/table/ValueDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using nxedi::ValueDecoder;
using nxedi::ValueDecoders;
using parvolin::test::IsaHeader;
using parvolin::test::ParseText;

namespace {

std::string Decode(const ValueDecoder &decoder, std::string_view raw) {
    std::string scratch;
    return std::string(decoder.Decode(raw, scratch));
}

// A released character is data: "?x" reads "x" and "??" reads "?", wherever in the value; a release character
// that ends the value has nothing to release and stays. Other release characters (from a service string advice)
// work alike, and without one nothing is removed.
TEST(ValueDecoder, RemovesReleaseCharacters) {
    const ValueDecoder edifact("UNOA", '?');
    const struct {
        std::string_view raw;
        std::string_view text;
    } cases[] = {
        {"?+10", "+10"},
        {"10?+2", "10+2"},
        {"10?+", "10+"},
        {"?:ab", ":ab"},
        {"a?:b", "a:b"},
        {"ab?:", "ab:"},
        {"?'ab", "'ab"},
        {"a?'b", "a'b"},
        {"ab?'", "ab'"},
        {"??ab", "?ab"},
        {"a??b", "a?b"},
        {"ab??", "ab?"},
        {"Dr?. med?.", "Dr. med."},
        {"a???+b", "a?+b"},
        {"ab?", "ab?"},
        {"plain", "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(edifact, c.raw), c.text) << c.raw;

    const ValueDecoder declared("UNOA", '#');
    EXPECT_EQ(Decode(declared, "A#*B?C"), "A*B?C");
    const ValueDecoder none("UNOA", '\0');
    EXPECT_EQ(Decode(none, "A?+B"), "A?+B");
}

// Every value becomes UTF-8: a named ISO 8859 set through iconv (an undefined position gives U+FFFD), UTF-8 as it
// is, and where no set is named, valid UTF-8 as it is and any other byte as ISO 8859-1. Release characters go
// first, so a released byte is decoded like any other.
TEST(ValueDecoder, DecodesTheCharacterSet) {
    const struct {
        const char *name;
        std::string_view identifier;
        std::string_view raw;
        std::string_view text;
    } cases[] = {
        {"UNOC", "UNOC",
         "M\xFCller Stra\xDF"
         "e",
         "M\u00fcller Stra\u00dfe"},
        {"UNOC released", "UNOC", "\xC4?+\xD6", "\u00c4+\u00d6"},
        {"UNOD", "UNOD",
         "\xA3\xF3"
         "d\xBC",
         "\u0141\u00f3d\u017a"},
        {"UNOE", "UNOE", "\xBC\xDE\xE1\xDA\xD2\xD0", "\u041c\u043e\u0441\u043a\u0432\u0430"},
        {"UNOF", "UNOF", "\xC1\xE8\xDE\xED\xE1", "\u0391\u03b8\u03ae\u03bd\u03b1"},
        {"UNOF undefined position", "UNOF",
         "a\xFF"
         "b",
         "a\ufffd"
         "b"},
        {"UNOK", "UNOK",
         "\xDE"
         "ebeke",
         "\u015eebeke"},
        {"UNOW", "UNOW", "M\u00fcller \u20ac", "M\u00fcller \u20ac"},
        {"UNOY", "UNOY", "\u65e5\u672c", "\u65e5\u672c"},
        {"UNOW invalid byte", "UNOW", "M\xFCller", "M\u00fcller"},
        {"UNOW above U+10FFFF", "UNOW", "\xF4\x90\x80\x80", "\u00f4\u0090\u0080\u0080"},
        {"UNOY 5-byte form", "UNOY", "\xF8\x88\x80\x80\x80", "\u00f8\u0088\u0080\u0080\u0080"},
        {"X12 F5 lead", "", "\xF5\x80\x80\x80", "\u00f5\u0080\u0080\u0080"},
        {"UNOA with UTF-8", "UNOA", "M\u00fcnchen", "M\u00fcnchen"},
        {"unknown identifier, ISO 8859-1", "ANSI",
         "Stra\xDF"
         "e",
         "Stra\u00dfe"},
        {"truncated sequence at the end", "", "ab\xC3", "ab\u00c3"},
        {"overlong form", "", "\xC0\xAF", "\u00c0\u00af"},
        {"mixed", "", "\u00e9\xE9", "\u00e9\u00e9"},
    };
    for (const auto &c : cases) {
        const ValueDecoder decoder(c.identifier, '?');
        EXPECT_EQ(Decode(decoder, c.raw), c.text) << c.name;
    }
    EXPECT_EQ(ValueDecoder::CharacterSetOf("UNOC"), "ISO-8859-1");
    EXPECT_EQ(ValueDecoder::CharacterSetOf("UNOB"), "");
}

// The decoder of a document takes the syntax identifier of its interchange header; X12 has no release character
// and reads like a file without a named set; a byte-order mark means UTF-8 whatever is declared. ASCII without
// release characters is plain and handed back as it is.
TEST(ValueDecoder, ChosenByTheDocument) {
    const auto unoc = ParseText("UNA:+.? 'UNB+UNOC:3+S+R'UNH+1+ORDERS'NAD+BY++M\xFCller'");
    const ValueDecoders latinDecoders(*unoc);
    const ValueDecoder &latin = latinDecoders.At(0);
    EXPECT_EQ(latin.CharacterSet(), "ISO-8859-1");
    EXPECT_EQ(Decode(latin, "M\xFCller?+Co"), "M\u00fcller+Co");

    const auto bom = ParseText("\xEF\xBB\xBFUNB+UNOC:3+S+R'UNH+1+ORDERS'NAD+BY++M\u00fcller'");
    EXPECT_EQ(ValueDecoders(*bom).At(0).CharacterSet(), "UTF-8");

    const auto x12 = ParseText(IsaHeader() + "GS*PO*A*B~ST*850*1~N1*ST*Caf\xE9 ?+~");
    const ValueDecoders fromX12(*x12);
    EXPECT_EQ(Decode(fromX12.At(0), "Caf\xE9 ?+"), "Caf\u00e9 ?+");
    EXPECT_FALSE(fromX12.At(0).IsPlain("Caf\xE9"));

    const auto ascii = ParseText("UNA:+.? 'UNB+UNOC:3+S+R'UNH+1+ORDERS'NAD+BY++Miller'");
    const ValueDecoders plainDecoders(*ascii);
    const ValueDecoder &plain = plainDecoders.At(0);
    EXPECT_TRUE(plain.IsPlain("Miller"));
    std::string scratch;
    const std::string_view raw = "Miller";
    EXPECT_EQ(plain.Decode(raw, scratch).data(), raw.data());
}

// Each interchange of a file is read with its own release character and the character set its own header names,
// however the file was split, and a copy reads alike: a later interchange's service string advice changes the
// release character from its first byte on, its header the character set; interchanges that read alike share
// their decoder. In X12 every interchange reads the same way.
TEST(ValueDecoder, EachInterchangeByItsOwnRules) {
    const std::string first = "UNB+UNOC:3+S+R'UNH+1+ORDERS'FTX+AAA+++caf\xE9 A?+B'UNT+3+1'UNZ+1+1'";
    const std::string second = "\r\nUNA:+.! 'UNB+UNOY:3+S+R'UNH+2+ORDERS'FTX+AAA+++caf\u00e9 C!+D?E'UNT+3+2'UNZ+1+2'";
    const std::string third = "UNB+UNOY:3+S+R'UNH+3+ORDERS'FTX+AAA+++x'UNT+3+3'UNZ+1+3'";
    const std::string text = first + second + third;
    const std::size_t secondAt = first.size() + 2;
    const std::size_t thirdAt = text.size() - third.size();
    auto document = ParseText(text);
    const auto check = [&](const ValueDecoders &decoders, const std::string &how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(decoders.Count(), 2u);
        EXPECT_EQ(decoders.At(0).CharacterSet(), "ISO-8859-1");
        EXPECT_EQ(Decode(decoders.At(secondAt - 1), "caf\xE9 A?+B"), "caf\u00e9 A+B");
        // The advice opens the interchange of the header after it.
        EXPECT_EQ(&decoders.At(secondAt), &decoders.At(secondAt + 9));
        EXPECT_EQ(decoders.At(secondAt + 9).CharacterSet(), "UTF-8");
        EXPECT_EQ(Decode(decoders.At(secondAt + 9), "caf\u00e9 C!+D?E"), "caf\u00e9 C+D?E");
        // The third interchange keeps the advice's delimiters and so its release character.
        EXPECT_EQ(&decoders.At(thirdAt), &decoders.At(secondAt + 9));
        EXPECT_EQ(Decode(decoders.At(thirdAt), "a!+b"), "a+b");
    };
    check(ValueDecoders(*document), "one part");
    for (std::size_t cut = 1; cut < text.size(); cut += 5) {
        document->Parse(std::vector<std::size_t>{cut, cut + 40});
        const ValueDecoders decoders(*document);
        check(decoders, "parts from " + std::to_string(cut));
        check(ValueDecoders(decoders), "a copy");
    }

    // An advice whose interchange has no header that this reader finds (here a tag that is no UNB) opens an
    // interchange that names no character set: it does not read in the set of the interchange before it.
    const std::string latin = "UNB+UNOC:3+S+R'UNH+1+ORDERS'UNT+2+1'UNZ+1+1'";
    const auto headless = ParseText(latin + "UNA:+.? 'XUNB+UNOC:3'FTX+AAA+++caf\xC3\xA9'");
    EXPECT_EQ(Decode(ValueDecoders(*headless).At(latin.size()), "caf\xC3\xA9"), "caf\u00e9");

    // Interchanges that read alike share their decoder.
    const std::string unoc = "UNB+UNOC:3+S+R'UNH+1+ORDERS'UNT+2+1'UNZ+1+1'";
    const std::string unoy = "UNB+UNOY:3+S+R'UNH+1+ORDERS'UNT+2+1'UNZ+1+1'";
    const auto alternating = ParseText(unoc + unoy + "UNB+UNOC:3+S+R'UNH+1+ORDERS'FTX+AAA+++caf\xE9'UNT+3+1'UNZ+1+1'");
    const ValueDecoders shared(*alternating);
    EXPECT_EQ(shared.Count(), 3u);
    EXPECT_EQ(&shared.At(0), &shared.At(2 * unoc.size()));
    EXPECT_EQ(shared.At(unoc.size()).CharacterSet(), "UTF-8");
    EXPECT_EQ(Decode(ValueDecoders(shared).At(2 * unoc.size()), "caf\xE9"), "caf\u00e9");

    const auto x12 = ParseText(IsaHeader() + "GS*PO*A*B~ST*850*1~SE*2*1~GE*1*1~IEA*1*1~\n" +
                               IsaHeader("OTHER", '^', '>', '\'') + "GS^PO^A^B'ST^850^2'N1^ST^caf\xE9'");
    const ValueDecoders x12Decoders(*x12);
    EXPECT_EQ(x12Decoders.Count(), 1u);
    EXPECT_EQ(Decode(x12Decoders.At(500), "caf\xE9?+"), "caf\u00e9?+");
}

// A copy decodes as its original, with a converter of its own that outlives the original's; a copy of a decoder
// that found the document plain finds values plain too.
TEST(ValueDecoder, CopyDecodesAlike) {
    const auto unod = ParseText("UNA:+.? 'UNB+UNOD:3+S+R'UNH+1+ORDERS'NAD+BY++\xB1'");
    auto original = std::make_unique<ValueDecoders>(*unod);
    const ValueDecoders copy(*original);
    original.reset();
    EXPECT_EQ(copy.At(0).CharacterSet(), "ISO-8859-2");
    EXPECT_EQ(Decode(copy.At(0), "\xB1?+Co"), "\u0105+Co");

    const auto ascii = ParseText("UNA:+.? 'UNB+UNOD:3+S+R'UNH+1+ORDERS'NAD+BY++Miller'");
    const ValueDecoders plain(*ascii);
    EXPECT_TRUE(ValueDecoders(plain).At(0).IsPlain("M\xFCller?+"));
}

// A value needs work wherever its one release character or byte above 0x7F stands, at any length: the test
// reads words and overlapping pieces of them.
TEST(ValueDecoder, PlainAtEveryLengthAndPlace) {
    const ValueDecoder decoder("UNOC", '?');
    for (std::size_t length = 0; length <= 19; ++length) {
        const std::string plain(length, 'A');
        EXPECT_TRUE(decoder.IsPlain(plain)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (char special : {'?', '\xE9', '\x80', '\xFF'}) {
                std::string value = plain;
                value[at] = special;
                EXPECT_FALSE(decoder.IsPlain(value)) << length << " " << at << " " << int(special);
            }
        }
    }
    // Bytes next to the release character's value, and the bytes after the value, do not count.
    EXPECT_TRUE(decoder.IsPlain(">@>@>@>@>@"));
    const std::string_view text = "AB?C";
    EXPECT_TRUE(decoder.IsPlain(text.substr(0, 2)));
    EXPECT_TRUE(ValueDecoder("UNOC", '\0').IsPlain("A?B"));
}

} // namespace
