#pragma once

#include <wx/gauge.h>
#include <wx/statusbr.h>

//! The main window's status bar: four fields (general text, run status, the progress gauge, an empty field) with
//! the gauge kept over field 2.
class axStatusBar : public wxStatusBar {
public:
    explicit axStatusBar(wxWindow *frame);

    //! Field of the run status ("Started processing please wait...", "Finished processing").
    static constexpr int RunStatusField = 1;
    //! Field that holds the gauge.
    static constexpr int GaugeField = 2;

    void SetProgressRange(int range);
    void SetProgressValue(int value);
    void SetRunStatus(const wxString &text);
    wxGauge *Gauge() const { return gauge; }

private:
    void OnSize(wxSizeEvent &event);
    void PlaceGauge();

    wxGauge *gauge;

    wxDECLARE_EVENT_TABLE();
};
