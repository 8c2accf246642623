#include "engine/syntax/MappedArray.h"

#include <windows.h>

#include <cstdint>

namespace nxedi {

namespace {

std::size_t PageBytes() {
    static const std::size_t page = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return page;
}

//! Address space is reserved for this many times the bytes first asked for, so that growing commits pages in
//! place; only past the reservation is a region moved.
constexpr std::size_t kReserveFactor = 8;

//! Reserves `reserved` bytes of address space and commits the first `committed` of them.
void *Allocate(std::size_t reserved, std::size_t committed) {
    void *region = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE);
    if (region == nullptr && reserved > committed) {
        reserved = committed;
        region = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE);
    }
    if (region == nullptr)
        throw std::bad_alloc();
    if (VirtualAlloc(region, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        VirtualFree(region, 0, MEM_RELEASE);
        throw std::bad_alloc();
    }
    return region;
}

//! Whether the reservation that `region` starts holds `extra` uncommitted bytes from `committedEnd` on, which
//! are then committed.
bool CommitInPlace(void *region, char *committedEnd, std::size_t extra) {
    MEMORY_BASIC_INFORMATION after{};
    if (VirtualQuery(committedEnd, &after, sizeof after) != sizeof after)
        return false;
    if (after.State != MEM_RESERVE || after.AllocationBase != region || after.RegionSize < extra)
        return false;
    return VirtualAlloc(committedEnd, extra, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

} // namespace

// Committed pages take memory only once they are written. A region reserves address space for several times
// its size, and grows by committing the pages after it; past its reservation a new region is made and the old
// content copied over, which with arrays that grow by doubling copies each byte about once in eight. Huge pages
// need a privilege that ordinary users lack: pages stay normal.
void *MapPages(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes, bool) {
    const std::size_t page = PageBytes();
    std::size_t rounded = (newBytes + page - 1) / page * page;
    if (rounded == 0)
        rounded = page;
    if (old != nullptr && rounded <= oldBytes) {
        *mappedBytes = oldBytes;
        return old;
    }
    if (old != nullptr && CommitInPlace(old, static_cast<char *>(old) + oldBytes, rounded - oldBytes)) {
        *mappedBytes = rounded;
        return old;
    }
    const std::size_t reserve = rounded <= SIZE_MAX / kReserveFactor ? rounded * kReserveFactor : rounded;
    void *region = Allocate(reserve, rounded);
    if (old != nullptr) {
        std::memcpy(region, old, oldBytes);
        VirtualFree(old, 0, MEM_RELEASE);
    }
    *mappedBytes = rounded;
    return region;
}

void UnmapPages(void *region, std::size_t) {
    VirtualFree(region, 0, MEM_RELEASE);
}

// Decommitting gives the memory back; committing again makes the pages read as zero.
void DiscardPages(void *region, std::size_t bytes) {
    if (VirtualFree(region, bytes, MEM_DECOMMIT))
        VirtualAlloc(region, bytes, MEM_COMMIT, PAGE_READWRITE);
}

} // namespace nxedi
