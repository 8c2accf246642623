/*
 * Appends JSON text to a buffer and escapes strings on the way. Values start with BeforeValue and
 * are written with Put, or with Room and Used where only an upper bound of the length is known
 * beforehand. The open stack has one entry for each object or array not yet ended, so Begin and
 * End calls must pair up.
 */
#include "engine/json/JsonWriter.h"

#include "common/Utf8.h"

#include <array>
#include <charconv>

namespace nxedi {

namespace {

//! Bytes that go into a JSON string as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> plain{};
    // The range includes 0x7F, which JSON allows unescaped.
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = true;
    plain['"'] = false;
    plain['\\'] = false;
    return plain;
}

constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

//! The most bytes one input byte becomes: "\\u001f".
constexpr std::size_t kMaxEscaped = 6;

//! Writes the escape of an ASCII byte that is not plain at `out`; gives the end.
char *PutEscape(unsigned char c, char *out) {
    const char *simple = nullptr;
    switch (c) {
    case '"':
        simple = "\\\"";
        break;
    case '\\':
        simple = "\\\\";
        break;
    case '\n':
        simple = "\\n";
        break;
    case '\r':
        simple = "\\r";
        break;
    case '\t':
        simple = "\\t";
        break;
    default:
        break;
    }
    if (simple != nullptr) {
        *out++ = simple[0];
        *out++ = simple[1];
        return out;
    }
    // Only bytes below 0x80 come here, so the first two hex digits are zero: 0x1f gives "1" from
    // the high half and "f" from the low one.
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    *out++ = '0';
    *out++ = '0';
    *out++ = kHex[c >> 4];
    *out++ = kHex[c & 0xF];
    return out;
}

//! Writes the UTF-8 form of a code point below U+0100 at `out`; gives the end.
char *PutLatin1(unsigned char c, char *out) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

} // namespace

void JsonWriter::BeginObject() {
    BeforeValue();
    Put('{');
    open.push_back(0);
}

void JsonWriter::EndObject() {
    Put('}');
    open.pop_back();
    Grow();
}

void JsonWriter::BeginArray() {
    BeforeValue();
    Put('[');
    open.push_back(0);
}

void JsonWriter::EndArray() {
    Put(']');
    open.pop_back();
    Grow();
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendQuoted(text);
    Grow();
}

void JsonWriter::AppendQuoted(std::string_view text) {
    // Room for the worst case, 20 bytes for a text of 3, lets the loop write without checking the
    // space each time.
    char *out = Room(text.size() * kMaxEscaped + 2);
    *out++ = '"';
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        if (kPlainBytes[*p]) {
            *out++ = static_cast<char>(*p++);
            continue;
        }
        if (*p < 0x80) {
            out = PutEscape(*p++, out);
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = nxco::Utf8::Sequence(p, end, codePoint);
        if (length == 0) {
            // A byte that starts no valid sequence is read as Latin-1, 0xE9 becoming C3 A9. Only
            // this one byte is passed over, so the next may start a sequence again.
            out = PutLatin1(*p++, out);
        } else {
            std::memcpy(out, p, length);
            out += length;
            p += length;
        }
    }
    *out++ = '"';
    Used(out);
}

// Unlike String, turns each byte from 0x80 up into a character of its own, even where the bytes
// form valid UTF-8: C3 A9 becomes two characters, so a reader can get the exact bytes back.
void JsonWriter::Bytes(std::string_view bytes) {
    BeforeValue();
    char *out = Room(bytes.size() * kMaxEscaped + 2);
    *out++ = '"';
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (kPlainBytes[c])
            *out++ = byte;
        else if (c < 0x80)
            out = PutEscape(c, out);
        else
            out = PutLatin1(c, out);
    }
    *out++ = '"';
    Used(out);
    Grow();
}

void JsonWriter::Number(long long value) {
    BeforeValue();
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room.
    char *at = Room(24);
    Used(std::to_chars(at, at + 24, value).ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    Put(value ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::Null() {
    BeforeValue();
    Put(std::string_view("null"));
}

// The text is neither checked nor escaped; it has to be one complete JSON value.
void JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    Put(json);
    Grow();
}

void JsonWriter::LineEnd() {
    Put('\n');
    Grow();
}

void JsonWriter::Flush() {
    // Without a drain the text stays in the buffer. The count is reset only after the drain
    // returns, so a drain that throws loses nothing here.
    if (drain && used > 0) {
        drain(std::string_view(buffer.data(), used));
        used = 0;
    }
}

} // namespace nxedi
