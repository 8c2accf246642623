#pragma once

#include <string>

namespace nxedi {

//! The text of the exception being handled, for a front end that ends a failed run with a message: the texts of
//! the engine's and the storage layer's exceptions as they are, `unexpected` for anything else. The byte
//! buffer's heap-thrown failure is deleted here. Call only inside a catch block.
std::string CurrentFailureText(const char *unexpected);

} // namespace nxedi
