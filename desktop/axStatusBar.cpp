#include "desktop/axStatusBar.h"

wxBEGIN_EVENT_TABLE(axStatusBar, wxStatusBar) EVT_SIZE(axStatusBar::OnSize) wxEND_EVENT_TABLE()

    axStatusBar::axStatusBar(wxWindow *frame)
    : wxStatusBar(frame, wxID_ANY, wxST_SIZEGRIP, "statusBar") {
    const int widths[] = {-1, 520, 120, 220};
    SetFieldsCount(4, widths);
    wxRect field;
    GetFieldRect(GaugeField, field);
    gauge = new wxGauge(this, wxID_ANY, 100, field.GetPosition(), field.GetSize(), wxGA_HORIZONTAL, wxDefaultValidator,
                        "gauge");
}

void axStatusBar::PlaceGauge() {
    wxRect field;
    if (!GetFieldRect(GaugeField, field))
        return;
    gauge->Move(field.GetPosition());
    gauge->SetSize(field.GetSize());
}

void axStatusBar::OnSize(wxSizeEvent &event) {
    PlaceGauge();
    event.Skip();
}

void axStatusBar::SetProgressRange(int range) {
    gauge->SetRange(range);
    gauge->Refresh();
}

void axStatusBar::SetProgressValue(int value) {
    gauge->SetValue(value < 0 ? 0 : (value > gauge->GetRange() ? gauge->GetRange() : value));
    gauge->Refresh();
}

void axStatusBar::SetRunStatus(const wxString &text) {
    SetStatusText(text, RunStatusField);
    Refresh();
}
