/*
 * Loads a file into a new document's own byte buffer and parses it there; a failed load ends in an
 * ExceptionEdi, not a document.
 */
#include "engine/syntax/EdiFileReader.h"

#include "engine/syntax/ByteBuffer.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/FileLoad.h"
#include "engine/syntax/ReaderMessages.h"
#include "storage/ExceptionEdi.h"

#include <cstdint>
#include <new>
#include <string>

namespace nxedi {

std::unique_ptr<EdiDocument> EdiFileReader::Read(const char *path) const {
    auto document = std::make_unique<EdiDocument>();
    FileLoad loaded = FileLoad::Failed;
    std::uint64_t size = 0;
    try {
        loaded = LoadFile(path, document->Bytes(), &size);
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported like an unreadable file.
        loaded = FileLoad::Failed;
    }
    if (loaded == FileLoad::TooLarge)
        throw ExceptionEdi(messages::tooLargeStart + std::to_string(size) + messages::tooLargeMiddle +
                           std::to_string(ByteBuffer::maxLength) + messages::tooLargeEnd);
    if (loaded == FileLoad::Failed)
        throw ExceptionEdi(messages::unableToRead);
    // Parse splits the bytes just loaded, and if it throws, the unique_ptr frees the document with
    // its buffer.
    document->Parse();
    return document;
}

} // namespace nxedi
