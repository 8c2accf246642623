#include "engine/json/JsonWriter.h"

#include "common/Utf8.h"

#include <array>
#include <cstdio>

namespace nxedi {

namespace {

//! Bytes that go into a JSON string as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = true;
    plain['"'] = false;
    plain['\\'] = false;
    return plain;
}

constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

//! Appends the escape of an ASCII byte that is not plain.
void AppendEscape(unsigned char c, std::string &out) {
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
    out += escape;
}

//! Appends the UTF-8 form of a code point below U+0100.
void AppendLatin1(unsigned char c, std::string &out) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

} // namespace

void JsonWriter::BeforeValue() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!open.empty()) {
        if (open.back())
            buffer += ',';
        open.back() = true;
    }
}

void JsonWriter::BeginObject() {
    BeforeValue();
    buffer += '{';
    open.push_back(false);
}

void JsonWriter::EndObject() {
    buffer += '}';
    open.pop_back();
    Grow();
}

void JsonWriter::BeginArray() {
    BeforeValue();
    buffer += '[';
    open.push_back(false);
}

void JsonWriter::EndArray() {
    buffer += ']';
    open.pop_back();
    Grow();
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendQuoted(name);
    buffer += ':';
    afterKey = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendQuoted(text);
    Grow();
}

void JsonWriter::AppendQuoted(std::string_view text) {
    buffer += '"';
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const auto *run = p;
        while (p < end && kPlainBytes[*p])
            ++p;
        buffer.append(reinterpret_cast<const char *>(run), static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        if (*p < 0x80) {
            AppendEscape(*p, buffer);
            ++p;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = nxco::Utf8::Sequence(p, end, codePoint);
        if (length == 0) {
            AppendLatin1(*p, buffer);
            ++p;
        } else {
            buffer.append(reinterpret_cast<const char *>(p), length);
            p += length;
        }
    }
    buffer += '"';
}

void JsonWriter::Bytes(std::string_view bytes) {
    BeforeValue();
    buffer += '"';
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (kPlainBytes[c])
            buffer += byte;
        else if (c < 0x80)
            AppendEscape(c, buffer);
        else
            AppendLatin1(c, buffer);
    }
    buffer += '"';
    Grow();
}

void JsonWriter::Number(long long value) {
    BeforeValue();
    buffer += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    buffer += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    buffer += "null";
}

void JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    buffer += json;
    Grow();
}

void JsonWriter::LineEnd() {
    buffer += '\n';
    Grow();
}

void JsonWriter::Flush() {
    if (drain && !buffer.empty()) {
        drain(buffer);
        buffer.clear();
    }
}

void JsonWriter::Clear() {
    buffer.clear();
    open.clear();
    afterKey = false;
}

} // namespace nxedi
