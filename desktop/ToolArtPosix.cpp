/*
 * Hands each tool picture request unchanged to the toolkit's art provider.
 */
#include "desktop/ToolArt.h"

namespace nxgui {

wxBitmapBundle ToolArt(const wxArtID &id, const wxSize &size) {
    return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, size);
}

} // namespace nxgui
