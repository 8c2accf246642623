#include "engine/syntax/MappedArray.h"

#include <windows.h>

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

void *Allocate(std::size_t bytes) {
    void *region = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (region == nullptr)
        throw std::bad_alloc();
    return region;
}

} // namespace

// Committed pages take memory only once they are written. There is no way to grow a region in place, so a
// larger one is allocated and the old content copied over; arrays grow by doubling, so each byte is copied about
// once. Huge pages need a privilege that ordinary users lack: pages stay normal.
void *MapPages(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes, bool) {
    const std::size_t page = PageBytes();
    std::size_t rounded = (newBytes + page - 1) / page * page;
    if (rounded == 0)
        rounded = page;
    void *region = Allocate(rounded);
    if (old != nullptr) {
        std::memcpy(region, old, std::min(oldBytes, rounded));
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
