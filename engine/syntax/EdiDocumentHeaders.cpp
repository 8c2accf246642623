#include "engine/syntax/EdiDocument.h"

#include "common/Utf8.h"
#include "engine/syntax/ReaderMessages.h"
#include "engine/syntax/ReadingBytes.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

// The syntax and the delimiters: the X12 interchange header, the EDIFACT defaults and service string advice, and
// delimiters of several bytes, which are refused.
namespace nxedi {

using reading::IsLayoutByte;
using reading::StartsWith;
using reading::unaLength;
using reading::unaTagLength;

namespace {

// Where the headers must lie for the syntax to be recognised.
constexpr int headerSearchLimit = 100;
// X12: the interchange header has 16 elements; its separators must all lie this close to "ISA".
constexpr std::size_t isaElementCount = 16;
constexpr std::size_t isaSeparatorWindow = 200;

// EDIFACT default delimiters.
constexpr unsigned char edifactTerminator = '\'';
constexpr unsigned char edifactElementSeparator = '+';
constexpr unsigned char edifactComponentSeparator = ':';
constexpr unsigned char edifactRelease = '?';

//! How many bytes the character at `p` takes: the length of a well-formed UTF-8 sequence of several bytes there,
//! else 1.
std::size_t CharacterLength(const unsigned char *data, std::size_t length, std::size_t p) {
    char32_t codePoint = 0;
    return p < length ? std::max<std::size_t>(1, nxco::Utf8::Sequence(data + p, data + length, codePoint)) : 1;
}

//! Whether a segment starts at `p`, after any layout bytes: a tag of letters and digits, then `separator`.
bool SegmentFollows(const unsigned char *data, std::size_t length, std::size_t p, std::string_view separator) {
    while (p < length && IsLayoutByte(data[p]))
        ++p;
    const std::size_t tag = p;
    const auto tagByte = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    while (p < length && p - tag < 3 && tagByte(data[p]))
        ++p;
    return p > tag && separator.size() <= length - p && std::memcmp(data + p, separator.data(), separator.size()) == 0;
}

} // namespace

void EdiDocument::DetectSyntax(std::size_t firstStart, Delimiters &delimiters) {
    const int isa = bytes.Find("ISA", 3, 0, headerSearchLimit);
    if (isa >= 0) {
        standard = EdiStandard::X12;
        if (!ReadX12Header(static_cast<std::size_t>(isa), delimiters))
            throw ExceptionEdi(messages::noSeparators);
        return;
    }
    const int unb = bytes.Find("UNB", 3, 0, headerSearchLimit);
    if (unb < 0)
        throw ExceptionEdi(messages::noSeparators);
    standard = EdiStandard::Edifact;
    delimiters = {edifactTerminator, edifactElementSeparator, edifactComponentSeparator, edifactRelease};
    // A service string advice opening the interchange declares the delimiters of what follows.
    if (StartsWith(bytes, firstStart, "UNA", unaTagLength) && firstStart < static_cast<std::size_t>(unb))
        ReadServiceStringAdvice(firstStart, delimiters);
}

// The element separator is the byte right after "ISA". The header has 16 elements, so the byte after the
// 16th element separator is the component separator (the last element) and the byte after it the segment
// terminator. Counting separators instead of assuming a 106-byte header also reads headers whose fields
// are not padded, and senders whose identifiers contain the letters "GS".
bool EdiDocument::ReadX12Header(std::size_t isaStart, Delimiters &delimiters) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const std::size_t first = isaStart + 3;
    if (first >= length)
        return false;
    const char *data = bytes.Data();
    const auto *bytesAt = reinterpret_cast<const unsigned char *>(data);
    const char separator = data[first];
    // ISA01 is a code of digits: a byte that continues a character of several bytes is no start of it.
    if (const std::size_t size = CharacterLength(bytesAt, length, first); size > 1)
        throw ExceptionEdi(messages::MultiByteDelimiter("element separator", "interchange header", isaStart, first,
                                                        std::string_view(data + first, size)));
    const std::size_t windowEnd = std::min(length, first + isaSeparatorWindow);
    std::size_t found = 0;
    for (std::size_t q = first; q < windowEnd; ++q) {
        if (data[q] != separator)
            continue;
        if (++found == isaElementCount) {
            if (q + 2 >= length)
                return false;
            CheckX12Ending(isaStart, q, separator);
            delimiters.elementSeparator = static_cast<unsigned char>(separator);
            delimiters.subElementSeparator = static_cast<unsigned char>(data[q + 1]);
            delimiters.terminator = static_cast<unsigned char>(data[q + 2]);
            delimiters.release = 0; // X12 has no release character; a NUL byte stands in for it
            return true;
        }
    }
    return false;
}

