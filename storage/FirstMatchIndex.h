#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nxedi {

//! An index beside an ordered list of records: from a key to the position of the first record that has it, so a
//! "first match in list order" search takes constant time on average and gives the same answer as a walk.
//!
//! The index stores only 32 bits of each hash and a 32-bit position, eight bytes a record (open addressing, linear
//! probing); keys are compared through a caller-supplied test on the list itself, so the records may be moved
//! freely. Stored hashes make growth cheap.
class FirstMatchIndex {
public:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    //! Position of the first indexed record with `hash` for which `isKey(position)` holds, or NotFound.
    template <typename IsKey> std::size_t Find(std::uint64_t hash, IsKey isKey) const {
        if (slots.empty())
            return NotFound;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots[i];
            if (slot.position == Empty)
                return NotFound;
            if (slot.hash == static_cast<std::uint32_t>(hash) && isKey(slot.position))
                return slot.position;
        }
    }

    //! Indexes the record at `position` (appended to the list after every indexed one) unless a record with the
    //! same key, as told by `isKey(indexedPosition)`, is indexed already: the first one keeps answering.
    template <typename IsKey> void AddIfFirst(std::uint64_t hash, std::size_t position, IsKey isKey) {
        if ((count + 1) * 2 > slots.size())
            Grow();
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots[i];
            if (slot.position == Empty) {
                slot = Slot{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(position)};
                ++count;
                return;
            }
            if (slot.hash == static_cast<std::uint32_t>(hash) && isKey(slot.position))
                return;
        }
    }

    //! 64-bit hash of two texts and a number, for composite keys.
    static std::uint64_t Hash(std::string_view first, std::string_view second, std::int64_t number);

private:
    static constexpr std::uint32_t Empty = UINT32_MAX;
    struct Slot {
        std::uint32_t hash; //!< the hash's low bits, which also choose the slot
        std::uint32_t position = Empty;
    };

    void Grow();

    std::vector<Slot> slots;
    std::size_t mask = 0;
    std::size_t count = 0;
};

} // namespace nxedi
