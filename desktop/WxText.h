#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace nxgui {

//! The one crossing between the engine's narrow strings (EDI bytes, file paths, engine and database messages) and
//! the toolkit's strings. Narrow text is read as UTF-8; text that is not valid UTF-8 is read byte by byte as
//! ISO-8859-1, the same rule the XML writer applies, so no byte is ever lost or shown as nothing.
wxString ToWx(std::string_view text);

//! Whether ToWx reads `text` as ISO-8859-1 (it is not valid UTF-8).
bool ShownAsLatin1(std::string_view text);

//! The toolkit's text as narrow UTF-8 bytes (paths chosen in dialogs, typed map names and search text).
std::string ToNarrow(const wxString &text);

} // namespace nxgui