// UNA then, in order: component separator, element separator, decimal mark, release character (a blank
// means none), a reserved position, segment terminator.
bool EdiDocument::ReadServiceStringAdvice(std::size_t unaStart, Delimiters &delimiters) const {
    if (unaStart + unaLength > static_cast<std::size_t>(bytes.GetLength()))
        return false;
    const unsigned char *advice = reinterpret_cast<const unsigned char *>(bytes.Data()) + unaStart + unaTagLength;
    CheckServiceStringAdvice(unaStart);
    delimiters.subElementSeparator = advice[0];
    delimiters.elementSeparator = advice[1];
    delimiters.release = advice[3] == ' ' ? -1 : advice[3];
    delimiters.terminator = advice[5];
    return true;
}

// The advice's six characters are followed by a segment, the interchange header. Where none follows them read as
// six bytes but one follows them read as characters, some of several bytes, the advice declares such a character.
void EdiDocument::CheckServiceStringAdvice(std::size_t unaStart) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    const std::size_t first = unaStart + unaTagLength;
    if (SegmentFollows(data, length, unaStart + unaLength, std::string_view(bytes.Data() + first + 1, 1)))
        return;
    static constexpr const char *roles[] = {"component separator", "element separator",  "decimal mark",
                                            "release character",   "reserved character", "segment terminator"};
    std::array<std::size_t, std::size(roles)> starts{};
    std::array<std::size_t, std::size(roles)> sizes{};
    std::size_t p = first;
    for (std::size_t k = 0; k < std::size(roles); ++k) {
        starts[k] = p;
        sizes[k] = CharacterLength(data, length, p);
        p += sizes[k];
    }
    if (p == unaStart + unaLength || p > length ||
        !SegmentFollows(data, length, p, std::string_view(bytes.Data() + starts[1], sizes[1])))
        return;
    const std::size_t k = static_cast<std::size_t>(
        std::find_if(sizes.begin(), sizes.end(), [](std::size_t size) { return size > 1; }) - sizes.begin());
    throw ExceptionEdi(messages::MultiByteDelimiter(roles[k], "service string advice", unaStart, starts[k],
                                                    std::string_view(bytes.Data() + starts[k], sizes[k])));
}

// The header's last element is the component separator and the byte after it the segment terminator, so that a
// segment follows. Where none follows them read as single bytes but one follows them read as characters of
// several bytes, the header declares such a character, which no byte-wise reading can split by.
void EdiDocument::CheckX12Ending(std::size_t isaStart, std::size_t lastSeparator, char separator) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    const std::string_view elementSeparator(&separator, 1);
    const std::size_t component = lastSeparator + 1;
    if (SegmentFollows(data, length, component + 2, elementSeparator))
        return;
    const std::size_t componentSize = CharacterLength(data, length, component);
    const std::size_t terminator = component + componentSize;
    const std::size_t terminatorSize = CharacterLength(data, length, terminator);
    if (componentSize + terminatorSize == 2 ||
        !SegmentFollows(data, length, terminator + terminatorSize, elementSeparator))
        return;
    const bool isComponent = componentSize > 1;
    const std::size_t at = isComponent ? component : terminator;
    throw ExceptionEdi(messages::MultiByteDelimiter(
        isComponent ? "component separator" : "segment terminator", "interchange header", isaStart, at,
        std::string_view(bytes.Data() + at, isComponent ? componentSize : terminatorSize)));
}

} // namespace nxedi
