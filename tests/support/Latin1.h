#pragma once
// The tests' own reading of bytes as ISO 8859-1, written apart from the program's UTF-8 rule so that it can
// check that rule.

#include <string>
#include <string_view>

namespace parvolin::test {

//! Every byte of `bytes` as its ISO 8859-1 character, in UTF-8.
inline std::string Latin1(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

} // namespace parvolin::test
