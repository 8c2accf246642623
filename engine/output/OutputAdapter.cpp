#include "engine/output/OutputAdapter.h"

#include "storage/ExceptionEdi.h"

namespace nxedi {

namespace {

//! Bytes collected before they are handed to the file in one block.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

const char *const kUnableToWrite = "Unable to write output file.";

} // namespace

OutputAdapter::OutputAdapter(const char *path, bool vertical)
    : vertical(vertical), buffer(new char[kBufferSize]), capacity(kBufferSize) {
    // The stream's own buffer is switched off (this must happen before open): every block goes straight to the
    // file, and a refused write shows in the stream state at once.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    if (path != nullptr && *path != '\0') {
        file.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
    }
    if (!file.is_open()) {
        ThrowUnableToWrite();
    }
}

OutputAdapter::~OutputAdapter() {
    if (closed) {
        return;
    }
    // Only reached when the run did not call Close, that is while it unwinds from another failure: keep what
    // was written, but a second failure must not replace the first.
    try {
        if (!failed && used > 0) {
            file.write(buffer.get(), static_cast<std::streamsize>(used));
        }
        file.close();
    } catch (...) {
    }
}

void OutputAdapter::Close() {
    if (!closed) {
        closed = true;
        if (!failed) {
            file.write(buffer.get(), static_cast<std::streamsize>(used));
            file.flush();
        }
        file.close();
        failed = failed || file.fail();
        used = 0;
        capacity = 0;
    }
    if (failed) {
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
}

void OutputAdapter::WriteThrough(std::string_view bytes) {
    if (closed) {
        failed = true;
        ThrowUnableToWrite();
    }
    FlushBuffer();
    if (bytes.size() >= capacity) {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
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
    file.write(buffer.get(), static_cast<std::streamsize>(used));
    used = 0;
    if (!file) {
        failed = true;
        ThrowUnableToWrite();
    }
}

void OutputAdapter::ThrowUnableToWrite() {
    throw ExceptionEdi(kUnableToWrite);
}

} // namespace nxedi
