#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace nxedi {

//! In how many parts, one thread each, work on `bytes` bytes is done at once: one part per core, up to eight, each
//! of at least `leastBytes` bytes; 1 where the work is best done on one thread.
inline std::size_t PartsAtOnce(std::size_t bytes, std::size_t leastBytes) {
    constexpr std::size_t mostParts = 8;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, mostParts, bytes / leastBytes}));
}

} // namespace nxedi
