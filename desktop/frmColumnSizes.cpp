/*
 * Builds a dialog of two width sliders and an auto-size check box. The controls themselves hold
 * the settings: SetValues writes them and the getters read them back, with no second copy to keep
 * in step. Slider moves and SetValues both end in ShowValues, which renews the pixel texts.
 */
#include "desktop/frmColumnSizes.h"

#include "desktop/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// A width of 5 becomes 10 and one of 800 becomes 500. The getters then give the limit, not the
// width that was passed in.
int ClampWidth(int width) {
    return std::clamp(width, frmColumnSizes::MinWidth, frmColumnSizes::MaxWidth);
}

wxString PixelsText(int width) {
    return wxString::Format("%d px", width);
}

//! The text beside a slider that shows its value; as wide as the largest value, so the row does not move.
wxStaticText *NewValueText(wxWindow *parent) {
    auto *text = new wxStaticText(parent, wxID_ANY, PixelsText(frmColumnSizes::MaxWidth), wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    // Measured while the label still holds "500 px". wxST_NO_AUTORESIZE then keeps a later,
    // shorter text from shrinking it.
    text->SetMinSize(text->GetBestSize());
    return text;
}

} // namespace

frmColumnSizes::frmColumnSizes(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &position,
                               const wxSize &size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto *top = new wxBoxSizer(wxVERTICAL);
    auto *group = new wxStaticBoxSizer(wxVERTICAL, this, "Column Sizes");
    // The group's controls are made as children of the static box, not of the dialog, so every
    // control below takes `box` as its parent.
    wxWindow *box = group->GetStaticBox();

    auto *firstRow = new wxBoxSizer(wxHORIZONTAL);
    auto *firstLabel = new wxStaticText(box, wxID_ANY, "First column : ");
    firstRow->Add(firstLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    firstColumn =
        new wxSlider(box, wxID_ANY, 200, MinWidth, MaxWidth, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
    // Proportion 1 gives the slider the row's spare width; the label, the value and the check box
    // keep their own.
    firstRow->Add(firstColumn, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    firstValue = NewValueText(box);
    firstRow->Add(firstValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    autoSize = new wxCheckBox(box, AutoSizeId, "Auto-size to fit all text in first column");
    firstRow->Add(autoSize, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(firstRow, 0, wxEXPAND | wxALL, 5);

    auto *dataRow = new wxBoxSizer(wxHORIZONTAL);
    auto *dataLabel = new wxStaticText(box, wxID_ANY, "Data columns :");
    dataRow->Add(dataLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    dataColumns =
        new wxSlider(box, wxID_ANY, 200, MinWidth, MaxWidth, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
    dataRow->Add(dataColumns, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    dataValue = NewValueText(box);
    dataRow->Add(dataValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(dataRow, 0, wxEXPAND | wxALL, 5);

    // Both labels as wide as the wider text, and at least 90 pixels: the sliders start in one line.
    const int labelWidth = std::max({90, firstLabel->GetBestSize().x, dataLabel->GetBestSize().x});
    // Set before the dialog is fitted, so the layout is worked out with the common label width.
    firstLabel->SetMinSize(wxSize(labelWidth, -1));
    dataLabel->SetMinSize(wxSize(labelWidth, -1));

    top->Add(group, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    nxgui::FitAtLeast(*this, size);
    nxgui::CentreOnParentWhenShown(*this);
    // The button sizer made the OK button, so it is looked up by its id. Without one the focus
    // stays where it is.
    if (wxWindow *ok = FindWindow(wxID_OK))
        ok->SetFocus();

    autoSize->Bind(wxEVT_CHECKBOX, &frmColumnSizes::OnAutoSize, this);
    firstColumn->Bind(wxEVT_SLIDER, [this](wxCommandEvent &) { ShowValues(); });
    dataColumns->Bind(wxEVT_SLIDER, [this](wxCommandEvent &) { ShowValues(); });
    // The value texts still read "500 px" from NewValueText; this puts the sliders' starting 200
    // there.
    ShowValues();
}

// Setting controls from code sends no slider or check box event, so the enabling and the value
// texts are brought up to date here, not left to the handlers.
void frmColumnSizes::SetValues(int firstColSize, bool autoSizeFirst, int dataColsSize) {
    firstColumn->SetValue(ClampWidth(firstColSize));
    autoSize->SetValue(autoSizeFirst);
    dataColumns->SetValue(ClampWidth(dataColsSize));
    firstColumn->Enable(!autoSizeFirst);
    firstValue->Enable(!autoSizeFirst);
    ShowValues();
}

void frmColumnSizes::ShowValues() {
    firstValue->SetLabel(PixelsText(firstColumn->GetValue()));
    dataValue->SetLabel(PixelsText(dataColumns->GetValue()));
}

// Gives the slider's width even while auto-size has it disabled, so a caller needs AutoSizeFirst
// to know whether the width applies.
int frmColumnSizes::FirstColSize() const {
    return firstColumn->GetValue();
}

bool frmColumnSizes::AutoSizeFirst() const {
    return autoSize->GetValue();
}

int frmColumnSizes::DataColsSize() const {
    return dataColumns->GetValue();
}

// Changes only what is enabled. The slider keeps its position, so clearing the box brings back the
// width chosen before.
void frmColumnSizes::OnAutoSize(wxCommandEvent &) {
    firstColumn->Enable(!autoSize->GetValue());
    firstValue->Enable(!autoSize->GetValue());
}
