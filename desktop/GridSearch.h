#pragma once

#include <functional>

//! The walk behind Find and Find And Bookmark over the results grid: row by row, left to right. The grid is
//! seen only through a test "does the cell at (row, column) contain the search text", so the walk runs over
//! the grid's own storage without building display strings.
namespace GridSearch {

//! Tells whether the cell at (row, column) contains the search text.
using CellTest = std::function<bool(int row, int column)>;

//! Where the last hit was; the next search starts at the cell after it.
struct Position {
    int row = 0;
    int column = -1;
};

//! Searches from the cell after `position`, row by row, to the end of the grid. On a hit `position` becomes the
//! hit and the result is true. Without one the result is false and only `position.column` has moved on by one.
bool FindNext(Position &position, int rows, int columns, const CellTest &matches);

//! The Find command: continues after `current` (the grid's current cell, when it has one) or else after the last
//! hit; at the end of the grid it starts once more from the top left. False when no cell matches.
bool FindWithWrap(Position &position, const Position *current, int rows, int columns, const CellTest &matches);

//! Calls `mark` for every matching cell, row by row; gives the number of cells marked.
long long MarkAll(int rows, int columns, const CellTest &matches, const std::function<void(int, int)> &mark);

} // namespace GridSearch
