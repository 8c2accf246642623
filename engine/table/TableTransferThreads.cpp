#include "engine/table/TableTransfer.h"

#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/PartyGroups.h"
#include "engine/table/PassQueue.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransferParts.h"
#include "engine/table/TableTransferWalk.h"
#include "engine/table/ValueDecoder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace nxedi {

using transfer::WithoutLineBreaks;

namespace {

// What a walk on a thread of its own finds goes into chunks of its queue: a segment's number before the first of
// its values (segments without values take no room), each value, and in a walk on several threads the end of each
// range. A full chunk is handed on; HandOn throws PassQueue::Closed when nobody takes entries any more.
class ChunkFill {
public:
    explicit ChunkFill(PassQueue &queue) : queue(queue), chunk(queue.Take()) {}
    //! A value of segment number `segment`, whose bytes start at `segmentStart`.
    void Value(int segment, const char *segmentStart, void *slot, std::string_view raw, bool inDocument) {
        if (marked != segment) {
            Room(0);
            chunk->AddSegment(segment, segmentStart);
            marked = segment;
        }
        Room(inDocument ? 0 : raw.size());
        chunk->AddValue(slot, raw, inDocument);
    }
    //! Ends a range of `segments` segments and hands its entries on at once.
    void RangeEnd(int segments) {
        Room(0);
        chunk->AddRangeEnd(segments);
        queue.HandOn(chunk);
        marked = 0;
    }
    //! Hands on what was found before the walk ended (as one thread would have put it in before failing) and
    //! says where it ended.
    void Finish(int reached, std::exception_ptr failure, bool closed) noexcept {
        try {
            if (!closed && chunk && !chunk->Entries().empty())
                queue.Push(std::move(chunk));
        } catch (...) {
        }
        queue.Finish(reached, std::move(failure));
    }

private:
    void Room(std::size_t bytes) {
        if (chunk->IsFull(bytes)) [[unlikely]]
            queue.HandOn(chunk);
    }

    PassQueue &queue;
    std::unique_ptr<PassQueue::Chunk> chunk;
    int marked = 0; //!< the segment whose number went in last
};

//! Runs walk(fill, segments) on a walking thread, and ends it as one thread would: what was found before a failure
//! is handed on, and the queue hears where the walk ended (`segments`) and why.
template <typename Walk> void WalkIntoQueue(PassQueue &queue, Walk &&walk) noexcept {
    std::exception_ptr failure;
    bool closed = false;
    int segments = 0;
    std::optional<ChunkFill> fill;
    try {
        fill.emplace(queue);
        walk(*fill, segments);
    } catch (const PassQueue::Closed &) {
        closed = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (fill)
        fill->Finish(segments, failure, closed);
    else
        queue.Finish(segments, failure);
}

//! Slots resolved while it lives leave the question of their field's use to the thread that fills the table.
class UseLaterDuringWalk {
public:
    explicit UseLaterDuringWalk(bool &later) : later(later) { later = true; }
    UseLaterDuringWalk(const UseLaterDuringWalk &) = delete;
    UseLaterDuringWalk &operator=(const UseLaterDuringWalk &) = delete;
    ~UseLaterDuringWalk() { later = false; }

private:
    bool &later;
};

//! Tokens of a range of a walk on several threads, about (a range starts at a segment): small enough that a
//! walker finishes its next range while the table is filled from the ranges before it, large enough that the
//! end of a range costs little.
constexpr int defaultRangeTokens = 16384;

} // namespace

inline void TableTransfer::FillFound(void *found, std::string_view raw, bool inDocument, const EdiDocument &document,
                                     const ValueDecoder &values, std::string &decoded, ResultTable &table,
                                     TableMappings &mappings, EventSink &sink) {
    FieldSlot &slot = *static_cast<FieldSlot *>(found);
    if (!IsUsed(slot, mappings))
        return;
    bool asWritten = false;
    const std::string_view text = FieldText(slot, raw, inDocument, values, decoded, asWritten);
    FillField(slot, document, text, asWritten ? ValueForm::AsWritten : ValueForm::Copy, table, mappings, sink);
}

// The walk (the cursor, labels, names, codes and the decoding of values) runs on a thread of its own and hands
// what it finds to this thread, which fills the table and counts the fields in file order, as one thread would.
// Only this thread calls the sink and changes the map: the walk leaves a field's first use for it to ask.
int TableTransfer::WalkBesideTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                   EventSink &sink) {
    PassQueue queue;
    // This thread makes the values into text with decoders of its own: the walk decodes labels meanwhile.
    const ValueDecoders fillDecoders(*decoder);
    const ValueDecoder *fillValues = &fillDecoders.At(0);
    std::string decoded;
    // Slots resolved during this walk leave the question of their use to this thread, until the walk is over.
    const UseLaterDuringWalk useLater(fieldUseLater);
    const auto walk = [&]() noexcept {
        WalkIntoQueue(queue, [&](ChunkFill &fill, int &segments) {
            SegmentCursor cursor = document.GetCursor();
            int walkedUpTo = 0;
            while (cursor.Next()) {
                ++segments;
                LetGoOfWalked(walkedUpTo, cursor);
                const char *segmentStart = document.Bytes().Data() + document.GetTokenStart(cursor.GetIndex());
                WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view raw, bool inDocument) {
                    fill.Value(segments, segmentStart, &slot, raw, inDocument);
                });
            }
        });
    };

    std::jthread walker;
    try {
        walker = std::jthread(walk);
    } catch (const std::system_error &) {
        // No thread to be had: this one walks too.
        fieldUseLater = false;
        return WalkIntoTable(document, table, mappings, sink);
    }
    int segments = 0;
    {
        // Whatever ends this thread's part, the walk is told to stop before the walker is joined.
        struct CloseOnExit {
            PassQueue &queue;
            ~CloseOnExit() { queue.Close(); }
        } closeOnExit{queue};
        // The sink hears of every segment, in order, as when one thread walks: those without values between two
        // with values too.
        int ticks = 0;
        const auto reach = [&](int segment) {
            while (segments < segment)
                CheckProgress(ticks, ++segments, sink);
        };
        while (std::unique_ptr<PassQueue::Chunk> chunk = queue.Pop()) {
            for (const PassQueue::Entry &entry : chunk->Entries()) {
                if (entry.slot == nullptr) {
                    reach(static_cast<int>(entry.size));
                    table.SetSegmentNumber(segments);
                    fillValues = &fillDecoders.At(static_cast<std::size_t>(entry.data - document.Bytes().Data()));
                    continue;
                }
                FillFound(entry.slot, std::string_view(entry.data, entry.size), entry.inDocument, document, *fillValues,
                          decoded, table, mappings, sink);
            }
            queue.Recycle(std::move(chunk));
        }
        reach(queue.Reached());
        if (std::exception_ptr failure = queue.Failure())
            std::rethrow_exception(failure);
    }
    return segments;
}

