#include "engine/output/OutputAdapter.h"

#include "common/Utf8.h"
#include "storage/ExceptionEdi.h"

namespace nxedi {

namespace {

//! Bytes collected before they are handed to the file in one block.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char *const kUnableToWrite = "Unable to write output file.";

} // namespace

OutputAdapter::OutputAdapter(const char *path, bool vertical)
    : file(path), vertical(vertical), buffer(new char[kBufferSize]), capacity(kBufferSize) {}

// Only an adapter that was not closed is destroyed with its file open, that is while the run unwinds from
// another failure: the file's destructor then discards what was written.
OutputAdapter::~OutputAdapter() = default;

void OutputAdapter::Close() {
    if (!closed) {
        closed = true;
        // A failed file is never put in place; the file's destructor discards it.
        if (!failed)
            failed = !file.Write(buffer.get(), used) || !file.Commit();
        used = 0;
        capacity = 0;
    }
    if (failed) {
        ThrowUnableToWrite();
    }
}

std::string_view OutputAdapter::LineStart(int) const {
    return {};
}

std::string_view OutputAdapter::LineEnd(int) const {
    return {};
}

void OutputAdapter::FormatCell(FormatBuffer &, std::size_t, CellText) const {}

void OutputAdapter::WriteFormatted(std::string_view bytes) {
    constexpr std::size_t kDirect = 64 * 1024;
    if (bytes.empty())
        return;
    if (bytes.size() < kDirect || closed) {
        Write(bytes);
        return;
    }
    FlushBuffer();
    if (!file.Write(bytes.data(), bytes.size())) {
        failed = true;
        ThrowUnableToWrite();
    }
}

void OutputAdapter::SanitizeName(std::string &name) {
    for (char &c : name) {
        switch (c) {
        case ' ':
        case '/':
        case '<':
        case '>':
        case '\'':
        case '"':
        case '=':
        case ',':
        case ')':
        case '(':
            c = '_';
            break;
        default:
            break;
        }
    }
    // Names come from segment tags and maps stored earlier, not only from the decoded values.
    nxco::Utf8::MakeValid(name);
}

void OutputAdapter::WriteThrough(std::string_view bytes) {
    if (closed) {
        failed = true;
        ThrowUnableToWrite();
    }
    FlushBuffer();
    if (bytes.size() >= capacity) {
        if (!file.Write(bytes.data(), bytes.size())) {
            failed = true;
            ThrowUnableToWrite();
        }
    } else {
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
        used = bytes.size();
    }
}

void OutputAdapter::FlushBuffer() {
    if (failed) {
        ThrowUnableToWrite();
    }
    const bool written = file.Write(buffer.get(), used);
    used = 0;
    if (!written) {
        failed = true;
        ThrowUnableToWrite();
    }
}

void OutputAdapter::ThrowUnableToWrite() {
    throw ExceptionEdi(kUnableToWrite);
}

} // namespace nxedi
