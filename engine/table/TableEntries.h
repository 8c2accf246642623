#pragma once

#include "engine/syntax/CompactOffsets.h"
#include "engine/syntax/MappedArray.h"

#include <cstddef>
#include <cstdint>

namespace nxedi {

//! The stored values of one table column, in row order: for each, its row and the reference to its text. Rows
//! take about two bytes each (most columns get values in nearby rows), references four.
class TableEntries {
public:
    std::size_t Size() const { return refs.Size(); }
    int Row(std::size_t i) const { return static_cast<int>(rows[i]); }
    std::uint32_t Ref(std::size_t i) const { return refs[i]; }
    //! Appends a value of a row after every row stored so far.
    void PushBack(int row, std::uint32_t ref) {
        rows.PushBack(static_cast<std::uint32_t>(row));
        refs.PushBack(ref);
    }
    //! How many values lie in rows before `row`.
    std::size_t Before(int row) const {
        std::size_t low = 0;
        std::size_t high = Size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (Row(middle) < row)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    //! No value: a cell that shows none.
    static constexpr std::size_t kNone = SIZE_MAX;
    //! The value a cell of `row` shows, where `upTo` values lie at or before the row: the row's own value, or,
    //! for a column whose rows show the nearest value of another (`nearest`), the last one before the row, else
    //! the first one after it; kNone when there is none.
    std::size_t Shown(std::size_t upTo, int row, bool nearest) const {
        if (upTo > 0 && (nearest || Row(upTo - 1) == row))
            return upTo - 1;
        if (nearest && Size() > 0)
            return 0;
        return kNone;
    }
    //! How many values lie in rows up to `row`, that row included.
    std::size_t UpTo(int row) const { return row == INT32_MAX ? Size() : Before(row + 1); }

private:
    // A table has many columns: their arrays do without huge pages, whose unused ends would add up.
    CompactOffsets rows{false};
    MappedArray<std::uint32_t> refs{false};
};

} // namespace nxedi
