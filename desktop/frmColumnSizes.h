#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxSlider;
class wxStaticText;

//! The widths of the results grid's columns: the first (row label) column, or its automatic size, and every data
//! column. Both sliders run from 10 to 500 pixels; a value outside shows as the nearest limit. Each slider's value
//! shows beside it in pixels.
class frmColumnSizes : public wxDialog {
public:
    frmColumnSizes(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &position, const wxSize &size,
                   long style);

    //! Puts the settings into the controls; the first-column slider is enabled only while auto-size is off.
    void SetValues(int firstColSize, bool autoSizeFirst, int dataColsSize);
    int FirstColSize() const;
    bool AutoSizeFirst() const;
    int DataColsSize() const;

    wxSlider *FirstColumnSlider() const { return firstColumn; }
    wxCheckBox *AutoSizeCheck() const { return autoSize; }
    wxSlider *DataColumnsSlider() const { return dataColumns; }
    wxStaticText *FirstColumnValue() const { return firstValue; }
    wxStaticText *DataColumnsValue() const { return dataValue; }

    static constexpr int MinWidth = 10;
    static constexpr int MaxWidth = 500;
    static constexpr int AutoSizeId = 1001;

private:
    void OnAutoSize(wxCommandEvent &event);
    //! Writes the sliders' values into the texts beside them.
    void ShowValues();

    wxSlider *firstColumn = nullptr;
    wxCheckBox *autoSize = nullptr;
    wxSlider *dataColumns = nullptr;
    wxStaticText *firstValue = nullptr;
    wxStaticText *dataValue = nullptr;
};
