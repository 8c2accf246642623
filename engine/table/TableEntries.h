#pragma once

#include "engine/syntax/TokenOffsets.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace nxedi {

//! The stored values of one table column, in row order: for each, its row and the reference to its text, both in
//! a TokenOffsets: rows take about one byte each (most columns get values in nearby rows), references about two
//! (a column's values lie in the file in order, mostly a row's bytes apart). A table may have very
//! many columns, most of them with one value or none: the first value is kept in the column itself, and the
//! arrays are made with the second.
class TableEntries {
public:
    std::size_t Size() const { return store ? store->refs.Size() : (firstRow >= 0 ? 1 : 0); }
    int Row(std::size_t i) const { return store ? static_cast<int>(store->rows[i]) : firstRow; }
    std::uint32_t Ref(std::size_t i) const { return store ? store->refs[i] : firstRef; }
    //! Appends a value of a row after every row stored so far; `length` is the length of the text `ref` refers to.
    void PushBack(int row, std::uint32_t ref, std::uint32_t length) {
        if (!store) [[unlikely]] {
            if (firstRow < 0) {
                firstRow = row;
                firstRef = ref;
                return;
            }
            store = std::make_unique<Store>();
            store->rows.PushBack(static_cast<std::uint32_t>(firstRow));
            store->refs.PushBack(firstRef);
            store->lastRow = static_cast<std::uint32_t>(row);
        }
        Store &later = *store;
        later.rows.PushBack(static_cast<std::uint32_t>(row));
        later.refs.PushBack(ref);
        later.shownBytes += std::uint64_t{static_cast<std::uint32_t>(row) - later.lastRow} * later.lastLength;
        later.bytes += length;
        later.lastRow = static_cast<std::uint32_t>(row);
        later.lastLength = length;
    }
    //! The lengths of the texts of the values from the second on, added up.
    std::uint64_t LaterBytes() const { return store ? store->bytes : 0; }
    //! As LaterBytes, each length times the rows that show the value where a row without a value of its own shows
    //! the last one before it: from the value's row up to the next value's, or to `rows` (past every row) for
    //! the last.
    std::uint64_t LaterShownBytes(int rows) const {
        if (!store)
            return 0;
        return store->shownBytes + std::uint64_t{static_cast<std::uint32_t>(rows) - store->lastRow} * store->lastLength;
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
    struct Store {
        // A table has many columns: their arrays do without huge pages, whose unused ends would add up. A block of
        // references with a copied text among references into the document keeps its numbers in full. The
        // references of a column of very wide segments lie one segment's bytes apart: their blocks are stepped.
        TokenOffsets rows{false, true};
        TokenOffsets refs{false, true};
        // For LaterBytes and LaterShownBytes, counted as the values come. Rows and lengths stay below 2^31 (texts
        // lie in a document or store of less than 2 GiB), so neither sum passes 2^62.
        std::uint64_t bytes = 0;      //!< lengths of the values from the second on
        std::uint64_t shownBytes = 0; //!< as bytes, each times its rows up to the next value's; the last not yet
        std::uint32_t lastRow = 0;    //!< the row of the last value
        std::uint32_t lastLength = 0; //!< the length of the last value, 0 until the second
    };
    std::unique_ptr<Store> store; //!< every value, from the second on
    int firstRow = -1;            //!< the first value, until there is a store; -1 for none
    std::uint32_t firstRef = 0;
};

} // namespace nxedi
