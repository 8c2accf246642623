/*
 * Shows a dialog with one list of saved map names. The constructor only builds the controls; the
 * caller runs FillMapList before showing the dialog and reads SelectedMapName afterwards.
 */
#include "desktop/frmSelectMap.h"

#include "desktop/DialogFit.h"
#include "desktop/WxText.h"
#include "storage/Connection.h"
#include "storage/Query.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

// Both the size the dialog is created with and the size handed to each fit.
const wxSize kGivenSize(533, 160);

} // namespace

frmSelectMap::frmSelectMap(wxWindow *parent, const wxString &title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, kGivenSize, wxDEFAULT_DIALOG_STYLE) {
    auto *top = new wxBoxSizer(wxVERTICAL);
    auto *group = new wxStaticBoxSizer(wxVERTICAL, this, "Translation Map");
    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, "Translation map : "), 0,
             wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mapList = new wxChoice(group->GetStaticBox(), wxID_ANY);
    row->Add(mapList, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(row, 0, wxEXPAND | wxALL, 5);
    top->Add(group, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    nxgui::FitAtLeast(*this, kGivenSize);
    nxgui::CentreOnParentWhenShown(*this);
}

void frmSelectMap::FillMapList(const std::string &configDbPath) {
    mapList->Clear();
    nxsl::Connection::RequireExisting(configDbPath);
    nxsl::Connection connection(configDbPath);
    nxsl::Query query(connection);
    query.Prepare("SELECT * FROM mapnames");
    while (query.Step())
        mapList->Append(nxgui::ToWx(query.GetTextOrEmpty("mapname")));
    // With no saved maps nothing is selected, and SelectedMapName gives an empty string.
    if (mapList->GetCount() > 0)
        mapList->SetSelection(0);
    // A long name widens the dialog.
    nxgui::FitAtLeast(*this, kGivenSize);
}

std::string frmSelectMap::SelectedMapName() const {
    const int selection = mapList->GetSelection();
    // wxNOT_FOUND is -1 and must be caught before the cast, which would turn it into a huge index.
    // Empty therefore tells the caller that there is no map to act on.
    if (selection == wxNOT_FOUND)
        return {};
    return nxgui::ToNarrow(mapList->GetString(static_cast<unsigned>(selection)));
}
