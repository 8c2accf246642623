#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace nxedi {

//! Gives the memory of whole pages back; they read as zero afterwards.
void DiscardPages(void *region, std::size_t bytes);

//! A growable array of trivially copyable values. Small arrays live on the heap; from 64 KiB on, an array
//! keeps anonymous memory pages of its own, which grow by remapping instead of copying (by copying where the
//! system cannot remap), and pages that were never written cost no memory, so reserving generously up front is
//! cheap. Large regions ask for transparent huge pages, which makes faulting in a fresh buffer of hundreds of
//! megabytes several times faster.
template <typename T> class MappedArray {
    static_assert(std::is_trivially_copyable_v<T>, "MappedArray holds plain values only");

public:
    MappedArray() = default;
    //! Without huge pages when `hugePages` is false: for one of many arrays, where the unused part of each last
    //! huge page would add up.
    explicit MappedArray(bool hugePages) : hugePages(hugePages) {}
    MappedArray(const MappedArray &) = delete;
    MappedArray &operator=(const MappedArray &) = delete;
    MappedArray(MappedArray &&other) noexcept { Swap(other); }
    MappedArray &operator=(MappedArray &&other) noexcept {
        if (this != &other) {
            Release();
            Swap(other);
        }
        return *this;
    }
    ~MappedArray() { Release(); }

    //! Makes room for at least count values. Throws std::bad_alloc when the memory cannot be had.
    void Reserve(std::size_t count) {
        if (count > capacity)
            Grow(count);
    }
    //! Sets the number of values; values not written before hold no particular value.
    void Resize(std::size_t count) {
        Reserve(count);
        size = count;
    }
    void PushBack(T value) {
        if (size == capacity)
            Grow(capacity < 16 ? 16 : capacity * 2);
        items[size++] = value;
    }
    //! Appends where room was reserved before.
    void PushBackReserved(T value) { items[size++] = value; }
    void Clear() {
        size = 0;
        discarded = 0;
    }
    //! Gives the memory of the values before `count` back to the system, in whole huge pages, when the array has
    //! pages of its own; those values read as zero afterwards (and take memory again when read). For arrays
    //! read once from front to back.
    void DiscardBefore(std::size_t count) {
        if (!mapped)
            return;
        const std::size_t upTo = std::min(count, size) * sizeof(T) / discardUnit * discardUnit;
        if (upTo > discarded) {
            DiscardPages(reinterpret_cast<char *>(items) + discarded, upTo - discarded);
            discarded = upTo;
        }
    }

    std::size_t Size() const { return size; }
    std::size_t Capacity() const { return capacity; }
    T *Data() { return items; }
    const T *Data() const { return items; }
    T &operator[](std::size_t i) { return items[i]; }
    const T &operator[](std::size_t i) const { return items[i]; }

private:
    void Grow(std::size_t count) {
        if (count > MaxBytes() / sizeof(T))
            throw std::bad_alloc();
        const std::size_t wanted = count * sizeof(T);
        if (!mapped && wanted < pagedFrom) {
            void *grown = std::realloc(items, wanted);
            if (grown == nullptr)
                throw std::bad_alloc();
            items = static_cast<T *>(grown);
            bytes = wanted;
        } else if (!mapped) {
            // From the heap to pages of its own: one copy of less than 64 KiB.
            std::size_t mappedBytes = 0;
            T *region = static_cast<T *>(Remap(nullptr, 0, wanted, &mappedBytes, hugePages));
            if (size > 0)
                std::memcpy(static_cast<void *>(region), items, size * sizeof(T));
            std::free(items);
            items = region;
            bytes = mappedBytes;
            mapped = true;
        } else {
            items = static_cast<T *>(Remap(items, bytes, wanted, &bytes, hugePages));
        }
        capacity = bytes / sizeof(T);
    }
    void Release() {
        discarded = 0;
        if (mapped)
            Unmap(items, bytes);
        else
            std::free(items);
        items = nullptr;
        capacity = size = bytes = 0;
        mapped = false;
    }
    void Swap(MappedArray &other) noexcept {
        std::swap(items, other.items);
        std::swap(size, other.size);
        std::swap(capacity, other.capacity);
        std::swap(bytes, other.bytes);
        std::swap(mapped, other.mapped);
        std::swap(discarded, other.discarded);
        std::swap(hugePages, other.hugePages);
    }

    static std::size_t MaxBytes() { return std::size_t(1) << 40; }
    //! Maps (old == nullptr) or remaps a region to at least newBytes; gives the region and its mapped size.
    static void *Remap(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes, bool hugePages);
    static void Unmap(void *region, std::size_t bytes);

    //! Arrays of this many bytes or more get pages of their own.
    static constexpr std::size_t pagedFrom = std::size_t(64) << 10;

    T *items = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::size_t bytes = 0;
    bool mapped = false;       //!< the items live in pages of their own, not on the heap
    std::size_t discarded = 0; //!< bytes at the front given back by DiscardBefore
    bool hugePages = true;     //!< large regions ask for transparent huge pages
    //! DiscardBefore works in steps of one huge page, so huge pages are never split.
    static constexpr std::size_t discardUnit = std::size_t(2) << 20;
};

//! Page mapping primitives shared by every MappedArray.
void *MapPages(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes, bool hugePages);
void UnmapPages(void *region, std::size_t bytes);

template <typename T>
void *MappedArray<T>::Remap(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes,
                            bool hugePages) {
    return MapPages(old, oldBytes, newBytes, mappedBytes, hugePages);
}
template <typename T> void MappedArray<T>::Unmap(void *region, std::size_t bytes) {
    UnmapPages(region, bytes);
}

} // namespace nxedi
