#include "engine/table/TableLines.h"

#include "engine/table/BlockArray.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace nxedi {

namespace {

//! Bytes of output formatted as one piece: large enough that handing a piece from one thread to another costs
//! little, small enough that the pieces in flight take little memory.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
//! Most rows of a piece. A piece of a table whose lines are longer than kPieceBytes holds one line.
constexpr std::size_t kMaxRowsPerPiece = 4096;
//! What the formatting threads may hold at once, about: each its piece, the piece waiting in its slot, and the
//! states and kept cells of every column. A table of very many columns or long lines gets fewer threads.
constexpr std::size_t kBytesInFlight = std::size_t{24} << 20;
//! Rows formatted first, to measure a line, at most: fewer when their lines reach kPieceBytes before.
constexpr int kSampleRows = 64;
//! Cells of this many bytes or more are formatted straight into their line each time it is built, from the bytes
//! the table refers to, instead of being kept formatted: a value of hundreds of megabytes is then not held twice.
constexpr std::size_t kLongCell = std::size_t{1} << 20;

} // namespace

TableLines::TableLines(const ResultTable &table, std::vector<const TableColumn *> columns)
    : table(table), columns(std::move(columns)) {}

unsigned TableLines::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

namespace {

// A cell's bytes are kept per column while the column shows the same value, so a header value repeated into every
// line-item row is formatted once per piece, and a column is only looked at again in the row where what it shows
// can change. The kept cells lie one after another in one buffer, each with room for a fixed-size block past its
// bytes, so short cells are put into the line with one constant-size copy; a cell that changes is formatted anew
// at the buffer's end, and the buffer is packed again when most of it is cells no longer shown. A table may have
// very many columns: a column's state takes 20 bytes.
constexpr std::size_t kBlock = 32;
constexpr std::uint32_t kNoCell = UINT32_MAX;     //!< the cell shows no value
constexpr std::uint32_t kNotYet = UINT32_MAX - 1; //!< before the first row
constexpr std::uint32_t kLongAt = UINT32_MAX;     //!< `at` of a long cell, which is not kept formatted
constexpr std::size_t kPackFrom = std::size_t{16} << 10;
//! Tables of up to this many included columns keep their states in one array; wider ones in blocks.
constexpr std::size_t kStatesInOneArray = 4096;

struct State {
    std::uint32_t upTo;  //!< how many of the column's values lie at or before the row
    std::uint32_t shown; //!< the value the cell shows, kNoCell for none, kNotYet before the first row
    int nextChange;      //!< the next row in which that can change
    std::uint32_t at;    //!< where the cell's bytes start in the buffer of cells; kLongAt for a long cell
    std::uint32_t size;  //!< how many bytes it has (none kept for a long cell)
};
static_assert(sizeof(State) == 20);

//! The states of a narrow table, as one block.
struct StatesInOneArray {
    std::vector<State> states;
    static constexpr std::size_t BlockCount() { return 1; }
    std::vector<State> &Block(std::size_t) { return states; }
    void EmplaceBack(const State &state) { states.push_back(state); }
};
//! The states of a wide table lie in blocks of 500 bytes, the size of the blocks of slots the table transfer let go
//! when its pass ended (both take 512-byte pieces of memory), so that they take the slots' place.
using StatesInBlocks = BlockArray<State, 25>;

//! Formats the lines of rows first to last - 1 of `columns` into `out`, with the columns' states in `states`.
template <typename States>
void FormatRows(const ResultTable &table, const std::vector<const TableColumn *> &columns, const OutputAdapter &adapter,
                FormatBuffer &out, int first, int last, States &states) {
    constexpr std::size_t kNone = TableEntries::kNone;
    const std::size_t count = columns.size();
    for (std::size_t c = 0; c < count; ++c) {
        const TableEntries &entries = columns[c]->GetEntries();
        states.EmplaceBack(State{static_cast<std::uint32_t>(entries.Before(first)), kNotYet, first, 0, 0});
    }
    FormatBuffer cells;
    cells.Room(kPackFrom + kBlock);
    // Packs the shown cells into the other buffer, in column order; the two buffers take turns.
    FormatBuffer packed;
    const auto pack = [&] {
        packed.Clear();
        const char *from = cells.View().data();
        for (std::size_t b = 0; b < states.BlockCount(); ++b) {
            for (State &state : states.Block(b)) {
                if (state.at == kLongAt)
                    continue;
                char *to = packed.Room(state.size + kBlock);
                std::memcpy(to, from + state.at, state.size);
                state.at = static_cast<std::uint32_t>(packed.Size());
                packed.Commit(to + state.size);
            }
        }
        packed.Room(kBlock);
        std::swap(cells, packed);
    };
    static constexpr char kEmpty[] = "";
    std::size_t lineBytes = 0;
    std::size_t longCells = 0; //!< columns whose cell is long now
    for (int row = first; row < last; ++row) {
        std::size_t index = 0;
        for (std::size_t b = 0; b < states.BlockCount(); ++b) {
            for (State &state : states.Block(b)) {
                const std::size_t c = index++;
                if (row < state.nextChange)
                    continue;
                const TableColumn &column = *columns[c];
                const TableEntries &entries = column.GetEntries();
                const bool useAny = column.IsUseAny();
                std::size_t upTo = state.upTo;
                while (upTo < entries.Size() && entries.Row(upTo) <= row)
                    ++upTo;
                state.upTo = static_cast<std::uint32_t>(upTo);
                const std::size_t shown = entries.Shown(upTo, row, useAny);
                const std::uint32_t entry = shown == kNone ? kNoCell : static_cast<std::uint32_t>(shown);
                const bool own = upTo > 0 && entries.Row(upTo - 1) == row;
                // A row's own value gives way to the empty text in the next row; anything else holds until the
                // column's next value.
                state.nextChange = !useAny && own ? row + 1 : upTo < entries.Size() ? entries.Row(upTo) : INT_MAX;
                if (entry == state.shown)
                    continue;
                CellText text = useAny ? CellText{nullptr, 0} : CellText{kEmpty, 0};
                if (entry != kNoCell)
                    text = table.RefText(entries.Ref(entry));
                lineBytes -= state.size;
                state.shown = entry;
                longCells -= state.at == kLongAt;
                if (text.data != nullptr && text.size >= kLongCell) {
                    state.at = kLongAt;
                    state.size = 0;
                    ++longCells;
                    continue;
                }
                const std::size_t at = cells.Size();
                adapter.FormatCell(cells, c, text);
                const std::size_t end = cells.Size();
                cells.Room(kBlock);
                if (end > UINT32_MAX)
                    throw std::bad_alloc();
                state.at = static_cast<std::uint32_t>(at);
                state.size = static_cast<std::uint32_t>(end - at);
                lineBytes += state.size;
                if (end > 2 * lineBytes + kPackFrom) [[unlikely]]
                    pack();
            }
        }
        const std::string_view start = adapter.LineStart(row);
        const std::string_view end = adapter.LineEnd(row);
        char *line = out.Room(start.size() + lineBytes + end.size() + kBlock);
        if (!start.empty()) {
            std::memcpy(line, start.data(), start.size());
            line += start.size();
        }
        const char *bytes = cells.View().data();
        index = 0;
        for (std::size_t b = 0; b < states.BlockCount(); ++b) {
            for (const State &state : states.Block(b)) {
                const std::size_t c = index++;
                if (longCells != 0 && state.at == kLongAt) [[unlikely]] {
                    // The value the cell shows, from the bytes the table refers to.
                    out.Commit(line);
                    adapter.FormatCell(out, c, table.RefText(columns[c]->GetEntries().Ref(state.shown)));
                    line = out.Room(lineBytes + end.size() + kBlock);
                    continue;
                }
                if (state.size <= kBlock)
                    std::memcpy(line, bytes + state.at, kBlock);
                else
                    std::memcpy(line, bytes + state.at, state.size);
                line += state.size;
            }
        }
        if (!end.empty()) {
            std::memcpy(line, end.data(), end.size());
            line += end.size();
        }
        out.Commit(line);
    }
}

} // namespace

