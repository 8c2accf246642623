#include "engine/structure/EdifactPartsCheck.h"

#include "engine/structure/EdifactStructureCheck.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace nxst {

namespace {

//! The least bytes of a part, so that starting a thread is worth its while.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;
constexpr unsigned kMaxParts = 8;
//! The findings a part keeps ahead of its turn before it waits.
constexpr std::size_t kAhead = 4096;
//! The findings a part hands over at once.
constexpr std::size_t kBatch = 256;
//! How many segments the search for a part's first UNH looks at before it gives the part up.
constexpr int kSearch = 100000;

//! A finding made in a part, with whether the part knew its interchange and group references then.
struct Made {
    Finding finding;
    bool knowsInterchange;
    bool knowsGroup;
};

struct Part {
    int fromToken = 0;
    int toToken = 0;
    std::uint64_t from = 0, to = 0; //!< its bytes
    std::deque<Made> made;
    bool done = false;
    std::exception_ptr failure;
    // At its end: the references it set, and its line breaks.
    bool knowsInterchange = false, knowsGroup = false;
    std::string interchange, group;
    std::int64_t lineBreaks = 0;
};

//! The Segment token of the first UNH at or after token `hint`; -1 when none is found soon.
int UnhAtOrAfter(const nxedi::EdiDocument &document, int hint) {
    nxedi::SegmentCursor cursor(&document, hint);
    for (int seen = 0; seen < kSearch && cursor.Next(); ++seen) {
        if (document.GetTokenView(cursor.GetIndex() + 1) == "UNH")
            return cursor.GetIndex();
    }
    return -1;
}

} // namespace

void CheckEdifactInParts(const StructureLibrary &library, const nxedi::EdiDocument &document,
                         const std::function<void(const Finding &)> &report) {
    const auto length = static_cast<std::size_t>(document.Bytes().GetLength());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>({cores, kMaxParts, length / kPartBytes}));
    std::vector<int> starts{0};
    for (unsigned k = 1; k < wanted; ++k) {
        const auto hint = static_cast<int>(static_cast<long long>(document.GetTokenCount()) * k / wanted);
        const int start = UnhAtOrAfter(document, std::max(hint, starts.back() + 1));
        if (start > starts.back())
            starts.push_back(start);
    }
    if (starts.size() < 2) {
        EdifactStructureCheck(library, report).Check(document);
        return;
    }

    std::vector<Part> parts(starts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].fromToken = starts[k];
        parts[k].toToken = k + 1 < starts.size() ? starts[k + 1] : document.GetTokenCount();
        parts[k].from = k == 0 ? 0 : document.GetTokenStart(starts[k]);
    }
    for (std::size_t k = 0; k < parts.size(); ++k)
        parts[k].to = k + 1 < parts.size() ? parts[k + 1].from : length;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    const auto work = [&](Part &part) {
        try {
            // Findings are handed over a batch at a time, so that the threads meet seldom.
            std::vector<Made> batch;
            const auto handOver = [&] {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stopping || part.made.size() < kAhead; });
                    if (!stopping)
                        part.made.insert(part.made.end(), std::make_move_iterator(batch.begin()),
                                         std::make_move_iterator(batch.end()));
                }
                batch.clear();
                changed.notify_all();
            };
            const EdifactStructureCheck *self = nullptr;
            EdifactStructureCheck check(library, [&](const Finding &finding) {
                batch.push_back(Made{finding, self->KnowsInterchange(), self->KnowsGroup()});
                if (batch.size() == kBatch)
                    handOver();
            });
            self = &check;
            check.CheckRange(document, part.fromToken, part.toToken, part.from);
            if (!batch.empty())
                handOver();
            const char *data = document.Bytes().Data();
            const auto breaks = std::count(data + part.from, data + part.to, '\n');
            const std::lock_guard<std::mutex> lock(mutex);
            part.knowsInterchange = check.KnowsInterchange();
            part.knowsGroup = check.KnowsGroup();
            part.interchange = check.Interchange();
            part.group = check.Group();
            part.lineBreaks = breaks;
            part.done = true;
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            part.failure = std::current_exception();
            part.done = true;
        }
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    // Whatever happens on this thread, the parts are told to stop and are waited for.
    struct Join {
        std::vector<std::thread> &threads;
        std::mutex &mutex;
        std::condition_variable &changed;
        bool &stopping;
        ~Join() {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                stopping = true;
            }
            changed.notify_all();
            for (std::thread &thread : threads)
                thread.join();
        }
    } join{threads, mutex, changed, stopping};
    for (std::size_t k = 0; k < parts.size(); ++k)
        threads.emplace_back(work, std::ref(parts[k]));

    std::string interchange, group;
    std::int64_t lineBase = 0;
    for (Part &part : parts) {
        for (;;) {
            std::deque<Made> taken;
            bool finished = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return part.done || !part.made.empty(); });
                taken.swap(part.made);
                finished = part.done && taken.empty();
                if (finished && part.failure)
                    std::rethrow_exception(part.failure);
            }
            changed.notify_all();
            for (Made &made : taken) {
                if (!made.knowsInterchange)
                    made.finding.interchange = interchange;
                if (!made.knowsGroup)
                    made.finding.group = group;
                made.finding.line += lineBase;
                report(made.finding);
            }
            if (finished)
                break;
        }
        if (part.knowsInterchange)
            interchange = part.interchange;
        if (part.knowsGroup)
            group = part.group;
        lineBase += part.lineBreaks;
    }
}

} // namespace nxst
