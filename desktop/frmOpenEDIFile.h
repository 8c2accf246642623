#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>

//! The options dialog of Open EDI: the translation map (auto-match or a saved map), the five translation options,
//! the output format with its file name, and the most output a run writes (the output factor). The main window puts its
//! settings in and reads them back.
class frmOpenEDIFile : public wxDialog {
public:
    //! Ids of the dialog's own controls.
    enum { ID_OUTPUT_FORMAT = 1001, ID_BROWSE = 1002 };
    //! The output format labels, in list order; the first gives no output content.
    static const char *const FormatLabels[6];

    //! Builds the dialog and fills the map list from `configDbPath` ("Auto-match existing map" first, then every
    //! saved map in database order). The map list query is not guarded: an nxsl::ExceptionSl leaves it.
    frmOpenEDIFile(wxWindow *parent, const std::string &configDbPath, wxWindowID id = wxID_ANY,
                   const wxString &title = "Open EDI File", const wxPoint &pos = wxDefaultPosition,
                   const wxSize &size = wxSize(570, 417), long style = wxDEFAULT_DIALOG_STYLE);

    wxChoice *MapList() const { return mapList; }
    wxCheckBox *ValidateBox() const { return validateBox; }
    wxCheckBox *EnvelopeBox() const { return envelopeBox; }
    wxCheckBox *QualifierBox() const { return qualifierBox; }
    wxCheckBox *RepeatBox() const { return repeatBox; }
    wxCheckBox *VerticalViewBox() const { return verticalViewBox; }
    wxChoice *FormatList() const { return formatList; }
    wxTextCtrl *FileNameBox() const { return fileNameBox; }
    wxButton *BrowseButton() const { return browseButton; }
    //! The output factor: the most output, as a multiple of the input's size (0: no limit).
    wxSpinCtrl *OutputFactorBox() const { return outputFactorBox; }

    //! Enables the file name box exactly when the selected format is not "None".
    void UpdateFileNameBox();

private:
    void FillMapList(const std::string &configDbPath);
    void OnFormatChanged(wxCommandEvent &event);
    void OnBrowse(wxCommandEvent &event);

    wxChoice *mapList;
    wxCheckBox *validateBox;
    wxCheckBox *envelopeBox;
    wxCheckBox *qualifierBox;
    wxCheckBox *repeatBox;
    wxCheckBox *verticalViewBox;
    wxChoice *formatList;
    wxTextCtrl *fileNameBox;
    wxButton *browseButton;
    wxSpinCtrl *outputFactorBox;

    wxDECLARE_EVENT_TABLE();
};
