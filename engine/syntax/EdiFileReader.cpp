/*
 * Turns a path into a parsed document, with a failed read and exhausted memory during loading
 * ending in the same exception.
 */
#include "engine/syntax/EdiFileReader.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/FileLoad.h"
#include "engine/syntax/ReaderMessages.h"
#include "storage/ExceptionEdi.h"

#include <new>

namespace nxedi {

std::unique_ptr<EdiDocument> EdiFileReader::Read(const char *path) const {
    auto document = std::make_unique<EdiDocument>();
    FileLoad loaded = FileLoad::Failed;
    try {
        loaded = LoadFile(path, document->Bytes());
    } catch (const std::bad_alloc &) {
        loaded = FileLoad::Failed;
    }
    if (loaded == FileLoad::Failed)
        throw ExceptionEdi(messages::unableToRead);
    // Stays outside the try block, so exceptions from parsing reach the caller unchanged.
    document->Parse();
    return document;
}

} // namespace nxedi
