#include "engine/table/ValueDecoder.h"

#include "common/Utf8.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/SingleByteDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace nxedi {

namespace {

//! EDIFACT syntax identifiers and the character sets they name; the rest of the identifiers name ASCII (UNOA,
//! UNOB) or nothing this reader decodes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> namedSets{{
    {"UNOC", "ISO-8859-1"},
    {"UNOD", "ISO-8859-2"},
    {"UNOE", "ISO-8859-5"},
    {"UNOF", "ISO-8859-7"},
    {"UNOG", "ISO-8859-3"},
    {"UNOH", "ISO-8859-4"},
    {"UNOI", "ISO-8859-6"},
    {"UNOJ", "ISO-8859-8"},
    {"UNOK", "ISO-8859-9"},
    {"UNOW", "UTF-8"},
    {"UNOY", "UTF-8"},
}};

constexpr std::string_view utf8 = "UTF-8";
//! The syntax identifier of the document's first EDIFACT interchange header, or empty.
std::string SyntaxIdentifier(const EdiDocument &document) {
    if (document.GetStandard() != EdiStandard::Edifact)
        return {};
    // A UTF-8 byte-order mark says more about the bytes than any identifier: the writer saved UTF-8.
    const ByteBuffer &bytes = document.Bytes();
    if (bytes.GetLength() >= 3 && std::memcmp(bytes.Data(), "\xEF\xBB\xBF", 3) == 0)
        return {};
    SegmentCursor cursor = document.GetCursor();
    while (cursor.Next()) {
        const std::string tag = cursor.GetTag();
        if (tag == "UNH")
            break;
        if (tag != "UNB" || cursor.GetElementCount() < 1)
            continue;
        std::string identifier = cursor.GetSubElementCount(0) > 0 ? cursor.GetSubElement(0, 0) : cursor.GetElement(0);
        while (!identifier.empty() && identifier.back() == ' ')
            identifier.pop_back();
        return identifier;
    }
    return {};
}

//! Whether any of the bytes has its top bit set; eight bytes at a time, since it reads the whole file.
bool HasByteOutsideAscii(const char *data, std::size_t length) {
    constexpr std::uint64_t topBits = 0x8080808080808080u;
    constexpr std::size_t block = 4096;
    std::size_t i = 0;
    while (i + 8 <= length) {
        std::uint64_t seen = 0;
        const std::size_t end = std::min(length - length % 8, i + block);
        for (; i < end; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, sizeof word);
            seen |= word;
        }
        if (seen & topBits)
            return true;
    }
    for (; i < length; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

ValueDecoder::ValueDecoder(const EdiDocument &document) {
    const bool edifact = document.GetStandard() == EdiStandard::Edifact;
    // X12 has no release character (the reader stands a NUL byte in for it); in EDIFACT a NUL one means none.
    const char releaseCharacter = edifact ? document.GetReleaseCharacter() : '\0';
    Open(SyntaxIdentifier(document), releaseCharacter);
    // Most interchanges hold neither a release character nor a byte outside ASCII: then no value needs a look.
    // A service string advice names the release character itself, so the look for it starts after the advice.
    const ByteBuffer &bytes = document.Bytes();
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    std::size_t from = 0;
    SegmentCursor first = document.GetCursor();
    if (first.Next() && first.GetTag() == "UNA")
        from = std::min(length, static_cast<std::size_t>(document.GetToken(first.GetIndex()).end) + 1);
    active = (release >= 0 && from < length && std::memchr(bytes.Data() + from, release, length - from) != nullptr) ||
             HasByteOutsideAscii(bytes.Data(), length);
}

ValueDecoder::ValueDecoder(std::string_view syntaxIdentifier, char release) {
    Open(syntaxIdentifier, release);
}

ValueDecoder::ValueDecoder(const ValueDecoder &other)
    : active(other.active), release(other.release), releaseBytes(other.releaseBytes), characterSet(other.characterSet) {
    // The set is one `other` opened, so it opens again.
    if (other.converter != nullptr) {
        converter = std::make_unique<SingleByteDecoder>(characterSet);
        if (!converter->IsOpen())
            converter.reset();
    }
}

ValueDecoder::~ValueDecoder() = default;

std::string ValueDecoder::CharacterSetOf(std::string_view syntaxIdentifier) {
    for (const auto &[identifier, set] : namedSets) {
        if (identifier == syntaxIdentifier)
            return std::string(set);
    }
    return {};
}

void ValueDecoder::Open(std::string_view syntaxIdentifier, char releaseCharacter) {
    release = releaseCharacter == '\0' ? -1 : static_cast<unsigned char>(releaseCharacter);
    if (release >= 0) {
        releaseBytes = 0x0101010101010101ull * static_cast<std::uint64_t>(release);
    }

    characterSet = CharacterSetOf(syntaxIdentifier);
    if (characterSet.empty() || characterSet == utf8) {
        characterSet = utf8;
        return;
    }
    // UTF-8 is checked by the shared rule (Utf8), never by iconv, which takes forms beyond U+10FFFF for UTF-8.
    auto opened = std::make_unique<SingleByteDecoder>(characterSet);
    if (!opened->IsOpen()) {
        // A system without that converter still gives readable output for the Latin sets.
        characterSet = utf8;
        return;
    }
    converter = std::move(opened);
}

std::string_view ValueDecoder::DecodeWork(std::string_view raw, std::string &scratch) const {
    scratch.clear();
    if (release < 0) {
        AppendDecoded(raw, scratch);
        return scratch;
    }
    // Release characters go first; what they release is data, whatever byte it is.
    std::string released;
    released.reserve(raw.size());
    const char releaseByte = static_cast<char>(release);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == releaseByte && i + 1 < raw.size())
            ++i;
        released.push_back(raw[i]);
    }
    AppendDecoded(released, scratch);
    return scratch;
}

void ValueDecoder::AppendDecoded(std::string_view text, std::string &out) const {
    if (converter == nullptr) {
        nxco::Utf8::Append(text, out);
        return;
    }
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        out.append(text);
        return;
    }
    converter->Append(text, out);
}

} // namespace nxedi
