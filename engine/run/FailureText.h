#pragma once

#include <string>

namespace nxedi {

//! What a front end tells of the exception being handled.
struct FailureReport {
    //! The texts of the engine's and the storage layer's exceptions as they are, `unexpected` for anything else.
    std::string text;
    //! For a storage failure that SQLite described, the line with the database file and SQLite's description
    //! ("database is locked"); empty otherwise.
    std::string detail;
    //! The text, followed by a line end and the detail when there is one.
    std::string Lines() const { return detail.empty() ? text : text + "\n" + detail; }
};

//! The report of the exception being handled, for a front end that ends a failed run with a message. The byte
//! buffer's heap-thrown failure is deleted here. Call only inside a catch block.
FailureReport CurrentFailure(const char *unexpected);

//! CurrentFailure's text alone.
std::string CurrentFailureText(const char *unexpected);

//! CurrentFailure's text and detail, one line each.
std::string CurrentFailureLines(const char *unexpected);

} // namespace nxedi
