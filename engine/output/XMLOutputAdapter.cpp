#include "engine/output/XMLOutputAdapter.h"

#include "common/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace nxedi {

namespace {

constexpr std::string_view kReplacement = "&#xFFFD;";
constexpr std::string_view kLineOpen = "<Line>\n";
constexpr std::string_view kLineClose = "</Line>\n";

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
        const std::size_t length = nxco::Utf8::Sequence(p, end, codePoint);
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

//! The most bytes one input byte becomes: "&#xFFFD;" for a control character.
constexpr std::size_t kMaxEscapedBytes = 8;
static_assert(XMLOutputAdapter::kMostBytesPerByte >= kMaxEscapedBytes);

//! Writes the bytes from `p` to `end` as element text (see the class comment) to `out`, which has room for
//! kMaxEscapedBytes per input byte; gives the end written.
char *EscapeInto(char *out, const unsigned char *p, const unsigned char *end) {
    const auto put = [&out](std::string_view bytes) {
        std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    };
    const unsigned char *plainStart = p;
    const auto putPlain = [&](const unsigned char *upTo) {
        put(std::string_view(reinterpret_cast<const char *>(plainStart), static_cast<std::size_t>(upTo - plainStart)));
    };
    while (p < end) {
        const unsigned char c = *p;
        if (kPlainBytes[c]) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            char32_t codePoint = 0;
            const std::size_t length = nxco::Utf8::Sequence(p, end, codePoint);
            if (length > 0 && codePoint != 0xFFFE && codePoint != 0xFFFF) {
                p += length;
                continue;
            }
            putPlain(p);
            if (length > 0) {
                put(kReplacement);
                p += length;
            } else {
                // Not UTF-8: the byte read as ISO-8859-1, whose code points equal the byte values.
                static constexpr char kHex[] = "0123456789ABCDEF";
                const char reference[] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 0x0F], ';'};
                put(std::string_view(reference, sizeof reference));
                ++p;
            }
            plainStart = p;
            continue;
        }
        putPlain(p);
        switch (c) {
        case '&':
            put("&amp;");
            break;
        case '<':
            put("&lt;");
            break;
        case '>':
            put("&gt;");
            break;
        case '"':
            put("&quot;");
            break;
        case '\'':
            put("&apos;");
            break;
        case '\n':
            put("&#xA;");
            break;
        case '\r':
            put("&#xD;");
            break;
        default:
            put(kReplacement);
            break;
        }
        ++p;
        plainStart = p;
    }
    putPlain(p);
    return out;
}

} // namespace

XMLOutputAdapter::XMLOutputAdapter(const char *path) : OutputAdapter(path, false) {}

// The tags of the included columns, in the order of these calls, are the tags of FormatCell's indices.
void XMLOutputAdapter::WriteColumnName(int column, const void * /*record*/, std::string_view name) {
    if (column < 0) {
        linesKnown = false;
        return;
    }
    TagsFor(column, name);
    lineTags.push_back(static_cast<std::size_t>(column));
}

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
    Write(kLineOpen);
}

void XMLOutputAdapter::EndLine(int /*line*/) {
    Write(kLineClose);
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
    // In pieces that fit the buffer at their worst growth, each ending where no UTF-8 sequence is cut: a valid
    // sequence has at most four bytes, so taking up to three more continuation bytes completes any of them.
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *end = p + value.size();
    constexpr std::size_t kPiece = 64 * 1024;
    while (p < end) {
        const unsigned char *pieceEnd = p + std::min<std::size_t>(kPiece, static_cast<std::size_t>(end - p));
        for (int extra = 0; extra < 3 && pieceEnd < end && (*pieceEnd & 0xC0) == 0x80; ++extra)
            ++pieceEnd;
        const std::size_t room = kMaxEscapedBytes * static_cast<std::size_t>(pieceEnd - p);
        if (char *out = Room(room)) {
            Commit(EscapeInto(out, p, pieceEnd));
        } else {
            std::string escaped(room, '\0');
            escaped.resize(static_cast<std::size_t>(EscapeInto(escaped.data(), p, pieceEnd) - escaped.data()));
            Write(escaped);
        }
        p = pieceEnd;
    }
}

std::uint64_t XMLOutputAdapter::ElementBytes(std::string_view name) {
    std::string sanitized(name);
    SanitizeName(sanitized);
    // "<tag>", then "</tag>" and CR LF.
    return 2 * TagName(sanitized).size() + 7;
}

std::uint64_t XMLOutputAdapter::TextBytes(CellText cell) {
    // Escaped piece by piece into a buffer that is used again, as WriteEscapedValue cuts a value: the count is that
    // of the bytes written, by the same code.
    constexpr std::size_t kPiece = 64 * 1024;
    thread_local std::unique_ptr<char[]> escaped;
    if (!escaped)
        escaped = std::make_unique_for_overwrite<char[]>(kMaxEscapedBytes * (kPiece + 3));
    const auto *p = reinterpret_cast<const unsigned char *>(cell.data);
    const auto *end = p + cell.size;
    std::uint64_t bytes = 0;
    while (p < end) {
        const unsigned char *pieceEnd = p + std::min<std::size_t>(kPiece, static_cast<std::size_t>(end - p));
        for (int extra = 0; extra < 3 && pieceEnd < end && (*pieceEnd & 0xC0) == 0x80; ++extra)
            ++pieceEnd;
        bytes += static_cast<std::uint64_t>(EscapeInto(escaped.get(), p, pieceEnd) - escaped.get());
        p = pieceEnd;
    }
    return bytes;
}

std::string_view XMLOutputAdapter::LineStart(int) const {
    return kLineOpen;
}

std::string_view XMLOutputAdapter::LineEnd(int) const {
    return kLineClose;
}

// The column's element around the escaped value; nothing for a null value.
void XMLOutputAdapter::FormatCell(FormatBuffer &buffer, std::size_t index, CellText cell) const {
    if (cell.data == nullptr)
        return;
    const ColumnTags &cellTags = tags[lineTags[index]];
    char *out = buffer.Room(cellTags.open.size() + cellTags.close.size() + kMaxEscapedBytes * cell.size);
    std::memcpy(out, cellTags.open.data(), cellTags.open.size());
    out += cellTags.open.size();
    const auto *value = reinterpret_cast<const unsigned char *>(cell.data);
    out = EscapeInto(out, value, value + cell.size);
    std::memcpy(out, cellTags.close.data(), cellTags.close.size());
    buffer.Commit(out + cellTags.close.size());
}

} // namespace nxedi
