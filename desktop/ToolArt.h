#pragma once

#include <wx/artprov.h>
#include <wx/bmpbndl.h>

namespace nxgui {

//! The picture of a toolbar tool for the stock art `id`, in `size` and twice it. On Linux the theme's stock art;
//! on Windows the same, except for wxART_FIND and wxART_FOLDER, whose stock pictures the shell may lack (a blank
//! page then stands in for them): those are the program's own.
wxBitmapBundle ToolArt(const wxArtID &id, const wxSize &size);

} // namespace nxgui
