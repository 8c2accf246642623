/*
 * Adapts the record and field store to wxGrid, translating each grid cell into a (record, field)
 * pair for the current view. Fields are announced as they are added, while records gather in the
 * store until SyncGrid announces them together. The grid is told only the shown counts, so its own
 * idea of the size and the table's stay equal between notices. Changes to bookmarks or the current
 * hit also drop the grid's cached attribute, or the last cell asked for could keep its old colour.
 */
#include "desktop/ResultGridTable.h"

#include "desktop/WxText.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

namespace {

//! Draws the current hit in its own colours, also while it is selected: the grid draws a selected cell of a grid
//! without the focus (as after a Find from the toolbar) in the theme's colours, which may be white on light grey.
class HitRenderer : public wxGridCellStringRenderer {
public:
    // Passing false for the selected state makes the base renderer use the attribute's colours.
    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col, bool) override {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, false);
    }
    // Without this override a clone would be a plain string renderer and lose the hit's colours
    // under a selection.
    wxGridCellRenderer *Clone() const override { return new HitRenderer; }
};

} // namespace

// The table holds one reference to each attribute until its destructor; the hit attribute takes
// over the renderer.
ResultGridTable::ResultGridTable() : bookmarkAttr(new wxGridCellAttr), hitAttr(new wxGridCellAttr) {
    bookmarkAttr->SetBackgroundColour(wxTheColourDatabase->Find("LIGHT GREY"));
    hitAttr->SetBackgroundColour(CurrentHitColour());
    hitAttr->SetTextColour(*wxBLACK);
    hitAttr->SetRenderer(new HitRenderer);
}

ResultGridTable::~ResultGridTable() {
    bookmarkAttr->DecRef();
    hitAttr->DecRef();
}

wxColour ResultGridTable::SelectionColour() {
    return wxColour(0, 84, 166); // a deep blue, under white text
}

wxColour ResultGridTable::CurrentHitColour() {
    return wxColour(255, 221, 120); // amber: apart from the grey of the bookmarks and the white of other cells
}

// The old size is read before anything is cleared, as the delete notices need it: 3 fields and 10
// records in the vertical view give 3 rows and 10 columns.
void ResultGridTable::Reset(bool verticalView) {
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    store.Clear();
    hitRecord = hitField = -1;
    ForgetCachedAttr();
    fieldOfColumn.clear();
    shownRecords = 0;
    shownFields = 0;
    if (rows > 0)
        Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, rows);
    if (cols > 0)
        Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, cols);
    // Changed last, so the old size is measured in the old view; with both counts at 0 the table
    // is empty either way.
    vertical = verticalView;
}

void ResultGridTable::AddField(int engineColumn, std::string label) {
    if (engineColumn < 0)
        return;
    const int field = store.AddField(std::move(label));
    if (field < 0)
        return;
    // Engine columns may arrive with gaps: if the first one reported is 2, the list becomes -1,
    // -1, 0.
    if (fieldOfColumn.size() <= static_cast<std::size_t>(engineColumn))
        fieldOfColumn.resize(static_cast<std::size_t>(engineColumn) + 1, -1);
    fieldOfColumn[static_cast<std::size_t>(engineColumn)] = field;
    ++shownFields;
    Notify(vertical ? wxGRIDTABLE_NOTIFY_ROWS_APPENDED : wxGRIDTABLE_NOTIFY_COLS_APPENDED, 0, 1);
}

void ResultGridTable::SetCell(int engineColumn, std::string_view value) {
    if (engineColumn < 0 || static_cast<std::size_t>(engineColumn) >= fieldOfColumn.size())
        return;
    store.SetLastRecordCell(fieldOfColumn[static_cast<std::size_t>(engineColumn)], value);
}

