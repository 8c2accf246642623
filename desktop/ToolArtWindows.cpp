/*
 * Serves two art ids from pixmaps compiled into the program and leaves all others to the art
 * provider.
 */
#include "desktop/ToolArt.h"

#include "desktop/find.xpm"
#include "desktop/find_2x.xpm"
#include "desktop/folder.xpm"
#include "desktop/folder_2x.xpm"

namespace nxgui {

wxBitmapBundle ToolArt(const wxArtID &id, const wxSize &size) {
    // `size` plays no part here: the pixmaps fix both sizes.
    if (id == wxART_FIND)
        return wxBitmapBundle::FromBitmaps(wxBitmap(find_xpm), wxBitmap(find_2x_xpm));
    if (id == wxART_FOLDER)
        return wxBitmapBundle::FromBitmaps(wxBitmap(folder_xpm), wxBitmap(folder_2x_xpm));
    return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, size);
}

} // namespace nxgui