void TableLines::Format(const OutputAdapter &adapter, FormatBuffer &out, int first, int last) const {
    if (columns.size() <= kStatesInOneArray) {
        StatesInOneArray states;
        states.states.reserve(columns.size());
        FormatRows(table, columns, adapter, out, first, last, states);
    } else {
        StatesInBlocks states;
        FormatRows(table, columns, adapter, out, first, last, states);
    }
}

void TableLines::Write(OutputAdapter &adapter, int rowCount, unsigned threads) const {
    // The first rows are formatted here, and their size sets how many rows make a piece of about kPieceBytes:
    // a line of a wide table in XML runs to kilobytes, and the buffers of the pieces in flight count in the
    // run's memory.
    // The sample is formatted in doubling runs of rows and written after each, so that it takes no more memory
    // than a piece where the lines are long (a table of tens of thousands of columns).
    FormatBuffer buffer;
    int sampleRows = 0;
    std::size_t sampleBytes = 0;
    for (int run = 1; sampleRows < std::min(rowCount, kSampleRows) && sampleBytes < kPieceBytes; run *= 2) {
        const int last = std::min({rowCount, kSampleRows, sampleRows + run});
        buffer.Clear();
        Format(adapter, buffer, sampleRows, last);
        adapter.WriteFormatted(buffer.View());
        sampleBytes += buffer.Size();
        sampleRows = last;
    }
    const std::size_t bytesPerRow =
        std::max<std::size_t>(1, sampleBytes / static_cast<std::size_t>(std::max(1, sampleRows)));
    const int rowsPerPiece = static_cast<int>(std::clamp<std::size_t>(kPieceBytes / bytesPerRow, 1, kMaxRowsPerPiece));
    // The rest on this thread alone: with one thread, a single piece left, or no thread to be had.
    const auto formatHere = [&] {
        for (int next = sampleRows; next < rowCount; next += rowsPerPiece) {
            buffer.Clear();
            Format(adapter, buffer, next, std::min(rowCount, next + rowsPerPiece));
            adapter.WriteFormatted(buffer.View());
        }
    };
    if (threads <= 1 || rowCount - sampleRows <= rowsPerPiece) {
        formatHere();
        return;
    }
    // The pieces after the sample are formatted by a few threads started once (starting one per piece costs
    // more than the piece on some systems), piece k by thread k % workers, while this thread writes the finished
    // ones in order. A thread formats into a buffer of its own and hands the piece over through its slot, which
    // takes one piece at a time: it formats its next piece while the last one waits to be written. Each slot has
    // a condition of its own, so that a piece taken wakes the one thread that waits for that slot, not all of
    // them (waking threads costs the writing thread more than the write).
    const int pieces = (rowCount - sampleRows + rowsPerPiece - 1) / rowsPerPiece;
    const std::size_t pieceBytes = std::max(kPieceBytes, bytesPerRow) + kPieceBytes / 4;
    const std::size_t workerBytes = 2 * pieceBytes + columns.size() * sizeof(State) + 2 * bytesPerRow;
    const auto workers =
        static_cast<int>(std::min({threads, static_cast<unsigned>(pieces),
                                   static_cast<unsigned>(std::max<std::size_t>(1, kBytesInFlight / workerBytes))}));
    struct Slot {
        FormatBuffer buffer;
        bool ready = false; //!< holds its thread's next piece, or the failure that ended the thread
        std::exception_ptr failure;
        std::condition_variable taken; //!< the piece was written, or the threads are to stop
    };
    std::vector<Slot> slots(static_cast<std::size_t>(workers));
    std::mutex mutex;
    std::condition_variable filled; //!< a slot holds a piece now
    bool stop = false;
    const auto work = [&](int worker) {
        Slot &slot = slots[static_cast<std::size_t>(worker)];
        FormatBuffer own;
        for (int piece = worker; piece < pieces; piece += workers) {
            const int first = sampleRows + piece * rowsPerPiece;
            std::exception_ptr failure;
            try {
                own.Clear();
                // Room for the piece and a little more up front, so that the buffer is not grown more than once.
                own.Room(kPieceBytes + kPieceBytes / 4);
                Format(adapter, own, first, std::min(rowCount, first + rowsPerPiece));
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::unique_lock lock(mutex);
                slot.taken.wait(lock, [&] { return stop || !slot.ready; });
                if (stop)
                    return;
                std::swap(slot.buffer, own);
                slot.failure = failure;
                slot.ready = true;
            }
            filled.notify_one();
            if (failure)
                return;
        }
    };
    // Whatever ends this thread's part, the formatting threads are told to stop before they are joined.
    const auto stopAll = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        for (Slot &slot : slots)
            slot.taken.notify_all();
        filled.notify_all();
    };
    std::vector<std::jthread> formatters;
    struct StopOnExit {
        const decltype(stopAll) &stopThreads;
        ~StopOnExit() { stopThreads(); }
    };
    {
        const StopOnExit stopOnExit{stopAll};
        try {
            formatters.reserve(static_cast<std::size_t>(workers));
            for (int worker = 0; worker < workers; ++worker)
                formatters.emplace_back(work, worker);
        } catch (const std::system_error &) {
            // Not every thread to be had: this thread formats every piece after the sample itself (below).
            stopAll();
            formatters.clear();
        }
        if (!formatters.empty()) {
            for (int piece = 0; piece < pieces; ++piece) {
                Slot &slot = slots[static_cast<std::size_t>(piece % workers)];
                {
                    std::unique_lock lock(mutex);
                    filled.wait(lock, [&] { return slot.ready; });
                }
                if (slot.failure)
                    std::rethrow_exception(slot.failure);
                adapter.WriteFormatted(slot.buffer.View());
                {
                    std::lock_guard lock(mutex);
                    slot.ready = false;
                }
                slot.taken.notify_one();
            }
            return;
        }
    }
    formatHere();
}

} // namespace nxedi
