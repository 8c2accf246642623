/*
 * Walks a grid of cells row by row, knowing it only through a yes-or-no test per cell.
 * FindWithWrap runs FindNext and, when that misses, runs it once more from the top left; MarkAll
 * visits every cell and keeps no position.
 */
#include "desktop/GridSearch.h"

namespace GridSearch {

// The last column needs no special case: with 3 columns, (0, 2) gives column 3, the inner loop is
// skipped and the walk goes on at (1, 0).
bool FindNext(Position &position, int rows, int columns, const CellTest &matches) {
    int row = position.row;
    int column = position.column + 1;
    position.column = column;
    for (; row < rows; ++row, column = 0) {
        for (; column < columns; ++column) {
            if (matches(row, column)) {
                position.row = row;
                position.column = column;
                return true;
            }
        }
    }
    return false;
}

bool FindWithWrap(Position &position, const Position *current, int rows, int columns, const CellTest &matches) {
    if (current && current->row >= 0 && current->column >= 0)
        position = *current;
    if (FindNext(position, rows, columns, matches))
        return true;
    // The default column is -1, so the second pass begins at (0, 0).
    position = Position{};
    return FindNext(position, rows, columns, matches);
}

long long MarkAll(int rows, int columns, const CellTest &matches, const std::function<void(int, int)> &mark) {
    long long marked = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (matches(row, column)) {
                mark(row, column);
                ++marked;
            }
        }
    }
    return marked;
}

} // namespace GridSearch
