#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace nxedi::messages {

//! The file could not be read into memory.
inline constexpr const char *unableToRead = "Unable to read  file.";
//! A file larger than the reader takes: "The file is too large: " N " bytes, more than the " M " bytes that can be
//! read."
inline constexpr const char *tooLargeStart = "The file is too large: ";
inline constexpr const char *tooLargeMiddle = " bytes, more than the ";
inline constexpr const char *tooLargeEnd = " bytes that can be read.";
//! Neither an X12 interchange header nor an EDIFACT interchange header was found.
inline constexpr const char *noSeparators =
    "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";
//! A segment holds more elements than EdiDocument::kMaxElements.
inline constexpr const char *tooManyElements = "The file has a segment of more than 100000 elements.";
//! An element holds more components than EdiDocument::kMaxComponents.
inline constexpr const char *tooManyComponents = "The file has an element of more than 100000 components.";

//! A delimiter declared by a header is a character of several bytes (such as the UTF-8 "\u2026"): `role` names
//! the delimiter ("segment terminator"), `header` the segment that declares it and `headerAt` where that starts,
//! `bytes` the delimiter's bytes and `at` where they stand (offsets in the file, from 0).
inline std::string MultiByteDelimiter(const char *role, const char *header, std::size_t headerAt, std::size_t at,
                                      std::string_view bytes) {
    std::string text = "The ";
    text += role;
    text += " declared by the ";
    text += header;
    text += " at byte offset " + std::to_string(headerAt) + " is the " + std::to_string(bytes.size()) + " bytes";
    for (const char byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(byte));
        text += hex;
    }
    text += " at byte offset " + std::to_string(at) + ". A delimiter must be a single byte.";
    return text;
}

} // namespace nxedi::messages
