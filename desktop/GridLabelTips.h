#pragma once

class wxGrid;

namespace nxgui {

//! Shows the whole label of a field as the tooltip of its label in the results grid while the mouse is over it:
//! the column labels in the horizontal view, the row labels in the vertical view (record numbers get none). A
//! label is cut at the width of its column, its tooltip never. The grid's table must be a ResultGridTable.
void AttachLabelTips(wxGrid &grid);

} // namespace nxgui
