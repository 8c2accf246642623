#include "desktop/WxText.h"

#include "common/Utf8.h"

namespace nxgui {

wxString ToWx(std::string_view text) {
    if (text.empty())
        return wxString();
    // Checked here by the shared rule, so the toolkit's own check is not needed.
    if (nxco::Utf8::IsValid(text))
        return wxString::FromUTF8Unchecked(text.data(), text.size());
    const std::string valid = nxco::Utf8::From(text);
    return wxString::FromUTF8Unchecked(valid.data(), valid.size());
}

std::string ToNarrow(const wxString &text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace nxgui
