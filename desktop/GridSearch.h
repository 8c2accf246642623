#pragma once

#include <algorithm>
#include <functional>

//! The walk behind Find and Find And Bookmark over the results grid: row by row, left to right. The grid is
//! seen only through a test "does the cell at (row, column) contain the search text", so the walk runs over
//! the grid's own storage without building display strings. A long walk reports its progress between slices of
//! cells and stops when asked to.
namespace GridSearch {

//! Called between slices of a walk with the share of the work done (0 to 1); gives false to stop the walk.
using Pace = std::function<bool(double done)>;

//! Cells tested between two calls of a Pace.
constexpr long long kSliceCells = 1 << 16;

//! Where the last hit was; the next search starts at the cell after it.
struct Position {
    int row = 0;
    int column = -1;
};

enum class Outcome { Found, NotFound, Stopped };

//! Walks from the cell after `position`, row by row, testing at most `limit` cells. On a hit `position` becomes
//! the hit. Without one only `position.column` has moved on by one. `walked` counts the cells tested, of `total`
//! for the progress given to `pace`.
template <class Test>
Outcome Walk(Position &position, int rows, int columns, long long limit, const Test &matches, const Pace &pace,
             long long total, long long &walked) {
    int row = position.row;
    int column = position.column + 1;
    position.column = column;
    if (row < 0) {
        row = 0;
        column = 0;
    }
    long long left = limit;
    long long untilPace = kSliceCells - walked % kSliceCells;
    for (; row < rows; ++row, column = 0) {
        for (; column < columns; ++column) {
            if (left-- == 0)
                return Outcome::NotFound;
            if (--untilPace == 0) {
                untilPace = kSliceCells;
                if (pace && !pace(static_cast<double>(walked) / static_cast<double>(std::max(total, 1LL))))
                    return Outcome::Stopped;
            }
            ++walked;
            if (matches(row, column)) {
                position.row = row;
                position.column = column;
                return Outcome::Found;
            }
        }
    }
    return Outcome::NotFound;
}

//! Searches from the cell after `position`, row by row, to the end of the grid, testing each cell with `matches`
//! (row, column). On a hit `position` becomes the hit. Without one only `position.column` has moved on by one.
template <class Test>
Outcome FindNext(Position &position, int rows, int columns, const Test &matches, const Pace &pace) {
    const long long total = static_cast<long long>(std::max(rows, 0)) * std::max(columns, 0);
    long long walked = 0;
    return Walk(position, rows, columns, total, matches, pace, total, walked);
}

//! The Find command: continues after `current` (the grid's current cell, when it has one) or else after the last
//! hit; at the end of the grid it starts once more from the top left, up to the cell it started after (the cells
//! after that were just tested). NotFound when no cell matches, `position` then being (0, 0).
template <class Test>
Outcome FindWithWrap(Position &position, const Position *current, int rows, int columns, const Test &matches,
                     const Pace &pace) {
    if (current && current->row >= 0 && current->column >= 0)
        position = *current;
    const long long total = static_cast<long long>(std::max(rows, 0)) * std::max(columns, 0);
    const Position start = position;
    long long walked = 0;
    const Outcome outcome = Walk(position, rows, columns, total, matches, pace, total, walked);
    if (outcome != Outcome::NotFound)
        return outcome;
    position = Position{};
    long long upToStart = total; // a start below the last row: nothing was tested
    if (start.row < 0)
        upToStart = 0; // a start above the first row: everything was tested
    else if (start.row < rows)
        upToStart = std::clamp(static_cast<long long>(start.row) * columns + std::min(start.column, columns - 1) + 1,
                               0LL, total);
    return Walk(position, rows, columns, upToStart, matches, pace, total, walked);
}

} // namespace GridSearch
