#include "storage/FirstMatchIndex.h"

namespace nxedi {

namespace {

// FNV-1a over the bytes, then a final avalanche, since slots are chosen by the low bits.
std::uint64_t Mix(std::uint64_t h, std::string_view text) {
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t Finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

std::uint64_t FirstMatchIndex::Hash(std::string_view first, std::string_view second, std::int64_t number) {
    std::uint64_t h = Mix(0xcbf29ce484222325ULL, first);
    h = (h ^ 0xff) * 0x100000001b3ULL; // separates "ab"+"c" from "a"+"bc"
    h = Mix(h, second);
    return Finish(h ^ static_cast<std::uint64_t>(number) * 0x9e3779b97f4a7c15ULL);
}

void FirstMatchIndex::Grow() {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask = slots.size() - 1;
    // Each key is indexed once (only its first record), so entries may be re-placed in any order.
    for (const Slot &slot : old) {
        if (slot.position == Empty)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].position != Empty)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
}

} // namespace nxedi
