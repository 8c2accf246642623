#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nxedi {

class EdiDocument;
class SingleByteDecoder;

//! Turns a value as an interchange writes it into the text a table holds, so that every output is UTF-8:
//! 1) EDIFACT release characters are removed ("?x" reads "x", "??" reads "?"; a release character that ends
//!    the value stays);
//! 2) the bytes are decoded to UTF-8. An EDIFACT interchange names its character set in the syntax identifier
//!    of its header (UNB, first component): UNOC is ISO 8859-1, UNOD 8859-2, UNOE 8859-5, UNOF 8859-7, UNOG
//!    8859-3, UNOH 8859-4, UNOI 8859-6, UNOJ 8859-8, UNOK 8859-9; UNOW and UNOY are UTF-8. Everything else
//!    (X12, UNOA and UNOB, whose repertoire is ASCII, an unknown identifier, and a file that starts with a UTF-8
//!    byte-order mark whatever it declares) is read as UTF-8 where the bytes are valid UTF-8 and as ISO 8859-1
//!    where they are not, by the rule of nxco::Utf8 (so UNOW and UNOY too: over-long forms, surrogates, code
//!    points above U+10FFFF, 5- and 6-byte forms, cut and stray bytes are read byte by byte as ISO 8859-1). A
//!    byte that the named set leaves undefined becomes U+FFFD.
//!
//! ASCII text without release characters is its own UTF-8: IsPlain says so at the cost of one look at a flag
//! for a stretch of a document that holds neither, and of a few word tests per value otherwise.
//!
//! One decoder reads the values of one interchange, or of a stretch of one; ValueDecoders has those of a document.
class ValueDecoder {
public:
    //! A decoder for a character set given by its EDIFACT syntax identifier (empty: UTF-8, else ISO 8859-1)
    //! and a release character (NUL: none).
    ValueDecoder(std::string_view syntaxIdentifier, char release);
    ~ValueDecoder();
    //! A decoder like `other`, with a converter of its own: for another thread, without looking at the document
    //! again.
    ValueDecoder(const ValueDecoder &other);
    ValueDecoder &operator=(const ValueDecoder &) = delete;

    //! Whether `raw` is already the text: no release character and no byte outside ASCII.
    bool IsPlain(std::string_view raw) const {
        if (!active)
            return true;
        // Eight bytes at a time: none above 0x7F, none equal to the release character. A shorter rest is read
        // as overlapping pieces that fill a word: a byte read twice changes nothing.
        const char *at = raw.data();
        std::size_t left = raw.size();
        for (; left >= 8; at += 8, left -= 8) {
            if (NeedsWork(Load<std::uint64_t>(at)))
                return false;
        }
        std::uint64_t word;
        if (left >= 4) {
            word = Load<std::uint32_t>(at) | static_cast<std::uint64_t>(Load<std::uint32_t>(at + left - 4)) << 32;
        } else if (left >= 2) {
            word = (Load<std::uint16_t>(at) | static_cast<std::uint32_t>(Load<std::uint16_t>(at + left - 2)) << 16) *
                   0x0000000100000001ull;
        } else if (left == 1) {
            word = static_cast<unsigned char>(*at) * 0x0101010101010101ull;
        } else {
            return true;
        }
        return !NeedsWork(word);
    }
    //! The text of `raw` as UTF-8; `raw` itself when it is plain, else a view of `scratch`.
    std::string_view Decode(std::string_view raw, std::string &scratch) const {
        return IsPlain(raw) ? raw : DecodeWork(raw, scratch);
    }

    //! The character set the bytes are read in (an iconv name), "UTF-8" for UTF-8 with the ISO 8859-1 fallback.
    const std::string &CharacterSet() const { return characterSet; }
    //! The iconv name of the character set an EDIFACT syntax identifier names, or empty when it names none.
    static std::string CharacterSetOf(std::string_view syntaxIdentifier);

private:
    friend class ValueDecoders;

    template <typename T> static T Load(const char *at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    //! Whether a word holds a byte above 0x7F or the release character.
    bool NeedsWork(std::uint64_t word) const {
        const std::uint64_t released = word ^ releaseBytes;
        return (word & 0x8080808080808080ull) != 0 ||
               ((released - 0x0101010101010101ull) & ~released & 0x8080808080808080ull) != 0;
    }

    //! Decode for a value that is not plain.
    std::string_view DecodeWork(std::string_view raw, std::string &scratch) const;
    void Open(std::string_view syntaxIdentifier, char release);
    //! Appends the UTF-8 form of the bytes of `text` (no release characters left) to `out`.
    void AppendDecoded(std::string_view text, std::string &out) const;

    //! Whether any value may need work: the stretch read holds a release character or a byte above 0x7F.
    bool active = true;
    //! The release character, or -1 when nothing is released.
    int release = -1;
    //! The release character in each byte of a word; a byte above 0x7F, which the high-bit test finds anyway,
    //! when nothing is released.
    std::uint64_t releaseBytes = 0x8080808080808080ull;
    //! iconv name of the set decoded from.
    std::string characterSet = "UTF-8";
    //! The converter from a single-byte set, or null when bytes are read as UTF-8 with the ISO 8859-1 fallback
    //! (nxco::Utf8).
    std::unique_ptr<SingleByteDecoder> converter;
};

//! The decoders of a document's values: each interchange of a file reads with its own release character and, in
//! EDIFACT, the character set its own header names. The file is cut where either changes: at each interchange
//! header, and at each service string advice or X12 header that changes the delimiters; every value of a segment
//! is read with the decoder of the stretch the segment starts in.
class ValueDecoders {
public:
    explicit ValueDecoders(const EdiDocument &document);
    //! Decoders like those of `other`, each with a converter of its own: for another thread.
    ValueDecoders(const ValueDecoders &other);
    ValueDecoders &operator=(const ValueDecoders &) = delete;

    //! The decoder of the values of the segment that starts at byte `segmentStart`.
    const ValueDecoder &At(std::size_t segmentStart) const {
        if (froms.size() == 1)
            return decoders.front();
        const auto after = std::upper_bound(froms.begin() + 1, froms.end(), segmentStart);
        return decoders[decoderOf[static_cast<std::size_t>(after - froms.begin()) - 1]];
    }
    //! The decoder of the values at `at` in a document whose bytes start at `documentStart`; the first
    //! stretch's for bytes outside the document.
    const ValueDecoder &At(const char *at, const char *documentStart, std::size_t documentLength) const {
        if (at < documentStart || at > documentStart + documentLength)
            return At(0);
        return At(static_cast<std::size_t>(at - documentStart));
    }
    //! How many stretches the file was cut into.
    std::size_t Count() const { return froms.size(); }

private:
    std::vector<std::size_t> froms;     //!< the first byte of each stretch, ascending from 0
    std::vector<std::size_t> decoderOf; //!< the decoder of each stretch
    std::deque<ValueDecoder> decoders;  //!< one for each way of reading
};

} // namespace nxedi