int TableTransfer::RangeStart(const EdiDocument &document, int from, int to) const {
    SegmentCursor cursor(&document, from);
    std::string scratch;
    while (cursor.Next() && cursor.GetIndex() < to) {
        if (cursor.GetElementCount() <= 0)
            continue;
        const std::string_view raw = document.GetTokenView(cursor.GetIndex() + 1);
        const std::string_view tag = document.HasLineBreaksInSegments() ? WithoutLineBreaks(raw, scratch) : raw;
        if (PartyGroups::RoleOf(standardNumber, tag) != PartyGroups::Role::Member)
            return cursor.GetIndex();
    }
    return -1;
}

// The segments are walked in ranges of about rangeTokens tokens, each range whole by one walker, the next range
// by the walker free first, each walker with what a walk works out of its own (this object's for the first), while
// this thread fills the table from the ranges in file order, as one thread would. A range starts at a segment whose
// fields depend on no segment before it, where the walk of the range before ends; so where a stretch of tokens holds no
// such segment, the range before takes it in. The tokens before a range are let go once the ranges before it are in the
// table: no walker reads them again.
int TableTransfer::WalkInRanges(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                EventSink &sink, unsigned walkers) {
    const int tokens = document.GetTokenCount();
    const int perRange = rangeTokens > 0 ? rangeTokens : defaultRangeTokens;
    const int ranges = tokens / perRange + 1;
    // The first segment of range r, or -1 when the range is taken in by the one before.
    const auto rangeStart = [&](int r) {
        return r == 0 ? 0 : RangeStart(document, r * perRange, std::min(tokens, (r + 1) * perRange));
    };
    const UseLaterDuringWalk useLater(fieldUseLater);
    std::vector<std::unique_ptr<TableTransfer>> others;
    std::vector<TableTransfer *> walks = {this};
    for (unsigned w = 1; w < walkers; ++w) {
        others.push_back(std::make_unique<TableTransfer>(dictionaryPath, dictionary, standardNumber));
        others.back()->fieldUseLater = true;
        others.back()->StartPass(document);
        walks.push_back(others.back().get());
    }
    std::deque<PassQueue> queues(walkers);
    // Each walker takes the next range no walker has taken yet, so that a walker on a slower core takes fewer;
    // this thread finds the walker of each range here.
    std::mutex rangesMutex;
    std::condition_variable rangeTaken;
    int nextRange = 0;
    std::vector<int> walkerOf(static_cast<std::size_t>(ranges), -1);
    const auto takeRange = [&](unsigned w) {
        int r = 0;
        {
            const std::lock_guard lock(rangesMutex);
            if (nextRange >= ranges)
                return ranges;
            r = nextRange++;
            walkerOf[static_cast<std::size_t>(r)] = static_cast<int>(w);
        }
        rangeTaken.notify_one();
        return r;
    };
    const auto walk = [&](unsigned w) noexcept {
        TableTransfer &own = *walks[w];
        std::string decoded;
        WalkIntoQueue(queues[w], [&](ChunkFill &fill, int &segments) {
            for (int r = takeRange(w); r < ranges; r = takeRange(w)) {
                segments = 0;
                const int start = rangeStart(r);
                if (start >= 0) {
                    int end = tokens;
                    for (int next = r + 1; next < ranges && end == tokens; ++next) {
                        const int nextStart = rangeStart(next);
                        if (nextStart >= 0)
                            end = nextStart;
                    }
                    SegmentCursor cursor(&document, start);
                    own.partyLabel = nullptr;
                    while (cursor.Next() && cursor.GetIndex() < end) {
                        ++segments;
                        const std::uint32_t segmentAt = document.GetTokenStart(cursor.GetIndex());
                        const char *segmentStart = document.Bytes().Data() + segmentAt;
                        const ValueDecoder &values = own.decoder->At(segmentAt);
                        // The walkers make the values into text here: the thread that fills the table has the
                        // least time to spare.
                        own.WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view raw, bool inDocument) {
                            bool asWritten = false;
                            const std::string_view text =
                                own.FieldText(slot, raw, inDocument, values, decoded, asWritten);
                            // Values as written that the table may refer to are handed on as references, the
                            // others as copies.
                            fill.Value(segments, segmentStart, &slot, text,
                                       asWritten && ResultTable::IsReference(document, text));
                        });
                    }
                }
                fill.RangeEnd(segments);
            }
            segments = 0;
        });
    };

    std::vector<std::jthread> threads;
    struct CloseOnExit {
        std::deque<PassQueue> &queues;
        ~CloseOnExit() {
            for (PassQueue &queue : queues)
                queue.Close();
        }
    };
    int segments = 0;
    {
        // Whatever ends this thread's part, the walks are told to stop before the walkers are joined.
        const CloseOnExit closeOnExit{queues};
        try {
            threads.reserve(walkers);
            for (unsigned w = 0; w < walkers; ++w)
                threads.emplace_back(walk, w);
        } catch (const std::system_error &) {
            // Not every thread to be had: the walks that started are stopped, and this thread walks alone.
            for (PassQueue &queue : queues)
                queue.Close();
            threads.clear();
            ForgetWalk();
            fieldUseLater = false;
            return WalkIntoTable(document, table, mappings, sink);
        }
        int ticks = 0;
        const auto reach = [&](int segment) {
            while (segments < segment)
                CheckProgress(ticks, ++segments, sink);
        };
        int before = 0; // segments of the ranges before
        for (int r = 0; r < ranges; ++r) {
            int w = -1;
            {
                std::unique_lock lock(rangesMutex);
                rangeTaken.wait(lock, [&] { return walkerOf[static_cast<std::size_t>(r)] >= 0; });
                w = walkerOf[static_cast<std::size_t>(r)];
            }
            PassQueue &queue = queues[static_cast<std::size_t>(w)];
            bool ended = false;
            while (!ended) {
                std::unique_ptr<PassQueue::Chunk> chunk = queue.Pop();
                if (!chunk) {
                    // The walker of this range stopped within it.
                    reach(before + queue.Reached());
                    if (std::exception_ptr failure = queue.Failure())
                        std::rethrow_exception(failure);
                    throw std::logic_error("a walk ended before its range");
                }
                for (const PassQueue::Entry &entry : chunk->Entries()) {
                    if (entry.slot != nullptr) {
                        // The value's text: a reference into the document's bytes, or a copy.
                        FieldSlot &slot = *static_cast<FieldSlot *>(entry.slot);
                        if (IsUsed(slot, mappings))
                            FillField(slot, document, std::string_view(entry.data, entry.size),
                                      entry.inDocument ? ValueForm::Reference : ValueForm::Copy, table, mappings, sink);
                    } else if (entry.inDocument) {
                        before += static_cast<int>(entry.size);
                        ended = true;
                    } else {
                        reach(before + static_cast<int>(entry.size));
                        table.SetSegmentNumber(segments);
                    }
                }
                queue.Recycle(std::move(chunk));
            }
            reach(before);
            if (walkedTokens && r + 1 < ranges)
                walkedTokens((r + 1) * perRange);
        }
    }
    return segments;
}

} // namespace nxedi
