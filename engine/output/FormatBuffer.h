#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace nxedi {

//! Bytes of formatted output lines, kept for reuse: clearing keeps the memory, so a buffer that is filled again
//! and again touches no fresh pages. Writers ask for room for the most they may write, fill it through a local
//! pointer and commit what they used.
class FormatBuffer {
public:
    //! Room for at least `count` more bytes after the used ones.
    char *Room(std::size_t count) {
        if (count > capacity - used)
            Grow(count);
        return data.get() + used;
    }
    //! Takes the bytes written into the room up to `end`.
    void Commit(const char *end) { used = static_cast<std::size_t>(end - data.get()); }
    void Clear() { used = 0; }
    std::size_t Size() const { return used; }
    std::string_view View() const { return {data.get(), used}; }

private:
    void Grow(std::size_t count) {
        // Half as much again, not twice: a buffer a little too small for its piece of lines should not end up
        // with twice the memory that piece needs.
        const std::size_t wanted = std::max(used + count, capacity + capacity / 2);
        // Not zeroed: a writer asks for room for the most it may write (twice a value's bytes for CSV, six times
        // for XML), and pages of a large buffer that are never written then take no memory. Bytes past the used
        // ones hold anything; a writer that copies a fixed-size block past them copies them into room it does not
        // commit.
        auto grown = std::make_unique_for_overwrite<char[]>(wanted);
        if (used > 0)
            std::memcpy(grown.get(), data.get(), used);
        data = std::move(grown);
        capacity = wanted;
    }

    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

} // namespace nxedi
