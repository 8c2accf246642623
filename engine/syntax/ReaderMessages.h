#pragma once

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

} // namespace nxedi::messages
