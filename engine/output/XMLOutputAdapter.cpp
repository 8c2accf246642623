#include "engine/output/XMLOutputAdapter.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace nxedi {

namespace {

constexpr std::string_view kReplacement = "&#xFFFD;";

//! Length of the well-formed UTF-8 sequence at `p` (Unicode table 3-7: no overlong forms, no surrogates,
//! nothing above U+10FFFF), with its code point in `codePoint`; 0 when the bytes are not one.
std::size_t DecodeUtf8(const unsigned char *p, const unsigned char *end, char32_t &codePoint) {
    const unsigned char lead = p[0];
    std::size_t length;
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
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = p[i];
        if (next < low || next > high) {
            return 0;
        }
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

//! XML 1.0 (fifth edition) NameStartChar, without ":", which XML namespaces reserve for prefixes.
bool IsNameStartChar(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

//! XML 1.0 (fifth edition) NameChar, without ":".
bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

//! The element name for a sanitized column name: made a valid XML name (see the class comment).
std::string TagName(std::string_view sanitized) {
    std::string tag;
    tag.reserve(sanitized.size() + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(sanitized.data());
    const auto *end = p + sanitized.size();
    while (p < end) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(p, end, codePoint);
        if (length == 0) {
            tag += '_';
            ++p;
            continue;
        }
        if (tag.empty() && !IsNameStartChar(codePoint) && IsNameChar(codePoint)) {
            tag += '_';
        }
        if (IsNameChar(codePoint)) {
            tag.append(reinterpret_cast<const char *>(p), length);
        } else {
            tag += '_';
        }
        p += length;
    }
    if (tag.empty()) {
        tag.push_back('_');
    }
    return tag;
}

//! Bytes that go into element text as they are: printable ASCII but the markup characters, and tab.
constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[c] = true;
    }
    plain['\t'] = true;
    for (unsigned char markup : {'&', '<', '>', '"', '\''}) {
        plain[markup] = false;
    }
    return plain;
}

constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

} // namespace

XMLOutputAdapter::XMLOutputAdapter(const char *path) : OutputAdapter(path, false) {}

void XMLOutputAdapter::WriteColumnName(int /*column*/, const void * /*record*/, std::string_view /*name*/) {}

void XMLOutputAdapter::WriteValue(int column, int /*row*/, std::string_view name, const char *value) {
    if (value == nullptr) {
        return;
    }
    const ColumnTags &columnTags = TagsFor(column, name);
    Write(columnTags.open);
    WriteEscapedValue(value);
    Write(columnTags.close);
}

void XMLOutputAdapter::BeginLine(int /*line*/) {
    Write("<Line>\n");
}

void XMLOutputAdapter::EndLine(int /*line*/) {
    Write("</Line>\n");
}

void XMLOutputAdapter::BeginDocument() {
    Write("<EDI>\r\n");
}

void XMLOutputAdapter::EndDocument() {
    Write("</EDI>\r\n");
}

const XMLOutputAdapter::ColumnTags &XMLOutputAdapter::TagsFor(int column, std::string_view name) {
    ColumnTags *entry = &scratch;
    if (column >= 0) {
        const auto index = static_cast<std::size_t>(column);
        if (index >= tags.size()) {
            tags.resize(index + 1);
        }
        entry = &tags[index];
        // An entry is filled once its open tag is set; it serves every later value of the same name.
        if (!entry->open.empty() && entry->name == name) {
            return *entry;
        }
    }
    entry->name.assign(name);
    std::string sanitized(name);
    SanitizeName(sanitized);
    const std::string tag = TagName(sanitized);
    entry->open = "<" + tag + ">";
    entry->close = "</" + tag + ">\r\n";
    return *entry;
}

void XMLOutputAdapter::WriteEscapedValue(std::string_view value) {
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *end = p + value.size();
    const unsigned char *plainStart = p;
    const auto writePlain = [&](const unsigned char *upTo) {
        Write(std::string_view(reinterpret_cast<const char *>(plainStart), upTo - plainStart));
    };
    while (p < end) {
        const unsigned char c = *p;
        if (kPlainBytes[c]) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            char32_t codePoint = 0;
            const std::size_t length = DecodeUtf8(p, end, codePoint);
            if (length > 0 && codePoint != 0xFFFE && codePoint != 0xFFFF) {
                p += length;
                continue;
            }
            writePlain(p);
            if (length > 0) {
                Write(kReplacement);
                p += length;
            } else {
                // Not UTF-8: the byte read as ISO-8859-1, whose code points equal the byte values.
                static constexpr char kHex[] = "0123456789ABCDEF";
                const char reference[] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 0x0F], ';'};
                Write(std::string_view(reference, sizeof reference));
                ++p;
            }
            plainStart = p;
            continue;
        }
        writePlain(p);
        switch (c) {
        case '&':
            Write("&amp;");
            break;
        case '<':
            Write("&lt;");
            break;
        case '>':
            Write("&gt;");
            break;
        case '"':
            Write("&quot;");
            break;
        case '\'':
            Write("&apos;");
            break;
        case '\n':
            Write("&#xA;");
            break;
        case '\r':
            Write("&#xD;");
            break;
        default:
            Write(kReplacement);
            break;
        }
        ++p;
        plainStart = p;
    }
    writePlain(p);
}

} // namespace nxedi
