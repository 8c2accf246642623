// Any bytes that load as an interchange write as JSON and as JSON Lines without a crash, and what is written is
// well-formed JSON (each line of JSON Lines one value) in valid UTF-8, whatever bytes the values hold: no value
// can break the text.
#include "FuzzDocument.h"
#include "engine/json/JsonDocumentWalker.h"
#include "storage/TransDefinitions.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

//! A strict reader of JSON text that only says whether a value starts at `at` and where it ends.
class JsonCheck {
public:
    // Keeps only a view, so the string passed in must outlive the checker.
    explicit JsonCheck(std::string_view text) : text(text) {}

    //! Whether the whole text from `at` to `end` is one value.
    bool WholeValue(std::size_t at, std::size_t end) {
        // Both bounds are set afresh on each call, so one checker can read the lines of a text in
        // turn.
        pos = at;
        limit = end;
        // A value that stops short of the end fails too: in 1.5 the number ends at the point,
        // leaving .5 unread.
        return Value(0) && pos == limit;
    }

private:
    bool Value(int depth) {
        // The depth bound keeps deeply nested brackets from exhausting the stack, since Value and
        // Container call each other.
        if (pos >= limit || depth > 10000)
            return false;
        switch (text[pos]) {
        case '{':
            return Container(depth, '}', true);
        case '[':
            return Container(depth, ']', false);
        case '"':
            return String();
        case 't':
            return Word("true");
        case 'f':
            return Word("false");
        case 'n':
            return Word("null");
        default:
            // Whatever opens no other value lands here, white space included: none is skipped
            // anywhere, so only compact text passes.
            return Number();
        }
    }
    bool Container(int depth, char close, bool object) {
        ++pos;
        // An empty container is accepted only here. After a comma the loop demands another value,
        // so [1,] fails.
        if (pos < limit && text[pos] == close)
            return ++pos, true;
        for (;;) {
            // The bound is tested before the colon is read, because a key may end exactly at the
            // limit.
            if (object && !(String() && pos < limit && text[pos++] == ':'))
                return false;
            if (!Value(depth + 1) || pos >= limit)
                return false;
            if (text[pos] == close)
                return ++pos, true;
            if (text[pos++] != ',')
                return false;
        }
    }
    bool String() {
        if (pos >= limit || text[pos] != '"')
            return false;
        for (++pos; pos < limit; ++pos) {
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"')
                return ++pos, true;
            // Control characters must be escaped inside a string, so a raw line break in a value
            // fails here.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++pos >= limit)
                    return false;
                const char e = text[pos];
                if (e == 'u') {
                    // Here pos is on the u, and the last of its four hex digits, at pos + 4, must
                    // still lie before the limit.
                    if (pos + 4 >= limit)
                        return false;
                    for (int i = 1; i <= 4; ++i) {
                        if (!std::isxdigit(static_cast<unsigned char>(text[pos + i])))
                            return false;
                    }
                    pos += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    bool Word(std::string_view word) {
        if (text.substr(pos, word.size()) != word)
            return false;
        pos += word.size();
        return true;
    }
    bool Number() {
        const std::size_t start = pos;
        if (pos < limit && text[pos] == '-')
            ++pos;
        while (pos < limit && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        // Rejects both no digits at all and a lone minus sign.
        return pos > start && text[pos - 1] != '-';
    }

    std::string_view text;
    std::size_t pos = 0;
    std::size_t limit = 0;
};

//! Whether `bytes` are valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
        // continuation byte such as 0x80 matches nothing and gets 0.
        const int length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size())
            return false;
        // The mask drops the length bits: for three bytes 0x7F >> 3 is 0x0F, so E2 82 AC starts
        // from 2 and ends as 0x20AC.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Indexed by length, the smallest code point that needs that many bytes. C0 AF decodes to
        // 0x2F, below 0x80, and is refused as overlong.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string Walk(nxedi::EdiDocument &document, bool lines) {
    // Built once and shared by all inputs.
    static const nxedi::TransDefinitions dictionary;
    std::string json;
    nxedi::JsonDocumentWalker walker(
        document, dictionary, [&json](std::string_view piece) { json += piece; }, lines);
    walker.Walk(nullptr);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Each form gets a newly loaded document, so the second walk does not depend on what the first
    // did to it.
    for (const bool lines : {false, true}) {
        nxedi::EdiDocument document;
        if (!LoadFuzzDocument(document, data, size))
            return 0;
        const std::string json = Walk(document, lines);
        if (!IsValidUtf8(json))
            std::abort();
        JsonCheck check(json);
        std::size_t from = 0;
        while (from < json.size()) {
            // JSON Lines is cut at each line break, while plain JSON is one value up to a single
            // closing line break. The loop condition keeps size() - 1 from wrapping on empty text.
            const std::size_t end = lines ? json.find('\n', from) : json.size() - 1;
            if (end == std::string::npos || json[end] != '\n' || !check.WholeValue(from, end))
                std::abort();
            from = end + 1;
        }
    }
    return 0;
}
