#include "desktop/WxText.h"

namespace nxgui {

wxString ToWx(std::string_view text) {
    if (text.empty())
        return wxString();
    wxString wide = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for invalid UTF-8.
    if (wide.empty())
        wide = wxString(text.data(), wxConvISO8859_1, text.size());
    return wide;
}

bool ShownAsLatin1(std::string_view text) {
    // FromUTF8 gives an empty string for invalid UTF-8.
    return !text.empty() && wxString::FromUTF8(text.data(), text.size()).empty();
}

std::string ToNarrow(const wxString &text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace nxgui
