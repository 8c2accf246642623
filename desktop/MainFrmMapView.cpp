// The map view (the two property grids), the record count choice and the results tools: find, bookmarks and
// column sizes.

#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"

void MainFrm::RefreshMapView() {
    includedFieldsGrid->Clear();
    filledEmptyFieldsGrid->Clear();
}

void MainFrm::FillRecordCountChoice() {
    recordCountChoice->Clear();
}

bool MainFrm::FindNext(const wxString &) {
    return false;
}

void MainFrm::ClearBookmarks() {
    resultsTable->ClearBookmarks();
}

void MainFrm::OnSetColumnSizes(wxCommandEvent &) {}

void MainFrm::OnFind(wxCommandEvent &) {}

void MainFrm::OnFindAndBookmark(wxCommandEvent &) {}

void MainFrm::OnClearBookmarks(wxCommandEvent &) {
    ClearBookmarks();
    resultsGrid->ForceRefresh();
}

void MainFrm::OnRecordCount(wxCommandEvent &) {}

void MainFrm::OnIncludedFieldChanged(wxPropertyGridEvent &) {}

void MainFrm::OnFilledEmptyFieldChanged(wxPropertyGridEvent &) {}
