#include "engine/output/CSVOutputAdapter.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace nxedi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

//! Whether any of the eight bytes of `word` is a double quote.
bool HasQuote(std::uint64_t word) {
    const std::uint64_t x = word ^ 0x2222222222222222ull;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

//! Copies `size` bytes of `value` to `out` in double quotes, doubling each double quote; gives the end written.
//! `out` has room for 2 * size + 2 bytes.
char *PutQuoted(char *out, const char *value, std::size_t size) {
    *out++ = '"';
    // Eight bytes at a time while no quote is among them, the rest byte by byte.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, value + i, sizeof word);
        if (HasQuote(word))
            break;
        std::memcpy(out, &word, sizeof word);
        out += sizeof word;
    }
    for (; i < size; ++i) {
        if (value[i] == '"')
            *out++ = '"';
        *out++ = value[i];
    }
    *out++ = '"';
    return out;
}

} // namespace

CSVOutputAdapter::CSVOutputAdapter(const char *path, bool vertical, bool headerRow)
    : OutputAdapter(path, vertical), headerRow(headerRow) {}

void CSVOutputAdapter::WriteColumnName(int /*column*/, const void * /*record*/, std::string_view name) {
    const bool writesName = IsVertical() || headerRow;
    if (writesName) {
        if (!firstName) {
            // A horizontal header separates names; a vertical layout starts a new line with each name.
            if (IsVertical()) {
                Write(kLineEnd);
            } else {
                Write(',');
            }
        }
        std::string sanitized(name);
        SanitizeName(sanitized);
        WriteQuoted(sanitized);
    }
    firstName = false;
}

void CSVOutputAdapter::WriteValue(int column, int /*row*/, std::string_view /*name*/, const char *value) {
    if (firstValue) {
        firstColumn = column;
        firstValue = false;
    }
    // A vertical line always holds the column name before its values.
    if (IsVertical() || column != firstColumn) {
        Write(',');
    }
    if (value == nullptr)
        return;
    // Room for the worst case (every byte a quote) lets the value be copied with local pointers in one pass.
    const std::size_t length = std::strlen(value);
    if (char *out = Room(2 * length + 2)) {
        Commit(PutQuoted(out, value, length));
        return;
    }
    WriteQuoted(std::string_view(value, length));
}

// BeginLine's line break: before every line but a first one without a header.
std::string_view CSVOutputAdapter::LineStart(int line) const {
    return headerRow || line > 0 ? kLineEnd : std::string_view();
}

// A comma before every cell but the first of its line, then the quoted value; nothing for a null value.
void CSVOutputAdapter::FormatCell(FormatBuffer &buffer, std::size_t index, CellText cell) const {
    char *out = buffer.Room(2 * cell.size + 3);
    if (index > 0)
        *out++ = ',';
    if (cell.data != nullptr)
        out = PutQuoted(out, cell.data, cell.size);
    buffer.Commit(out);
}

std::uint64_t CSVOutputAdapter::NameBytes(std::string_view name) {
    std::string sanitized(name);
    SanitizeName(sanitized);
    return ValueBytes(CellText{sanitized.data(), sanitized.size()});
}

std::uint64_t CSVOutputAdapter::ValueBytes(CellText cell) {
    std::uint64_t bytes = 2 + cell.size;
    const char *at = cell.data;
    const char *end = cell.data + cell.size;
    while (const void *quote = std::memchr(at, '"', static_cast<std::size_t>(end - at))) {
        ++bytes;
        at = static_cast<const char *>(quote) + 1;
    }
    return bytes;
}

void CSVOutputAdapter::BeginLine(int line) {
    if (IsVertical()) {
        return;
    }
    // With a header the first data line follows the line of names; without one only later lines need a break.
    if (headerRow || line > 0) {
        Write(kLineEnd);
    }
}

void CSVOutputAdapter::EndLine(int /*line*/) {}

void CSVOutputAdapter::BeginDocument() {}

void CSVOutputAdapter::EndDocument() {}

void CSVOutputAdapter::WriteQuoted(std::string_view text) {
    Write('"');
    while (!text.empty()) {
        const void *quote = std::memchr(text.data(), '"', text.size());
        if (quote == nullptr) {
            Write(text);
            break;
        }
        const std::size_t through = static_cast<const char *>(quote) - text.data() + 1;
        Write(text.substr(0, through));
        Write('"');
        text.remove_prefix(through);
    }
    Write('"');
}

} // namespace nxedi
