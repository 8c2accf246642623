// The map view (the two property grids), the record count choice and the column sizes of the results grid.

#include "common/ExceptionCo.h"
#include "common/SValidate.h"
#include "desktop/DatabaseAdvice.h"
#include "desktop/MainFrm.h"
#include "desktop/MapView.h"
#include "desktop/ResultGridTable.h"
#include "desktop/WxText.h"
#include "desktop/frmColumnSizes.h"
#include "storage/Connection.h"
#include "storage/TableMapField.h"

#include <wx/msgdlg.h>

#include <algorithm>

namespace {

const char *const kReloadQuestion = "Do you want to reload same EDI file?";
const char *const kUnexpected = "Unable to save the translation map.";

// A ticked or cleared box sets the flag on every field of that name and saves the map at once. When the save
// fails, the flags are put back and the view is rebuilt from them, so the view, the next run and config.db agree.
void ChangeFieldFlag(MainFrm &frame, wxPropertyGridEvent &event, MapView::Flag flag) {
    const wxPGProperty *property = event.GetProperty();
    nxedi::TableMappings *map = frame.CurrentMap();
    if (!property || !map)
        return;
    const std::string name = MapView::FieldName(*property);
    const std::vector<int> previous = MapView::SetFlag(*map, flag, name, property->GetValue().GetBool());
    const int fieldsBefore = map->FieldCount();
    try {
        nxsl::Connection::RequireExisting(frame.ConfigDbPath());
        map->Save();
        frame.RefreshTitle();
        // Fields that another program deleted meanwhile have left the map with the save.
        if (map->FieldCount() != fieldsBefore)
            frame.CallAfter([&frame] { frame.RefreshMapView(); });
    } catch (...) {
        MapView::Restore(*map, flag, name, previous);
        frame.ShowError(nxgui::ToWx(nxgui::CurrentFailureLines(kUnexpected)));
        // The grid is inside its change event: rebuild it once the event is done.
        frame.CallAfter([&frame] { frame.RefreshMapView(); });
    }
}

} // namespace

void MainFrm::RefreshMapView() {
    MapView::Fill(*includedFieldsGrid, *filledEmptyFieldsGrid, currentMap.get());
}

void MainFrm::FillRecordCountChoice() {
    recordCountChoice->Clear();
    if (!currentMap)
        return;
    for (int count : MapView::RecordCounts(*currentMap))
        recordCountChoice->Append(wxString::Format("%d", count));
    const int records = resultsTable->IsVertical() ? resultsGrid->GetNumberCols() : resultsGrid->GetNumberRows();
    recordCountChoice->SetStringSelection(wxString::Format("%d", records));
}

void MainFrm::OnSetColumnSizes(wxCommandEvent &) {
    try {
        // 1), 2)
        frmColumnSizes dialog(this, wxID_ANY, "Column Sizes", wxDefaultPosition, wxSize(562, 216),
                              wxDEFAULT_DIALOG_STYLE);
        dialog.SetValues(firstColSize, autoSizeFirst, dataColsSize);
        // 3)
        if (dialog.ShowModal() != wxID_OK)
            return;
        firstColSize = dialog.FirstColSize();
        autoSizeFirst = dialog.AutoSizeFirst();
        dataColsSize = dialog.DataColsSize();
        resultsGrid->BeginBatch();
        // The sliders go down to 10 pixels, below the grid's own smallest column width.
        resultsGrid->SetColMinimalAcceptableWidth(frmColumnSizes::MinWidth);
        ApplyRowLabelWidth();
        for (int col = 0; col < resultsGrid->GetNumberCols(); ++col)
            resultsGrid->SetColSize(col, dataColsSize);
        resultsGrid->EndBatch();
    } catch (const nxco::ExceptionCo &failure) {
        // 4)
        ShowError(nxgui::ToWx(failure.GetString()));
    }
}

// A choice of record count saves the map with its new key field at once. When the save fails, the field flags
// are put back as they were stored, so the map view, the next run and config.db agree.
void MainFrm::OnRecordCount(wxCommandEvent &) {
    // 1)
    const int selection = recordCountChoice->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    // 2)
    if (currentMap) {
        const int count = nxco::SValidate::TextToInt(nxgui::ToNarrow(recordCountChoice->GetString(selection)));
        const std::vector<int> previous = MapView::SetLoopByCount(*currentMap, count);
        const int fieldsBefore = currentMap->FieldCount();
        try {
            nxsl::Connection::RequireExisting(configDbPath);
            currentMap->Save();
            if (currentMap->FieldCount() != fieldsBefore)
                RefreshMapView();
        } catch (...) {
            MapView::RestoreLoops(*currentMap, previous);
            ShowError(nxgui::ToWx(nxgui::CurrentFailureLines(kUnexpected)));
            RefreshMapView();
            return;
        }
        RefreshTitle();
    }
    // 3)
    if (wxMessageBox(kReloadQuestion, "Confirm", wxOK | wxCANCEL, this) == wxOK)
        OpenEdiFile(currentEdiFile);
}

void MainFrm::OnIncludedFieldChanged(wxPropertyGridEvent &event) {
    ChangeFieldFlag(*this, event, MapView::Flag::Usage);
}

void MainFrm::OnFilledEmptyFieldChanged(wxPropertyGridEvent &event) {
    ChangeFieldFlag(*this, event, MapView::Flag::Repeat);
}
