#include "engine/table/SingleByteDecoder.h"

#include <array>
#include <string_view>

#include <windows.h>

namespace nxedi {

namespace {

//! The Windows code page of an ISO 8859 set named as iconv names it ("ISO-8859-5" is 28595), or 0.
UINT CodePageOf(const std::string &characterSet) {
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
    return number >= 1 && number <= 15 ? 28590 + number : 0;
}

void AppendUtf8(wchar_t character, std::string &out) {
    const unsigned c = static_cast<unsigned>(character);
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
    const UINT codePage = CodePageOf(characterSet);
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
            AppendUtf8(wide[0], text);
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
