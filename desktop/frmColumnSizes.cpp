#include "desktop/frmColumnSizes.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

int ClampWidth(int width) {
    return std::clamp(width, frmColumnSizes::MinWidth, frmColumnSizes::MaxWidth);
}

} // namespace

frmColumnSizes::frmColumnSizes(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &position,
                               const wxSize &size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto *top = new wxBoxSizer(wxVERTICAL);
    auto *group = new wxStaticBoxSizer(wxVERTICAL, this, "Column Sizes");
    wxWindow *box = group->GetStaticBox();

    auto *firstRow = new wxBoxSizer(wxHORIZONTAL);
    firstRow->Add(new wxStaticText(box, wxID_ANY, "First column : ", wxDefaultPosition, wxSize(90, -1)), 0,
                  wxALL | wxALIGN_CENTER_VERTICAL, 5);
    firstColumn =
        new wxSlider(box, wxID_ANY, 200, MinWidth, MaxWidth, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
    firstRow->Add(firstColumn, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    autoSize = new wxCheckBox(box, AutoSizeId, "Auto-size to fit all text in first column");
    firstRow->Add(autoSize, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(firstRow, 0, wxEXPAND | wxALL, 5);

    auto *dataRow = new wxBoxSizer(wxHORIZONTAL);
    dataRow->Add(new wxStaticText(box, wxID_ANY, "Data columns :", wxDefaultPosition, wxSize(90, -1)), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
    dataColumns =
        new wxSlider(box, wxID_ANY, 200, MinWidth, MaxWidth, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL);
    dataRow->Add(dataColumns, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(dataRow, 0, wxEXPAND | wxALL, 5);

    top->Add(group, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    Layout();
    if (wxWindow *ok = FindWindow(wxID_OK))
        ok->SetFocus();

    autoSize->Bind(wxEVT_CHECKBOX, &frmColumnSizes::OnAutoSize, this);
}

void frmColumnSizes::SetValues(int firstColSize, bool autoSizeFirst, int dataColsSize) {
    firstColumn->SetValue(ClampWidth(firstColSize));
    autoSize->SetValue(autoSizeFirst);
    dataColumns->SetValue(ClampWidth(dataColsSize));
    firstColumn->Enable(!autoSizeFirst);
}

int frmColumnSizes::FirstColSize() const {
    return firstColumn->GetValue();
}

bool frmColumnSizes::AutoSizeFirst() const {
    return autoSize->GetValue();
}

int frmColumnSizes::DataColsSize() const {
    return dataColumns->GetValue();
}

void frmColumnSizes::OnAutoSize(wxCommandEvent &) {
    firstColumn->Enable(!autoSize->GetValue());
}
