#pragma once

#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

//! The main window's status bar: four fields (general text, run status, the progress gauge, the run's percentage)
//! with the gauge kept over field 2. A failed run is told in the run status field in the error colour.
class axStatusBar : public wxStatusBar {
public:
    explicit axStatusBar(wxWindow *frame);

    //! Field of the run status ("Started processing please wait...", "Finished processing").
    static constexpr int RunStatusField = 1;
    //! Field that holds the gauge.
    static constexpr int GaugeField = 2;
    //! Field of the run's percentage beside the gauge.
    static constexpr int PercentField = 3;

    //! The gauge's range and value; the percentage field shows the value as a share of the range ("42 %"), and
    //! nothing for 0.
    void SetProgressRange(int range);
    void SetProgressValue(int value);
    //! The run status text; ends the showing of a failure.
    void SetRunStatus(const wxString &text);
    //! Shows `text` over the run status field in the error colour, until the next SetRunStatus.
    void ShowRunFailure(const wxString &text);
    //! The failure shown over the run status field, or none.
    const wxStaticText *RunFailure() const { return failurePanel->IsShown() ? failure : nullptr; }
    wxGauge *Gauge() const { return gauge; }

    //! The colour of failures: a strong red that reads on the light and the dark themes' bars.
    static wxColour ErrorColour();

private:
    void OnSize(wxSizeEvent &event);
    void PlaceChildren();

    wxGauge *gauge;
    //! Covers the run status field while a failure is shown (a label alone would let the field's text show
    //! through); holds the failure's text.
    wxPanel *failurePanel;
    wxStaticText *failure;

    wxDECLARE_EVENT_TABLE();
};
