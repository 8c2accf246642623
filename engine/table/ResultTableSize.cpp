#include "engine/output/OutputSize.h"
#include "engine/table/ResultTable.h"

#include <cstdint>
#include <limits>

namespace nxedi {

namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

//! a + b, or the largest number where that does not fit.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return b > kMost - a ? kMost : a + b;
}

//! a * b, or the largest number where that does not fit.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > kMost / a ? kMost : a * b;
}

} // namespace

// A cell shows its row's own value, or in a repeat column the nearest one (the last before the row, else the first
// after it), or nothing: a column's cells are its values, each as often as the rows that show it, and the empty
// text or no value in the others (see TableEntries::Shown).
//
// The bound differs from the count only in the values after a column's first, which it does not read: where the
// count adds ValueBytes(v) for each cell showing value v, the bound adds MostBytesPerValue() + MostBytesPerByte() *
// length(v), which is never less (OutputSize). The length is the one the column stored with the value, which is
// that of the text RefText gives for it (TextLength), so for these values the bound adds MostBytesPerValue() times
// the cells that show them and MostBytesPerByte() times the sum of their lengths, each times its cells: the cells
// of a value of a column without repeat are its own row; in a repeat column, a value from the second on shows in
// its row and every row up to the next value's, the last in every row after it (only the first value shows in the
// rows before its own), so these values show in the rows from the second value's on, and the sum is
// LaterShownBytes. Every other part is counted alike, so the bound is at least the count, and equals it where
// every later value takes the most bytes its length allows (a CSV value of double quotes only, an XML one of
// control characters).
std::uint64_t ResultTable::CountOutput(const OutputSize &size, bool exact) const {
    static constexpr char kEmpty[] = "";
    const std::uint64_t rows = static_cast<std::uint64_t>(rowCount);
    const std::uint64_t emptyBytes = size.ValueBytes(CellText{kEmpty, 0});
    std::uint64_t included = 0;
    std::uint64_t total = 0;
    for (std::size_t c = 0; c < columns.Size(); ++c) {
        const TableColumn &column = columns[c];
        if (column.GetUsage() != 1)
            continue;
        ++included;
        total = Add(total, size.NameBytes(column.GetName()));
        const TableEntries &entries = column.GetEntries();
        const std::size_t count = entries.Size();
        // A repeat column without any value shows none in every row.
        if (count == 0 && column.IsUseAny())
            continue;
        total = Add(total, Times(rows, size.CellBytes(column.GetName())));
        if (count == 0) {
            total = Add(total, Times(rows, emptyBytes));
            continue;
        }
        const bool repeat = column.IsUseAny();
        // Value i shows in the cells from(i) to to(i): in a repeat column its row and those up to the next value's,
        // the first value also in the rows before its own, the last in the rows after it; in any other column its
        // own row only, told as one of the values' rows.
        const auto from = [&](std::size_t i) -> std::uint64_t {
            return repeat ? (i == 0 ? 0 : static_cast<std::uint64_t>(entries.Row(i))) : i;
        };
        const auto to = [&](std::size_t i) -> std::uint64_t {
            return repeat ? (i + 1 < count ? static_cast<std::uint64_t>(entries.Row(i + 1)) : rows) : i + 1;
        };
        if (!repeat)
            total = Add(total, Times(rows - count, emptyBytes));
        const std::size_t read = exact ? count : 1;
        for (std::size_t i = 0; i < read; ++i)
            total = Add(total, Times(to(i) - from(i), size.ValueBytes(RefText(entries.Ref(i)))));
        if (read == count)
            continue;
        const std::uint64_t laterCells = to(count - 1) - from(1);
        const std::uint64_t laterBytes =
            repeat ? entries.LaterShownBytes(static_cast<int>(rows)) : entries.LaterBytes();
        total = Add(total, Times(laterCells, size.MostBytesPerValue()));
        total = Add(total, Times(laterBytes, size.MostBytesPerByte()));
    }
    return Add(total, size.FixedBytes(rows, included));
}

std::uint64_t ResultTable::OutputBytes(const OutputSize &size) const {
    return CountOutput(size, true);
}

std::uint64_t ResultTable::OutputBytesAtMost(const OutputSize &size) const {
    return CountOutput(size, false);
}

} // namespace nxedi
