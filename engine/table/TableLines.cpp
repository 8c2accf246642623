#include "engine/table/TableLines.h"

#include <algorithm>
#include <cstring>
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
    // A cell's bytes are kept per column while the column shows the same value, so a header value repeated into
    // every line-item row is formatted once per piece. Each kept cell has room for a fixed-size block past its
    // bytes, so short cells are put into the line with one constant-size copy.
    constexpr std::size_t kBlock = 32;
    constexpr std::size_t kUnset = SIZE_MAX - 1;
    const std::size_t count = columns.size();
    // Per column: how many of its values lie at or before the row, the value shown, and its cell's bytes.
    std::vector<std::size_t> seen(count);
    std::vector<std::size_t> shown(count, kUnset);
    std::vector<FormatBuffer> cells(count);
    for (std::size_t c = 0; c < count; ++c) {
        const Column &column = columns[c];
        seen[c] = static_cast<std::size_t>(
            std::lower_bound(column.entries, column.entries + column.size, first,
                             [](const TableColumn::Entry &entry, int row) { return entry.row < row; }) -
            column.entries);
    }
    static constexpr char kEmpty[] = "";
    for (int row = first; row < last; ++row) {
        std::size_t bytes = 0;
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
            FormatBuffer &cell = cells[c];
            if (entry != shown[c]) {
                CellText text = column.useAny ? CellText{nullptr, 0} : CellText{kEmpty, 0};
                if (entry != SIZE_MAX)
                    text = table.RefText(column.entries[entry].ref);
                cell.Clear();
                adapter.FormatCell(cell, c, text);
                cell.Room(kBlock);
                shown[c] = entry;
            }
            bytes += cell.Size();
        }
        const std::string_view start = adapter.LineStart(row);
        const std::string_view end = adapter.LineEnd(row);
        char *line = out.Room(start.size() + bytes + end.size() + kBlock);
        std::memcpy(line, start.data(), start.size());
        line += start.size();
        for (const FormatBuffer &cell : cells) {
            const std::string_view text = cell.View();
            if (text.size() <= kBlock)
                std::memcpy(line, text.data(), kBlock);
            else
                std::memcpy(line, text.data(), text.size());
            line += text.size();
        }
        std::memcpy(line, end.data(), end.size());
        out.Commit(line + end.size());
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
