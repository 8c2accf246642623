#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nxco {

//! The one rule by which bytes become text everywhere they are shown or written: a well-formed UTF-8 sequence
//! (Unicode table 3-7: the shortest form only, no surrogates D800-DFFF, nothing above U+10FFFF, so no lead byte
//! C0, C1 or F5-FF) is that character; every other byte (a lead byte whose sequence is cut short or broken, a
//! continuation byte without a lead, a byte of an over-long, surrogate, too high, 5- or 6-byte form) is the
//! ISO 8859-1 character of its value, and reading goes on at the next byte.
class Utf8 {
public:
    //! Length of the well-formed sequence at `p` (before `end`), with its code point in `codePoint`; 0 when
    //! the bytes there are not one.
    static std::size_t Sequence(const unsigned char *p, const unsigned char *end, char32_t &codePoint);
    //! Length of the longest start of `text` that is valid UTF-8 (plain ASCII is skipped a word at a time).
    static std::size_t ValidPrefix(std::string_view text);
    //! Whether `text` is valid UTF-8 throughout.
    static bool IsValid(std::string_view text) { return ValidPrefix(text) == text.size(); }
    //! Appends `text` read by the rule above to `out`, which is then valid UTF-8.
    static void Append(std::string_view text, std::string &out);
    //! `text` read by the rule above.
    static std::string From(std::string_view text);
    //! Makes `text` valid UTF-8 by the rule above in place; whether anything changed.
    static bool MakeValid(std::string &text);
};

} // namespace nxco
