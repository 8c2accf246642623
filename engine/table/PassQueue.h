#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nxedi {

//! What the walk of a translation pass finds, handed in file order from the thread that walks the segments to the
//! one that fills the table: each value of a field, after the number of its segment, in chunks. The walk runs at
//! most a few chunks ahead, so the queue takes little memory whatever the file.
class PassQueue {
public:
    //! One thing found: the segment whose values follow (slot null), the end of a range (slot null, inDocument
    //! set), or a value of the field slot `slot`.
    struct Entry {
        void *slot;         //!< the field's slot; null for a segment's number or a range's end
        const char *data;   //!< the value's bytes, or the segment's
        std::uint32_t size; //!< the value's length, the segment's number, or the range's segments
        bool inDocument;    //!< the bytes are the document's own, not a copy
    };

    //! A run of entries and the copies of the values that are not the document's own bytes. Its room is set
    //! aside once: the walk checks for room (IsFull) before each thing it adds.
    class Chunk {
    public:
        Chunk()
            : entries(std::make_unique_for_overwrite<Entry[]>(kEntries)),
              texts(std::make_unique_for_overwrite<char[]>(kTextBytes)) {}
        std::span<const Entry> Entries() const { return {entries.get(), count}; }
        //! Whether the next segment or value may not fit: the chunk is then handed on first.
        bool IsFull(std::size_t copyBytes) const {
            return count == kEntries || (copyBytes <= kTextBytes && textBytes + copyBytes > kTextBytes);
        }
        //! The number of the segment whose values follow, and where its bytes start.
        void AddSegment(int number, const char *start) {
            entries[count++] = {nullptr, start, static_cast<std::uint32_t>(number), false};
        }
        //! Ends a range of a walk on several threads, which held `segments` segments.
        void AddRangeEnd(int segments) {
            entries[count++] = {nullptr, nullptr, static_cast<std::uint32_t>(segments), true};
        }
        //! Adds a value; a value that is not the document's own bytes is copied, since the walk goes on with the
        //! buffer it is in.
        void AddValue(void *slot, std::string_view value, bool inDocument) {
            const char *data = inDocument || value.empty() ? value.data() : Copy(value);
            entries[count++] = {slot, data, static_cast<std::uint32_t>(value.size()), inDocument};
        }
        void Clear() {
            count = 0;
            textBytes = 0;
            longTexts.clear();
        }

    private:
        [[gnu::noinline]] const char *Copy(std::string_view value) {
            if (value.size() > kTextBytes)
                return longTexts.emplace_back(value).data();
            char *copy = texts.get() + textBytes;
            std::memcpy(copy, value.data(), value.size());
            textBytes += value.size();
            return copy;
        }

        static constexpr std::size_t kEntries = 8192;
        static constexpr std::size_t kTextBytes = std::size_t(64) << 10;
        std::unique_ptr<Entry[]> entries;
        std::size_t count = 0;
        std::unique_ptr<char[]> texts; //!< copies stay where they are until the chunk is cleared
        std::size_t textBytes = 0;
        std::deque<std::string> longTexts; //!< values longer than `texts` holds
    };

    //! Thrown by HandOn when the queue was closed.
    struct Closed {};

    //! Hands `chunk` on and puts an empty one in its place; throws Closed when nobody takes entries any more. Kept
    //! out of line: the walk checks for room before every entry and rarely needs this.
    [[gnu::noinline]] void HandOn(std::unique_ptr<Chunk> &chunk) {
        if (!Push(std::move(chunk)))
            throw Closed{};
        chunk = Take();
    }

    //! An empty chunk to fill: a used one again where there is one.
    std::unique_ptr<Chunk> Take() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                std::unique_ptr<Chunk> chunk = std::move(spare.back());
                spare.pop_back();
                chunk->Clear();
                return chunk;
            }
        }
        return std::make_unique<Chunk>();
    }
    //! Hands a filled chunk on, waiting while kAhead chunks are waiting already. False when the queue was closed:
    //! nobody takes the entries any more.
    bool Push(std::unique_ptr<Chunk> chunk) {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return closed || filled.size() < kAhead; });
        if (closed)
            return false;
        filled.push_back(std::move(chunk));
        ready.notify_one();
        return true;
    }
    //! The walk has ended at segment `reached` (the last one, or the one where it failed when `walkFailure` is
    //! set): no chunk comes after those pushed.
    void Finish(int reached, std::exception_ptr walkFailure) {
        std::lock_guard<std::mutex> lock(mutex);
        segments = reached;
        failure = std::move(walkFailure);
        finished = true;
        ready.notify_one();
    }
    //! The next filled chunk, waiting for it; null once the walk has ended and every chunk was taken.
    std::unique_ptr<Chunk> Pop() {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return finished || !filled.empty(); });
        if (filled.empty())
            return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(filled.front());
        filled.pop_front();
        // A walk waiting for room is woken when half the chunks ahead are taken, not at each one: waking a thread
        // costs the taker more than a chunk's entries.
        if (filled.size() == kAhead / 2)
            room.notify_one();
        return chunk;
    }
    //! Gives a chunk whose entries were taken back for filling again.
    void Recycle(std::unique_ptr<Chunk> chunk) {
        std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(std::move(chunk));
    }
    //! Why the walk failed, once Pop gave null; null when it did not.
    std::exception_ptr Failure() {
        std::lock_guard<std::mutex> lock(mutex);
        return failure;
    }
    //! The segment the walk ended at, once Pop gave null.
    int Reached() {
        std::lock_guard<std::mutex> lock(mutex);
        return segments;
    }
    //! Nobody takes entries any more: a waiting or later Push gives false.
    void Close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        room.notify_all();
    }

private:
    //! Chunks that may wait to be taken.
    static constexpr std::size_t kAhead = 8;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room;
    std::deque<std::unique_ptr<Chunk>> filled;
    std::vector<std::unique_ptr<Chunk>> spare;
    bool closed = false;
    bool finished = false;
    int segments = 0;
    std::exception_ptr failure;
};

} // namespace nxedi
