#pragma once

#include "engine/syntax/EdiDocument.h"
#include "storage/ExceptionEdi.h"

#include <cstddef>
#include <cstdint>

//! Loads the fuzzer's bytes into the document and parses them; false when they are no interchange, which is
//! an ordinary outcome.
inline bool LoadFuzzDocument(nxedi::EdiDocument &document, const std::uint8_t *data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        document.AppendByte(static_cast<char>(data[i]));
    try {
        document.Parse();
    } catch (const nxedi::ExceptionEdi &) {
        return false;
    }
    return true;
}
