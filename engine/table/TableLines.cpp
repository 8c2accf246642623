#include "engine/table/TableLines.h"

#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <thread>

namespace nxedi {

namespace {

//! Rows formatted as one piece: about a megabyte of output for typical rows, few enough pieces that starting
//! a thread for each costs nothing measurable.
constexpr int kRowsPerPiece = 4096;

} // namespace

TableLines::TableLines(const ResultTable &table, std::vector<Column> columns)
    : table(table), columns(std::move(columns)) {}

unsigned TableLines::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void TableLines::Format(const OutputAdapter &adapter, FormatBuffer &out, int first, int last) const {
    const std::size_t count = columns.size();
    // Per column: how many of its values lie at or before the row, and the value its cell shows now.
    std::vector<std::size_t> seen(count);
    std::vector<std::size_t> shown(count, SIZE_MAX);
    std::vector<CellText> cells(count);
    for (std::size_t c = 0; c < count; ++c) {
        const Column &column = columns[c];
        seen[c] = static_cast<std::size_t>(
            std::lower_bound(column.entries, column.entries + column.size, first,
                             [](const TableColumn::Entry &entry, int row) { return entry.row < row; }) -
            column.entries);
    }
    static constexpr char kEmpty[] = "";
    for (int row = first; row < last; ++row) {
        for (std::size_t c = 0; c < count; ++c) {
            const Column &column = columns[c];
            std::size_t &upTo = seen[c];
            while (upTo < column.size && column.entries[upTo].row <= row)
                ++upTo;
            // The row's own value; for a repeat column the nearest one, looking back first, then forward.
            std::size_t entry = SIZE_MAX;
            if (upTo > 0 && (column.useAny || column.entries[upTo - 1].row == row))
                entry = upTo - 1;
            else if (column.useAny && column.size > 0)
                entry = 0;
            if (entry == SIZE_MAX) {
                cells[c] = column.useAny ? CellText{nullptr, 0} : CellText{kEmpty, 0};
                shown[c] = SIZE_MAX;
            } else if (entry != shown[c]) {
                cells[c] = table.RefText(column.entries[entry].ref);
                shown[c] = entry;
            }
        }
        adapter.FormatLine(out, row, cells.data(), count);
    }
}

void TableLines::Write(OutputAdapter &adapter, int rowCount, unsigned threads) const {
    if (threads <= 1 || rowCount <= kRowsPerPiece) {
        FormatBuffer buffer;
        for (int first = 0; first < rowCount; first += kRowsPerPiece) {
            buffer.Clear();
            Format(adapter, buffer, first, std::min(rowCount, first + kRowsPerPiece));
            adapter.WriteFormatted(buffer.View());
        }
        return;
    }
    // Up to `threads` pieces are formatted at once while this thread writes the finished ones in order; their
    // buffers go round again. Futures of std::async wait for their thread when destroyed, so a throw here
    // leaves no thread behind.
    std::deque<std::future<FormatBuffer>> pending;
    std::vector<FormatBuffer> spare;
    int next = 0;
    const auto launch = [&] {
        FormatBuffer buffer;
        if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
        }
        const int first = next;
        const int last = std::min(rowCount, first + kRowsPerPiece);
        next = last;
        auto task = [this, &adapter, first, last, buffer = std::move(buffer)]() mutable {
            buffer.Clear();
            Format(adapter, buffer, first, last);
            return std::move(buffer);
        };
        try {
            pending.push_back(std::async(std::launch::async, std::move(task)));
        } catch (const std::system_error &) {
            // No thread to be had: the piece is formatted when its turn to be written comes.
            pending.push_back(std::async(std::launch::deferred, std::move(task)));
        }
    };
    while (next < rowCount && pending.size() < threads)
        launch();
    while (!pending.empty()) {
        FormatBuffer done = pending.front().get();
        pending.pop_front();
        if (next < rowCount)
            launch();
        adapter.WriteFormatted(done.View());
        spare.push_back(std::move(done));
    }
}

} // namespace nxedi
