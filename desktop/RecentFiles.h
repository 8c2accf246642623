#pragma once

#include <wx/string.h>

class wxFileHistory;
class wxMenu;

//! recent.ini: the desktop program's recently opened files, kept by the toolkit's file history in the
//! toolkit's own file configuration format (application "Parvolin", vendor "Quorvane", local file only).

namespace RecentFiles {

//! Attaches `history` to `fileMenu`, so that its entries show at the end of that menu, and loads the entries
//! stored in `path`. A missing file gives an empty history.
void Load(wxFileHistory &history, wxMenu *fileMenu, const wxString &path);

//! Writes the entries of `history` to `path` and flushes the file.
void Save(wxFileHistory &history, const wxString &path);

} // namespace RecentFiles
