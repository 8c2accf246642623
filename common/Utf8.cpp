/*
 * Splits bytes into well-formed UTF-8 and stray bytes, and rewrites each stray byte as a two-byte
 * character. Sequence judges one character, ValidPrefix moves on through the text until the first
 * failure, and Append alternates between copying such a prefix and converting the single byte
 * after it. From and MakeValid build on these for a whole string.
 */
#include "common/Utf8.h"

#include <cstdint>
#include <cstring>

namespace nxco {

// Needs p < end, as the lead byte is read unchecked. When the result is 0, codePoint may be unset
// or hold a partial value.
std::size_t Utf8::Sequence(const unsigned char *p, const unsigned char *end, char32_t &codePoint) {
    const unsigned char lead = p[0];
    std::size_t length;
    // The range of the second byte; every later byte is 80-BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // E0 80-9F would be over-long
        high = lead == 0xED ? 0x9F : 0xBF; // ED A0-BF would be a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;  // F0 80-8F would be over-long
        high = lead == 0xF4 ? 0x8F : 0xBF; // F4 90 and above lie beyond U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = p[i];
        if (next < low || next > high)
            return 0;
        low = 0x80;
        high = 0xBF;
        // Each byte adds six bits: E2 82 AC gives 2, then 82, then 20AC (hexadecimal).
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

std::size_t Utf8::ValidPrefix(std::string_view text) {
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = begin + text.size();
    const unsigned char *p = begin;
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // No byte has its top bit set, so all eight are ASCII, whatever the machine's byte
            // order.
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t codePoint;
        const std::size_t length = Sequence(p, end, codePoint);
        if (length == 0)
            break;
        p += length;
    }
    return static_cast<std::size_t>(p - begin);
}

void Utf8::Append(std::string_view text, std::string &out) {
    while (!text.empty()) {
        const std::size_t valid = ValidPrefix(text);
        out.append(text.data(), valid);
        if (valid == text.size())
            return;
        // The byte as the ISO 8859-1 character of its value, which is 80-FF: two bytes in UTF-8.
        const auto byte = static_cast<unsigned char>(text[valid]);
        // E9 becomes C3 A9: the top two bits go into the first byte, the low six into the second.
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        text.remove_prefix(valid + 1);
    }
}

std::string Utf8::From(std::string_view text) {
    std::string out;
    const std::size_t valid = ValidPrefix(text);
    if (valid == text.size()) {
        out.assign(text);
        return out;
    }
    // Each byte after the valid start grows to two at most, so this bound spares Append a
    // reallocation.
    out.reserve(text.size() + (text.size() - valid) + 1);
    Append(text, out);
    return out;
}

bool Utf8::MakeValid(std::string &text) {
    if (IsValid(text))
        return false;
    // From builds a separate string, so text is not overwritten while it is still being read.
    text = From(text);
    return true;
}

} // namespace nxco
