/*
 * Supplies MappedArray's pages on POSIX systems: growing maps or remaps whole pages and reports
 * the rounded size, which the array must hand back for the next remap or unmap.
 */
#include "engine/syntax/MappedArray.h"

#include <sys/mman.h>
#include <unistd.h>

namespace nxedi {

namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

std::size_t PageBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

void *MapPages(void *old, std::size_t oldBytes, std::size_t newBytes, std::size_t *mappedBytes, bool hugePages) {
    const std::size_t page = PageBytes();
    // Rounds up to whole pages: with 4096-byte pages, 65537 bytes become 69632.
    std::size_t rounded = (newBytes + page - 1) / page * page;
    if (rounded == 0)
        rounded = page;
    void *region = nullptr;
    if (old == nullptr) {
        region = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } else {
        region = mremap(old, oldBytes, rounded, MREMAP_MAYMOVE);
    }
    // A failed mremap leaves the old region mapped, so the caller's array stays valid when this
    // throws.
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    if (hugePages && rounded >= hugePageBytes)
        madvise(region, rounded, MADV_HUGEPAGE);
    *mappedBytes = rounded;
    return region;
}

void UnmapPages(void *region, std::size_t bytes) {
    munmap(region, bytes);
}

// The range stays mapped, so the array's addresses remain usable.
void DiscardPages(void *region, std::size_t bytes) {
    madvise(region, bytes, MADV_DONTNEED);
}

} // namespace nxedi
