#pragma once

#include "storage/ExceptionSl.h"

#include <string>

namespace nxgui {

//! The lines of a database failure for the "ERROR. " box: its text, the line with the file and SQLite's
//! description, and, when SQLite found the file damaged or not a database at all, a line that says what the user
//! can do: restore the file, or move it away so that the next start makes a new one.
std::string FailureLines(const nxsl::ExceptionSl &failure);

//! The lines of the failure being handled for the "ERROR. " box: FailureLines for a database failure, the
//! engine's text and detail otherwise (`unexpected` for an exception of no known kind). Call only inside a catch
//! block.
std::string CurrentFailureLines(const char *unexpected);

} // namespace nxgui
