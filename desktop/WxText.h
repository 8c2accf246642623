#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace nxgui {

//! The one crossing between the engine's narrow strings (EDI bytes, file paths, engine and database messages) and
//! the toolkit's strings. Narrow text is read by the rule of the engine's outputs (nxco::Utf8): valid UTF-8 as it
//! is, every byte that is not part of valid UTF-8 as its ISO-8859-1 character, so no byte is ever lost or shown
//! as nothing, and a cell shows what the CSV and XML files hold.
wxString ToWx(std::string_view text);

//! The toolkit's text as narrow UTF-8 bytes (paths chosen in dialogs, typed map names and search text).
std::string ToNarrow(const wxString &text);

} // namespace nxgui
