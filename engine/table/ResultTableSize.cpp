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
std::uint64_t ResultTable::OutputBytes(const OutputSize &size) const {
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
        if (!column.IsUseAny()) {
            total = Add(total, Times(rows - count, emptyBytes));
            for (std::size_t i = 0; i < count; ++i)
                total = Add(total, size.ValueBytes(RefText(entries.Ref(i))));
            continue;
        }
        // The first value also shows in the rows before its own, the last in the rows after it.
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t from = i == 0 ? 0 : static_cast<std::uint64_t>(entries.Row(i));
            const std::uint64_t to = i + 1 < count ? static_cast<std::uint64_t>(entries.Row(i + 1)) : rows;
            total = Add(total, Times(to - from, size.ValueBytes(RefText(entries.Ref(i)))));
        }
    }
    return Add(total, size.FixedBytes(rows, included));
}

} // namespace nxedi
