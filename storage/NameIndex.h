#pragma once

#include "storage/FirstMatchIndex.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nxedi {

//! An index beside an ordered list of named records, as FirstMatchIndex: from a name to the position of the first
//! record of that name. It takes five bytes a slot, a 32-bit position and eight bits of the name's hash, and fills
//! to four fifths before it grows, so that lists of very many records (a map's fields, a table's columns) pay
//! little for it. Names are compared, and hashed again when the index grows, through the caller's nameAt(position),
//! which gives the name of the record at a position.
class NameIndex {
public:
    static constexpr std::size_t NotFound = FirstMatchIndex::NotFound;

    //! Position of the first indexed record named `name`, or NotFound.
    template <typename NameAt> std::size_t Find(std::string_view name, NameAt nameAt) const {
        if (positions.empty())
            return NotFound;
        const std::uint64_t hash = Hash(name);
        const std::uint8_t tag = Tag(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t position = positions[i];
            if (position == Empty)
                return NotFound;
            if (tags[i] == tag && std::string_view(nameAt(position)) == name)
                return position;
        }
    }

    //! Indexes the record at `position` (appended to the list after every indexed one) unless a record of its
    //! name is indexed already: the first one keeps answering.
    template <typename NameAt> void AddIfFirst(std::size_t position, NameAt nameAt) {
        if ((count + 1) * 5 > positions.size() * 4)
            Grow(nameAt);
        const std::string_view name = nameAt(position);
        const std::uint64_t hash = Hash(name);
        const std::uint8_t tag = Tag(hash);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            if (positions[i] == Empty) {
                positions[i] = static_cast<std::uint32_t>(position);
                tags[i] = tag;
                ++count;
                return;
            }
            if (tags[i] == tag && std::string_view(nameAt(positions[i])) == name)
                return;
        }
    }

    //! Forgets every record; the memory goes too.
    void Clear() {
        std::vector<std::uint32_t>().swap(positions);
        std::vector<std::uint8_t>().swap(tags);
        mask = 0;
        count = 0;
    }

private:
    static constexpr std::uint32_t Empty = UINT32_MAX;

    static std::uint64_t Hash(std::string_view name) { return FirstMatchIndex::Hash(name, {}, 0); }
    //! The hash's top bits: the low ones choose the slot.
    static std::uint8_t Tag(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }

    template <typename NameAt> void Grow(NameAt nameAt) {
        const std::vector<std::uint32_t> old = std::move(positions);
        const std::size_t size = old.empty() ? 64 : old.size() * 2;
        positions.assign(size, Empty);
        tags.assign(size, 0);
        mask = size - 1;
        // Each name is indexed once (only its first record), so records may be placed again in any order.
        for (const std::uint32_t position : old) {
            if (position == Empty)
                continue;
            const std::uint64_t hash = Hash(nameAt(position));
            std::size_t i = hash & mask;
            while (positions[i] != Empty)
                i = (i + 1) & mask;
            positions[i] = position;
            tags[i] = Tag(hash);
        }
    }

    std::vector<std::uint32_t> positions;
    std::vector<std::uint8_t> tags;
    std::size_t mask = 0;
    std::size_t count = 0;
};

} // namespace nxedi
