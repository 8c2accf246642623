#pragma once

#include "desktop/CellStore.h"

#include <wx/grid.h>

#include <string_view>

//! The results grid. wxGrid remembers the attribute of the last cell it asked for; a bookmark change must make it
//! forget that, which only a derived class may ask.
class ResultsGridView : public wxGrid {
public:
    using wxGrid::wxGrid;
    void ForgetCachedAttr() { ClearAttrCache(); }
};

//! The results grid's table: the cells of the last translation in compact storage (CellStore), shown in the
//! horizontal view (a grid row per record, a grid column per included field) or the vertical view (the two
//! swapped). The grid reads values, labels and the bookmark colour from here when it paints, so only visible
//! cells ever become toolkit strings.
//!
//! The grid learns of new records only through SyncGrid, which tells it how many rows and columns were added
//! since the last call; the window calls it when it yields and when a run ends, so the engine's cell calls never
//! wait for the grid.
class ResultGridTable : public wxGridTableBase {
public:
    ResultGridTable();
    ~ResultGridTable() override;

    //! Removes every cell, record, field and bookmark and tells the grid; the next results are shown in the
    //! vertical view when `vertical` is true.
    void Reset(bool vertical);
    bool IsVertical() const { return vertical; }

    //! Appends a field labelled `label` (segment name, "_", column name) and tells the grid at once.
    void AddField(int engineColumn, std::string label);
    //! Starts a new record; its grid row (or column) appears at the next SyncGrid.
    void AppendRecord() { store.AppendRecord(); }
    //! Sets the cell of the engine's column `engineColumn` in the last record.
    void SetCell(int engineColumn, std::string_view value);
    //! Tells the grid about records added since the last call. Gives true when anything was added.
    bool SyncGrid();

    int RecordCount() const { return store.RecordCount(); }
    int FieldCount() const { return store.FieldCount(); }
    //! The text of the grid cell (row, col) in the current view, as stored (narrow bytes).
    std::string_view CellText(int row, int col) const;

    //! Bookmarks, by grid cell: a bookmarked cell is painted light grey, every other one white.
    bool IsBookmarked(int row, int col) const;
    void SetBookmark(int row, int col, bool on);
    //! Removes every bookmark and the current hit's colour.
    void ClearBookmarks();
    //! Replaces every bookmark with `marks` (see CellStore::ReplaceBookmarks).
    void ReplaceBookmarks(std::vector<bool> marks, std::size_t count);

    //! The cell of the last hit of Find, painted in a colour of its own so that it stands out among the
    //! bookmarks; (-1, -1) for none.
    void SetCurrentHit(int row, int col);
    bool IsCurrentHit(int row, int col) const;
    //! The current hit's colour.
    static wxColour CurrentHitColour();
    //! The background of selected cells (with white text), the hit of a Find among them.
    static wxColour SelectionColour();

    const nxgui::CellStore &Store() const { return store; }

    // wxGridTableBase
    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString &value) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr *GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    //! (record, field) of a grid cell in the current view.
    int RecordOf(int row, int col) const { return vertical ? col : row; }
    int FieldOf(int row, int col) const { return vertical ? row : col; }
    //! Sends a rows or columns message to the grid, if one is attached.
    void Notify(int id, int position, int count);
    //! Makes the grid forget a cached bookmark colour.
    void ForgetCachedAttr();

    nxgui::CellStore store;
    bool vertical = true;
    //! Position of each engine column in the store; -1 for columns that were not reported.
    std::vector<int> fieldOfColumn;
    //! Records and fields the grid has been told about.
    int shownRecords = 0;
    int shownFields = 0;
    //! The one attribute of every bookmarked cell, and that of the current hit.
    wxGridCellAttr *bookmarkAttr;
    wxGridCellAttr *hitAttr;
    //! (record, field) of the current hit; -1 for none.
    int hitRecord = -1;
    int hitField = -1;
};
