/*
 * Lays a gauge and a failure panel over two fields of the status bar. Neither child follows its
 * field by itself, so PlaceChildren fits both again on every resize and before each failure is
 * shown. The gauge's range bounds every value set after it, and the percentage text is worked out
 * from the two.
 */
#include "desktop/axStatusBar.h"

#include <algorithm>

wxBEGIN_EVENT_TABLE(axStatusBar, wxStatusBar) EVT_SIZE(axStatusBar::OnSize) wxEND_EVENT_TABLE()

    axStatusBar::axStatusBar(wxWindow *frame)
    : wxStatusBar(frame, wxID_ANY, wxST_SIZEGRIP, "statusBar") {
    // The percentage field needs room for "100 %" only, so the general field keeps room for its longest texts
    // ("3160540 cells bookmarked") at the window's smallest width.
    const int widths[] = {-1, 520, 120, 70};
    // The -1 field takes what the fixed fields (710 pixels together) leave. The fields must exist
    // before GetFieldRect is asked for one.
    SetFieldsCount(4, widths);
    wxRect field;
    GetFieldRect(GaugeField, field);
    gauge = new wxGauge(this, wxID_ANY, 100, field.GetPosition(), field.GetSize(), wxGA_HORIZONTAL, wxDefaultValidator,
                        "gauge");
    failurePanel = new wxPanel(this, wxID_ANY);
    failurePanel->SetBackgroundColour(GetBackgroundColour());
    failure = new wxStaticText(failurePanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    failure->SetForegroundColour(ErrorColour());
    failure->SetFont(failure->GetFont().Bold());
    failurePanel->Hide();
    PlaceChildren();
}

wxColour axStatusBar::ErrorColour() {
    return wxColour(192, 28, 40);
}

void axStatusBar::PlaceChildren() {
    wxRect field;
    if (GetFieldRect(GaugeField, field)) {
        gauge->Move(field.GetPosition());
        gauge->SetSize(field.GetSize());
    }
    if (GetFieldRect(RunStatusField, field)) {
        // Over the whole field, the text vertically centred like the field's own.
        failurePanel->SetSize(field);
        // A field 22 high with a text 16 high puts the label at y = 3. The max keeps the width
        // from going negative in a very narrow field.
        const int height = std::min(field.GetHeight(), failure->GetBestSize().GetHeight());
        failure->SetSize(2, (field.GetHeight() - height) / 2, std::max(field.GetWidth() - 4, 0), height);
    }
}

void axStatusBar::OnSize(wxSizeEvent &event) {
    PlaceChildren();
    // Skip lets the base class handle the resize too.
    event.Skip();
}

void axStatusBar::SetProgressRange(int range) {
    gauge->SetRange(range);
    gauge->Refresh();
}

void axStatusBar::SetProgressValue(int value) {
    const int range = gauge->GetRange();
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs low <= high.
    value = std::clamp(value, 0, std::max(range, 0));
    gauge->SetValue(value);
    gauge->Refresh();
    // Multiplied as long long, since value * 100 passes the int range from 21474837 on. The
    // division rounds down: 2 of 3 shows "66 %".
    const wxString percent =
        value > 0 && range > 0
            ? wxString::Format("%d %%", static_cast<int>(static_cast<long long>(value) * 100 / range))
            : wxString();
    if (GetStatusText(PercentField) != percent)
        SetStatusText(percent, PercentField);
}

void axStatusBar::SetRunStatus(const wxString &text) {
    failurePanel->Hide();
    SetStatusText(text, RunStatusField);
    Refresh();
}

void axStatusBar::ShowRunFailure(const wxString &text) {
    // SetLabelText shows an "&" in the message as it is, not as a mnemonic. The tooltip gives the
    // whole text when the label is cut with an ellipsis.
    failure->SetLabelText(text);
    failure->SetToolTip(text);
    PlaceChildren();
    failurePanel->Show();
    failurePanel->Refresh();
}