// With 120 records stored and 100 shown, 20 are announced; a second call straight after finds
// nothing to add.
bool ResultGridTable::SyncGrid() {
    const int added = store.RecordCount() - shownRecords;
    if (added <= 0)
        return false;
    shownRecords = store.RecordCount();
    Notify(vertical ? wxGRIDTABLE_NOTIFY_COLS_APPENDED : wxGRIDTABLE_NOTIFY_ROWS_APPENDED, 0, added);
    return true;
}

void ResultGridTable::Notify(int id, int position, int count) {
    wxGrid *grid = GetView();
    if (grid == nullptr)
        return;
    // Append messages carry the count as their first number, delete messages the position and then
    // the count.
    const bool appended = id == wxGRIDTABLE_NOTIFY_ROWS_APPENDED || id == wxGRIDTABLE_NOTIFY_COLS_APPENDED;
    wxGridTableMessage message(this, id, appended ? count : position, count);
    grid->ProcessTableMessage(message);
}

std::string_view ResultGridTable::CellText(int row, int col) const {
    return store.Cell(RecordOf(row, col), FieldOf(row, col));
}

bool ResultGridTable::IsBookmarked(int row, int col) const {
    return store.IsBookmarked(RecordOf(row, col), FieldOf(row, col));
}

void ResultGridTable::SetBookmark(int row, int col, bool on) {
    store.SetBookmark(RecordOf(row, col), FieldOf(row, col), on);
    ForgetCachedAttr();
}

void ResultGridTable::ClearBookmarks() {
    store.ClearBookmarks();
    hitRecord = hitField = -1;
    ForgetCachedAttr();
}

void ResultGridTable::ReplaceBookmarks(std::vector<bool> marks, std::size_t count) {
    store.ReplaceBookmarks(std::move(marks), count);
    ForgetCachedAttr();
}

// Kept as record and field, not as row and column; one negative coordinate is enough to clear the
// hit.
void ResultGridTable::SetCurrentHit(int row, int col) {
    hitRecord = row < 0 || col < 0 ? -1 : RecordOf(row, col);
    hitField = row < 0 || col < 0 ? -1 : FieldOf(row, col);
    ForgetCachedAttr();
}

bool ResultGridTable::IsCurrentHit(int row, int col) const {
    return hitRecord >= 0 && RecordOf(row, col) == hitRecord && FieldOf(row, col) == hitField;
}

void ResultGridTable::ForgetCachedAttr() {
    if (auto *grid = dynamic_cast<ResultsGridView *>(GetView()))
        grid->ForgetCachedAttr();
}

// Counts what the grid was told, not what the store holds, so records awaiting SyncGrid stay out
// of its size.
int ResultGridTable::GetNumberRows() {
    return vertical ? shownFields : shownRecords;
}

int ResultGridTable::GetNumberCols() {
    return vertical ? shownRecords : shownFields;
}

bool ResultGridTable::IsEmptyCell(int row, int col) {
    return CellText(row, col).empty();
}

wxString ResultGridTable::GetValue(int row, int col) {
    return nxgui::ToWx(CellText(row, col));
}

void ResultGridTable::SetValue(int, int, const wxString &) {
    // The results are read only.
}

wxString ResultGridTable::GetRowLabelValue(int row) {
    if (vertical)
        return row < store.FieldCount() ? nxgui::ToWx(store.FieldLabel(row)) : wxString();
    return wxString::Format("%d", row + 1);
}

wxString ResultGridTable::GetColLabelValue(int col) {
    if (!vertical)
        return col < store.FieldCount() ? nxgui::ToWx(store.FieldLabel(col)) : wxString();
    return wxString::Format("%d", col + 1);
}

wxGridCellAttr *ResultGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) {
    // Tested before the bookmark, so a hit on a bookmarked cell shows the hit's colour.
    if (IsCurrentHit(row, col)) {
        // The grid releases the attribute it is given, so each return adds a reference and the
        // table's own survives.
        hitAttr->IncRef();
        return hitAttr;
    }
    if (IsBookmarked(row, col)) {
        bookmarkAttr->IncRef();
        return bookmarkAttr;
    }
    return wxGridTableBase::GetAttr(row, col, kind);
}
