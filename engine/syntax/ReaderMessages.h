#pragma once

namespace nxedi::messages {

//! The file could not be read into memory.
inline constexpr const char *unableToRead = "Unable to read  file.";
//! Neither an X12 interchange header nor an EDIFACT interchange header was found.
inline constexpr const char *noSeparators =
    "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";

} // namespace nxedi::messages
