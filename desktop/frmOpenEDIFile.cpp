/*
 * Builds the dialog in four blocks from top to bottom: map, options, output file, buttons. The
 * constructor then fills the map list from the database, sets the file name box to suit the format
 * and fits the window, in that order. The choices live only in the controls, which the caller
 * reads and writes through the accessors. After that only two events are handled here: a change of
 * format and the browse button.
 */
#include "desktop/frmOpenEDIFile.h"

#include "desktop/DialogFit.h"
#include "desktop/WxText.h"
#include "storage/Connection.h"
#include "storage/Query.h"
#include "storage/TranslationOptions.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

// The position in this array is the selection index of the format list. "None" must stay first,
// because UpdateFileNameBox takes any index above 0 as a real format. With fewer than six labels
// the rest would be null pointers, which the constructor's loop would pass to Append.
const char *const frmOpenEDIFile::FormatLabels[6] = {"None", "CSV", "CSV Vertical", "XML", "JSON", "JSON Lines"};

namespace {

//! The help texts are wrapped at this width (pixels).
constexpr int kHelpWidth = 520;

} // namespace

// Events are matched by id, so the format list and the browse button must be created with these
// two ids for their handlers to run.
wxBEGIN_EVENT_TABLE(frmOpenEDIFile, wxDialog)
    EVT_CHOICE(frmOpenEDIFile::ID_OUTPUT_FORMAT, frmOpenEDIFile::OnFormatChanged)
        EVT_BUTTON(frmOpenEDIFile::ID_BROWSE, frmOpenEDIFile::OnBrowse) wxEND_EVENT_TABLE()

            frmOpenEDIFile::frmOpenEDIFile(wxWindow *parent, const std::string &configDbPath, wxWindowID id,
                                           const wxString &title, const wxPoint &pos, const wxSize &size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto *top = new wxBoxSizer(wxVERTICAL);

    // 1) Translation map.
    auto *mapGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Translation Map");
    wxWindow *mapBox = mapGroup->GetStaticBox();
    auto *mapRow = new wxBoxSizer(wxHORIZONTAL);
    mapRow->Add(new wxStaticText(mapBox, wxID_ANY, "Use translation map : "), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Empty until FillMapList runs at the end of the constructor.
    mapList = new wxChoice(mapBox, wxID_ANY);
    mapRow->Add(mapList, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mapGroup->Add(mapRow, 0, wxEXPAND | wxALL, 5);
    auto *autoMatch = new wxStaticText(mapBox, wxID_ANY,
                                       "Auto-match map tries to match to existing translation map. If no previous "
                                       "map matches, creates new map.");
    // Without the wrap the text would stay on one line and ask for a far wider dialog.
    autoMatch->Wrap(kHelpWidth);
    mapGroup->Add(autoMatch, 0, wxALL, 5);
    auto *matchRule = new wxStaticText(mapBox, wxID_ANY,
                                       "Translator will use ISA-SenderId and ST-Transaction Number to make a match "
                                       "(for EDIFACT, UNB-Sender and UNH-Message Type). If none of previous "
                                       "translation maps match new EDI file, new map will be created.");
    matchRule->Wrap(kHelpWidth);
    mapGroup->Add(matchRule, 0, wxALL, 5);
    top->Add(mapGroup, 0, wxEXPAND | wxALL, 5);

    // 2) Translation options.
    auto *optionsGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Translation Options");
    wxWindow *optionsBox = optionsGroup->GetStaticBox();
    validateBox = new wxCheckBox(optionsBox, wxID_ANY, "Basic EDI validation");
    envelopeBox = new wxCheckBox(optionsBox, wxID_ANY, "Include EDI Envelope fields");
    qualifierBox = new wxCheckBox(optionsBox, wxID_ANY, "Include Qualifier fields");
    repeatBox = new wxCheckBox(optionsBox, wxID_ANY, "Repeated values in numbered columns");
    verticalViewBox = new wxCheckBox(optionsBox, wxID_ANY, "Vertical View");
    // The boxes appear in the order of this list. They start unchecked; the caller sets them from
    // its own settings.
    for (wxCheckBox *box : {validateBox, envelopeBox, qualifierBox, repeatBox, verticalViewBox})
        optionsGroup->Add(box, 0, wxALL, 5);
    top->Add(optionsGroup, 0, wxEXPAND | wxALL, 5);

    // 3) Output file.
    auto *outputGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Translation Output File");
    wxWindow *outputBox = outputGroup->GetStaticBox();
    auto *formatRow = new wxBoxSizer(wxHORIZONTAL);
    formatRow->Add(new wxStaticText(outputBox, wxID_ANY, "Output file : "), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    formatList = new wxChoice(outputBox, ID_OUTPUT_FORMAT);
    for (const char *label : FormatLabels)
        formatList->Append(label);
    // Starts on "None". Selecting from code sends no choice event, which is why the constructor
    // calls UpdateFileNameBox itself further down.
    formatList->SetSelection(0);
    formatList->SetMinSize(wxSize(150, -1));
    formatRow->Add(formatList, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    outputGroup->Add(formatRow, 0, wxEXPAND | wxALL, 5);
    auto *fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(outputBox, wxID_ANY, "File name :"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    fileNameBox = new wxTextCtrl(outputBox, wxID_ANY, wxEmptyString);
    fileRow->Add(fileNameBox, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    browseButton = new wxButton(outputBox, ID_BROWSE, "...", wxDefaultPosition, wxSize(40, -1));
    fileRow->Add(browseButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    outputGroup->Add(fileRow, 0, wxEXPAND | wxALL, 5);
    // A malformed file can make a table of far more bytes than itself; the run refuses to write one past this.
    auto *factorRow = new wxBoxSizer(wxHORIZONTAL);
    factorRow->Add(new wxStaticText(outputBox, wxID_ANY, "Largest output :"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The control accepts 0, which stands for no limit, up to 999999999, which still fits a 32-bit
    // int. As an example, a factor of 50 with an input of 2 MB allows 100 MB of output.
    outputFactorBox = new wxSpinCtrl(outputBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0, 999999999, nxedi::TranslationOptions::kDefaultMaxOutputFactor);
    factorRow->Add(outputFactorBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    factorRow->Add(new wxStaticText(outputBox, wxID_ANY, "times the input file's size (0: no limit)"), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    outputGroup->Add(factorRow, 0, wxEXPAND | wxALL, 5);
    top->Add(outputGroup, 0, wxEXPAND | wxALL, 5);

    // 4) OK and Cancel.
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);

    // Runs once the list control exists and before the fit, so that a long map name counts in the
    // dialog's width.
    FillMapList(configDbPath);
    UpdateFileNameBox();
    nxgui::FitAtLeast(*this, size);
    nxgui::CentreOnParentWhenShown(*this);
    if (wxWindow *ok = FindWindow(wxID_OK))
        ok->SetFocus();
}

// Index 0 is the auto-match entry, so the first saved map sits at index 1. A caller should tell
// auto-match by the index and not by the text, since a saved map could bear the same words.
void frmOpenEDIFile::FillMapList(const std::string &configDbPath) {
    mapList->Clear();
    mapList->Append("Auto-match existing map");
    mapList->SetSelection(0);
    nxsl::Connection connection(configDbPath);
    // Declared after the connection, so it is destroyed first and never outlives the connection it
    // was made from.
    nxsl::Query query(connection);
    // No ORDER BY, so the names come as the database gives them. The name is read by its column
    // name, so the order of the table's columns does not matter.
    query.Prepare("SELECT * FROM mapnames");
    while (query.Step())
        mapList->Append(nxgui::ToWx(query.GetTextOrEmpty("mapname")));
}

void frmOpenEDIFile::UpdateFileNameBox() {
    // Both "None" (0) and no selection (-1) disable the box; text already typed stays in it. Code
    // that sets the format through FormatList must call this afterwards, as no event does it then.
    fileNameBox->Enable(formatList->GetSelection() > 0);
}

void frmOpenEDIFile::OnFormatChanged(wxCommandEvent &) {
    UpdateFileNameBox();
}

void frmOpenEDIFile::OnBrowse(wxCommandEvent &) {
    // The save style lets the user name a file that does not exist yet.
    wxFileDialog chooser(this, "Output File", wxEmptyString, wxEmptyString, "All files (*.*)|*.*", wxFD_SAVE,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    chooser.CentreOnParent();
    // On Cancel the name already in the box is kept.
    if (chooser.ShowModal() == wxID_OK)
        fileNameBox->SetValue(chooser.GetPath());
}
