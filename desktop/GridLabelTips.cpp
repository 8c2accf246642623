#include "desktop/GridLabelTips.h"

#include "desktop/ResultGridTable.h"

#include <wx/grid.h>

namespace nxgui {

namespace {

//! The window's tooltip becomes `text`; none for an empty text. Set only on a change, so that a tooltip being
//! shown is not restarted by every move of the mouse.
void ShowTip(wxWindow &window, const wxString &text) {
    if (text.empty()) {
        if (window.GetToolTip() != nullptr)
            window.UnsetToolTip();
    } else if (window.GetToolTipText() != text) {
        window.SetToolTip(text);
    }
}

//! The field label under a point of a label window, given in that window's coordinates; empty where there is
//! no field label.
wxString ColumnTip(wxGrid &grid, const wxPoint &point) {
    auto *table = dynamic_cast<ResultGridTable *>(grid.GetTable());
    if (table == nullptr || table->IsVertical())
        return {};
    int x = 0;
    grid.CalcUnscrolledPosition(point.x, 0, &x, nullptr);
    const int col = grid.XToCol(x);
    return col == wxNOT_FOUND ? wxString() : table->GetColLabelValue(col);
}

wxString RowTip(wxGrid &grid, const wxPoint &point) {
    auto *table = dynamic_cast<ResultGridTable *>(grid.GetTable());
    if (table == nullptr || !table->IsVertical())
        return {};
    int y = 0;
    grid.CalcUnscrolledPosition(0, point.y, nullptr, &y);
    const int row = grid.YToRow(y);
    return row == wxNOT_FOUND ? wxString() : table->GetRowLabelValue(row);
}

} // namespace

void AttachLabelTips(wxGrid &grid) {
    // The grid's own handling of the label windows (resizing, selecting) follows: the events are skipped.
    wxWindow *colLabels = grid.GetGridColLabelWindow();
    colLabels->Bind(wxEVT_MOTION, [&grid, colLabels](wxMouseEvent &event) {
        event.Skip();
        ShowTip(*colLabels, ColumnTip(grid, event.GetPosition()));
    });
    wxWindow *rowLabels = grid.GetGridRowLabelWindow();
    rowLabels->Bind(wxEVT_MOTION, [&grid, rowLabels](wxMouseEvent &event) {
        event.Skip();
        ShowTip(*rowLabels, RowTip(grid, event.GetPosition()));
    });
}

} // namespace nxgui
