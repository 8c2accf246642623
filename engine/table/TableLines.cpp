#include "engine/table/TableLines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <future>
#include <system_error>
#include <thread>

namespace nxedi {

namespace {

//! Bytes of output formatted as one piece: few enough pieces that starting a thread for each costs little, small
//! enough that the pieces in flight take little memory.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
//! Bounds of the rows of a piece.
constexpr std::size_t kMinRowsPerPiece = 16;
constexpr std::size_t kMaxRowsPerPiece = 4096;
//! Rows formatted first, to measure a line.
constexpr int kSampleRows = 64;
//! Cells of this many bytes or more are formatted straight into their line each time it is built, from the bytes
//! the table refers to, instead of being kept formatted: a value of hundreds of megabytes is then not held twice.
constexpr std::size_t kLongCell = std::size_t{1} << 20;

} // namespace

TableLines::TableLines(const ResultTable &table, std::vector<Column> columns)
    : table(table), columns(std::move(columns)) {}

unsigned TableLines::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void TableLines::Format(const OutputAdapter &adapter, FormatBuffer &out, int first, int last) const {
    // A cell's bytes are kept per column while the column shows the same value, so a header value repeated into
    // every line-item row is formatted once per piece, and a column is only looked at again in the row where
    // what it shows can change. Each kept cell has room for a fixed-size block past its bytes, so short cells
    // are put into the line with one constant-size copy.
    constexpr std::size_t kBlock = 32;
    constexpr std::size_t kNone = TableEntries::kNone;
    struct State {
        std::size_t upTo;   //!< how many of the column's values lie at or before the row
        std::size_t shown;  //!< the value the cell shows, kNone for none, kNone - 1 before the first row
        int nextChange;     //!< the next row in which that can change
        bool isLong;        //!< whether the value shown is long: formatted into each line, not kept
        FormatBuffer bytes; //!< the cell's bytes, unless it is long
    };
    const std::size_t count = columns.size();
    std::vector<State> states(count);
    for (std::size_t c = 0; c < count; ++c) {
        const Column &column = columns[c];
        states[c].upTo = column.entries->Before(first);
        states[c].shown = kNone - 1;
        states[c].nextChange = first;
        states[c].isLong = false;
    }
    static constexpr char kEmpty[] = "";
    std::size_t lineBytes = 0;
    std::size_t longCells = 0; //!< columns whose cell is long now
    for (int row = first; row < last; ++row) {
        for (std::size_t c = 0; c < count; ++c) {
            State &state = states[c];
            if (row < state.nextChange)
                continue;
            const Column &column = columns[c];
            const TableEntries &entries = *column.entries;
            while (state.upTo < entries.Size() && entries.Row(state.upTo) <= row)
                ++state.upTo;
            const std::size_t entry = entries.Shown(state.upTo, row, column.useAny);
            const bool own = state.upTo > 0 && entries.Row(state.upTo - 1) == row;
            // A row's own value gives way to the empty text in the next row; anything else holds until the
            // column's next value.
            state.nextChange = !column.useAny && own         ? row + 1
                               : state.upTo < entries.Size() ? entries.Row(state.upTo)
                                                             : INT_MAX;
            if (entry == state.shown)
                continue;
            CellText text = column.useAny ? CellText{nullptr, 0} : CellText{kEmpty, 0};
            if (entry != kNone)
                text = table.RefText(entries.Ref(entry));
            lineBytes -= state.bytes.Size();
            state.bytes.Clear();
            longCells -= state.isLong;
            state.isLong = text.data != nullptr && text.size >= kLongCell;
            longCells += state.isLong;
            if (!state.isLong)
                adapter.FormatCell(state.bytes, c, text);
            state.bytes.Room(kBlock);
            lineBytes += state.bytes.Size();
            state.shown = entry;
        }
        const std::string_view start = adapter.LineStart(row);
        const std::string_view end = adapter.LineEnd(row);
        char *line = out.Room(start.size() + lineBytes + end.size() + kBlock);
        if (!start.empty()) {
            std::memcpy(line, start.data(), start.size());
            line += start.size();
        }
        const auto put = [&](const State &state) {
            const std::string_view text = state.bytes.View();
            if (text.size() <= kBlock)
                std::memcpy(line, text.data(), kBlock);
            else
                std::memcpy(line, text.data(), text.size());
            line += text.size();
        };
        if (longCells == 0) {
            for (const State &state : states)
                put(state);
        } else {
            for (std::size_t c = 0; c < count; ++c) {
                if (!states[c].isLong) {
                    put(states[c]);
                    continue;
                }
                // The value the cell shows, from the bytes the table refers to.
                out.Commit(line);
                adapter.FormatCell(out, c, table.RefText(columns[c].entries->Ref(states[c].shown)));
                line = out.Room(lineBytes + end.size() + kBlock);
            }
        }
        if (!end.empty()) {
            std::memcpy(line, end.data(), end.size());
            line += end.size();
        }
        out.Commit(line);
    }
}

void TableLines::Write(OutputAdapter &adapter, int rowCount, unsigned threads) const {
    // The first rows are formatted here, and their size sets how many rows make a piece of about kPieceBytes:
    // a line of a wide table in XML runs to kilobytes, and the buffers of the pieces in flight count in the
    // run's memory.
    FormatBuffer buffer;
    const int sampleRows = std::min(rowCount, kSampleRows);
    Format(adapter, buffer, 0, sampleRows);
    adapter.WriteFormatted(buffer.View());
    const std::size_t bytesPerRow =
        std::max<std::size_t>(1, buffer.Size() / static_cast<std::size_t>(std::max(1, sampleRows)));
    const int rowsPerPiece =
        static_cast<int>(std::clamp<std::size_t>(kPieceBytes / bytesPerRow, kMinRowsPerPiece, kMaxRowsPerPiece));
    int next = sampleRows;
    if (threads <= 1 || rowCount - next <= rowsPerPiece) {
        for (; next < rowCount; next += rowsPerPiece) {
            buffer.Clear();
            Format(adapter, buffer, next, std::min(rowCount, next + rowsPerPiece));
            adapter.WriteFormatted(buffer.View());
        }
        return;
    }
    // Up to `threads` pieces are formatted at once while this thread writes the finished ones in order; their
    // buffers go round again. Futures of std::async wait for their thread when destroyed, so a throw here
    // leaves no thread behind.
    std::deque<std::future<FormatBuffer>> pending;
    std::vector<FormatBuffer> spare;
    spare.push_back(std::move(buffer));
    const auto launch = [&] {
        FormatBuffer buffer;
        if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
        }
        const int first = next;
        const int last = std::min(rowCount, first + rowsPerPiece);
        next = last;
        auto task = [this, &adapter, first, last, buffer = std::move(buffer)]() mutable {
            buffer.Clear();
            // Room for the piece and a little more up front, so that the buffer is not grown more than once.
            buffer.Room(kPieceBytes + kPieceBytes / 4);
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
