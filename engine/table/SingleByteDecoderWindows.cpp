#include "engine/table/SingleByteDecoder.h"

#include <array>
#include <string_view>

#include <windows.h>

namespace nxedi {

namespace {

//! The part number of an ISO 8859 set named as iconv names it ("ISO-8859-5" is 5), or 0.
unsigned PartOf(const std::string &characterSet) {
    constexpr std::string_view prefix = "ISO-8859-";
    if (!characterSet.starts_with(prefix))
        return 0;
    const std::string_view part = std::string_view(characterSet).substr(prefix.size());
    if (part.empty() || part.size() > 2)
        return 0;
    unsigned number = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number >= 1 && number <= 15 ? number : 0;
}

//! Positions where the published sets differ from the Windows code pages of the same number, which follow older
//! editions: ISO 8859-7:2003 added the euro, drachma and ypogegrammeni signs and maps its quotation marks to the
//! general ones; ISO 8859-8 has the macron at 0xAF and the direction marks at 0xFD and 0xFE.
struct Revision {
    unsigned part;
    unsigned char byte;
    char16_t character;
};
constexpr Revision revisions[] = {
    {7, 0xA1, u'\u2018'}, {7, 0xA2, u'\u2019'}, {7, 0xA4, u'\u20AC'}, {7, 0xA5, u'\u20AF'},
    {7, 0xAA, u'\u037A'}, {8, 0xAF, u'\u00AF'}, {8, 0xFD, u'\u200E'}, {8, 0xFE, u'\u200F'},
};

void AppendUtf8(unsigned c, std::string &out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

//! The UTF-8 text of every byte from 0x80 on, taken once from the system's code page.
struct SingleByteDecoder::State {
    std::array<std::string, 128> upper;
};

// A byte the code page does not define gives no character, or one of the private-use area standing in for it:
// either is U+FFFD, as the sets' own tables leave the position empty.
SingleByteDecoder::SingleByteDecoder(const std::string &characterSet) {
    const unsigned part = PartOf(characterSet);
    const UINT codePage = part == 0 ? 0 : 28590 + part;
    CPINFO info{};
    if (codePage == 0 || !IsValidCodePage(codePage) || !GetCPInfo(codePage, &info))
        return;
    auto table = std::make_unique<State>();
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const char in = static_cast<char>(byte);
        wchar_t wide[2] = {};
        const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
        std::string &text = table->upper[byte - 0x80];
        const bool privateUse = count == 1 && wide[0] >= 0xE000 && wide[0] <= 0xF8FF;
        if (count != 1 || privateUse)
            text = replacementCharacter;
        else
            AppendUtf8(static_cast<unsigned>(wide[0]), text);
    }
    for (const Revision &revision : revisions) {
        if (revision.part == part) {
            std::string &text = table->upper[revision.byte - 0x80];
            text.clear();
            AppendUtf8(revision.character, text);
        }
    }
    state = std::move(table);
}

SingleByteDecoder::~SingleByteDecoder() = default;

void SingleByteDecoder::Append(std::string_view text, std::string &out) const {
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out.push_back(c);
        else
            out.append(state->upper[byte - 0x80]);
    }
}

} // namespace nxedi
