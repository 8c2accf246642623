#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace nxedi {

//! An array of elements kept in blocks of kBlockLength: appending never moves an element, and with a power of two
//! an element is found with a shift and a mask. For tables of very many small records, where one contiguous array
//! would be copied on growth (twice the memory for a moment) and a deque's lookup costs a division and its walk a
//! test per element.
template <typename T, std::size_t kBlockLength> class BlockArray {
    static_assert(kBlockLength > 0);

public:
    std::size_t Size() const { return count; }
    bool Empty() const { return count == 0; }

    T &operator[](std::size_t i) { return blocks[i / kBlockLength][i % kBlockLength]; }
    const T &operator[](std::size_t i) const { return blocks[i / kBlockLength][i % kBlockLength]; }

    //! Makes an element at the end from `args`.
    template <typename... Args> T &EmplaceBack(Args &&...args) {
        if (count % kBlockLength == 0) {
            blocks.emplace_back();
            blocks.back().reserve(kBlockLength);
        }
        ++count;
        return blocks.back().emplace_back(std::forward<Args>(args)...);
    }

    //! The blocks, for walks over every element in order: block b holds elements b * kBlockLength on.
    std::size_t BlockCount() const { return blocks.size(); }
    std::vector<T> &Block(std::size_t b) { return blocks[b]; }

    //! Takes the elements from position `size` on out; `size` is at most Size().
    void Resize(std::size_t size) {
        while (count > size) {
            blocks.back().pop_back();
            if (blocks.back().empty())
                blocks.pop_back();
            --count;
        }
    }

    //! Takes every element out and lets go of the memory.
    void Clear() {
        std::vector<std::vector<T>>().swap(blocks);
        count = 0;
    }

    //! Puts the elements in the order `from` gives: the element at from[i] goes to position i. `from` is a
    //! permutation of 0..Size()-1; it is used up.
    void Permute(std::vector<std::size_t> &from) {
        constexpr std::size_t kDone = static_cast<std::size_t>(-1);
        for (std::size_t start = 0; start < count; ++start) {
            if (from[start] == kDone || from[start] == start) {
                from[start] = kDone;
                continue;
            }
            // Follow the cycle through `start`, moving each element into the place it goes to.
            T held = std::move((*this)[start]);
            std::size_t at = start;
            while (from[at] != start) {
                const std::size_t next = from[at];
                (*this)[at] = std::move((*this)[next]);
                from[at] = kDone;
                at = next;
            }
            (*this)[at] = std::move(held);
            from[at] = kDone;
        }
    }

private:
    std::vector<std::vector<T>> blocks;
    std::size_t count = 0;
};

} // namespace nxedi
