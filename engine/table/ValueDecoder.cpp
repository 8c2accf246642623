#include "engine/table/ValueDecoder.h"

#include "common/Utf8.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/table/SingleByteDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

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
//! The syntax identifier of the EDIFACT interchange header that starts at byte `header`: its first component,
//! without line breaks and trailing blanks.
std::string SyntaxIdentifier(const EdiDocument &document, std::size_t header) {
    // "UNB" and the element separator come first.
    std::string identifier(document.ValueAt(static_cast<std::uint32_t>(header + 4)));
    std::erase_if(identifier, [](char c) { return c == '\r' || c == '\n'; });
    while (!identifier.empty() && identifier.back() == ' ')
        identifier.pop_back();
    return identifier;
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

ValueDecoders::ValueDecoders(const EdiDocument &document) {
    const bool edifact = document.GetStandard() == EdiStandard::Edifact;
    const ByteBuffer &bytes = document.Bytes();
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    // A UTF-8 byte-order mark says more about the bytes than any identifier: the writer saved UTF-8.
    const bool byteOrderMark = length >= 3 && std::memcmp(bytes.Data(), "\xEF\xBB\xBF", 3) == 0;
    // Identifiers by where their interchange starts; before the first header, the first header's.
    std::vector<std::pair<std::size_t, std::string>> identifiers;
    if (edifact && !byteOrderMark) {
        // A service string advice opens an interchange: the one of the header right after it, or one that names
        // no character set.
        const std::vector<std::size_t> &headers = document.GetInterchangeHeaders();
        const char *data = bytes.Data();
        for (std::size_t k = 0; k < headers.size(); ++k) {
            const std::size_t header = headers[k];
            if (length - header < 3 || std::memcmp(data + header, "UNA", 3) != 0) {
                identifiers.emplace_back(header, SyntaxIdentifier(document, header));
                continue;
            }
            std::size_t next = std::min(length, header + 9);
            while (next < length &&
                   (data[next] == ' ' || data[next] == '\t' || data[next] == '\r' || data[next] == '\n'))
                ++next;
            const bool opensNext = k + 1 < headers.size() && headers[k + 1] == next;
            identifiers.emplace_back(header, opensNext ? SyntaxIdentifier(document, next) : std::string());
        }
    }
    const std::vector<std::pair<std::size_t, char>> releases = document.GetReleaseCharacters();
    std::vector<std::size_t> cuts;
    for (const auto &[from, release] : releases)
        cuts.push_back(from);
    for (const auto &[from, identifier] : identifiers)
        cuts.push_back(from);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<std::pair<char, std::string>> rules; // of each stretch, as long as they change
    for (const std::size_t cut : cuts) {
        const auto inForce = [cut](const auto &list) {
            auto at = std::upper_bound(list.begin(), list.end(), cut,
                                       [](std::size_t from, const auto &entry) { return from < entry.first; });
            return at == list.begin() ? list.begin() : std::prev(at);
        };
        const char release = inForce(releases)->second;
        const std::string identifier = identifiers.empty() ? std::string() : inForce(identifiers)->second;
        if (!rules.empty() && rules.back().first == release && rules.back().second == identifier)
            continue;
        froms.push_back(cut);
        rules.emplace_back(release, identifier);
    }
    if (froms.empty()) {
        froms.push_back(0);
        rules.emplace_back('\0', std::string());
    }

    // Stretches that read alike share a decoder: a file may hold very many interchanges.
    std::map<std::pair<char, std::string>, std::size_t> decoderOfRules;
    for (std::size_t k = 0; k < froms.size(); ++k) {
        const auto [known, made] = decoderOfRules.try_emplace(rules[k], decoders.size());
        if (made)
            decoders.emplace_back(rules[k].second, rules[k].first).active = false;
        decoderOf.push_back(known->second);
        ValueDecoder &decoder = decoders[known->second];
        // Most interchanges hold neither a release character nor a byte outside ASCII: then no value needs a look.
        // A service string advice names the release character itself, so the look for it starts after the advice.
        const std::size_t from = froms[k];
        const std::size_t to = k + 1 < froms.size() ? froms[k + 1] : length;
        std::size_t values = from;
        if (values == 0 && byteOrderMark)
            values = 3;
        while (values < to && (bytes.Data()[values] == ' ' || bytes.Data()[values] == '\t' ||
                               bytes.Data()[values] == '\r' || bytes.Data()[values] == '\n'))
            ++values;
        if (to - values >= 9 && std::memcmp(bytes.Data() + values, "UNA", 3) == 0)
            values += 9;
        const int release = decoder.release;
        decoder.active =
            decoder.active ||
            (release >= 0 && values < to && std::memchr(bytes.Data() + values, release, to - values) != nullptr) ||
            HasByteOutsideAscii(bytes.Data() + from, to - from);
    }
}

ValueDecoders::ValueDecoders(const ValueDecoders &other) : froms(other.froms), decoderOf(other.decoderOf) {
    for (const ValueDecoder &decoder : other.decoders)
        decoders.emplace_back(decoder);
}

} // namespace nxedi
