#pragma once

#include <wx/dialog.h>

#include <string>

class wxChoice;

//! Picks one saved translation map by name, for the Load and Delete commands.
class frmSelectMap : public wxDialog {
public:
    //! `title` names the command: "Load Translation Map" or "Delete Translation Map".
    frmSelectMap(wxWindow *parent, const wxString &title);

    //! Lists the names of every saved map of `configDbPath` in database order and selects the first. Throws
    //! nxsl::ExceptionSl when the database cannot be read; the list is then empty.
    void FillMapList(const std::string &configDbPath);
    //! The selected name, or empty when nothing is selected.
    std::string SelectedMapName() const;

    wxChoice *MapList() const { return mapList; }

private:
    wxChoice *mapList = nullptr;
};
