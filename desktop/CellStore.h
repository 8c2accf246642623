#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nxgui {

//! The cells of one translation's results, kept compactly for the results grid: every cell is a 4-byte
//! reference into an arena of NUL-terminated values, and a value equal to the one just above it in the same
//! field (a header value repeated into every line-item row) shares that one's bytes. A million records of twenty
//! fields thus cost about 80 MB of references plus the distinct text, instead of one string object per cell.
//!
//! Cells are addressed as (record, field), the engine's rows and columns, whatever the view shows. Records are
//! appended one at a time and filled field by field, in the order in which the engine reports them.
class CellStore {
public:
    //! A cell's reference to its value: equal references, equal values (equal values may have different ones).
    using Ref = std::uint32_t;

    CellStore();
    ~CellStore();
    CellStore(const CellStore &) = delete;
    CellStore &operator=(const CellStore &) = delete;

    //! No fields, no records, no bookmarks.
    void Clear();

    //! Appends a field labelled `label`; gives its position.
    int AddField(std::string label);
    //! Appends a record whose cells are all empty.
    void AppendRecord();
    //! Sets the cell of `field` in the last record. Nothing without a record or outside the fields.
    void SetLastRecordCell(int field, std::string_view value);

    int FieldCount() const { return static_cast<int>(labels.size()); }
    int RecordCount() const { return records; }
    const std::string &FieldLabel(int field) const { return labels[static_cast<std::size_t>(field)]; }
    //! The cell's text (valid until Clear); empty outside the store.
    std::string_view Cell(int record, int field) const;

    //! The reference of a cell inside the store; see CellSearch.
    Ref CellRef(int record, int field) const { return RefAt(CellIndex(record, field)); }

    //! Bookmark flags: a bit per cell, allocated on the first bookmark.
    bool IsBookmarked(int record, int field) const;
    void SetBookmark(int record, int field, bool on);
    void ClearBookmarks();
    bool HasBookmarks() const { return bookmarkCount > 0; }
    std::size_t BookmarkCount() const { return bookmarkCount; }
    //! Replaces every bookmark: `marks` holds a flag per cell by record, then field (or nothing), `count` of them
    //! set.
    void ReplaceBookmarks(std::vector<bool> marks, std::size_t count);

    //! Bytes held by the store, for the benchmark.
    std::size_t MemoryBytes() const;

private:
    friend class CellSearch;

    static constexpr int kRefChunkBits = 16;
    static constexpr std::size_t kRefChunk = std::size_t{1} << kRefChunkBits;
    static constexpr int kArenaOffsetBits = 20;
    static constexpr std::size_t kArenaChunk = std::size_t{1} << kArenaOffsetBits;
    //! References with this bit set index `longValues` instead of the arena.
    static constexpr Ref kLongValue = Ref{1} << 31;
    static constexpr std::size_t kMaxArenaChunks = std::size_t{1} << (31 - kArenaOffsetBits);

    std::size_t CellIndex(int record, int field) const {
        return static_cast<std::size_t>(record) * labels.size() + static_cast<std::size_t>(field);
    }
    Ref &RefAt(std::size_t index) { return refChunks[index >> kRefChunkBits][index & (kRefChunk - 1)]; }
    Ref RefAt(std::size_t index) const { return refChunks[index >> kRefChunkBits][index & (kRefChunk - 1)]; }
    std::string_view Text(Ref ref) const;
    Ref Store(std::string_view value);

    //! Field labels, in field order.
    std::vector<std::string> labels;
    //! The reference and the text of the value last stored per field, for sharing equal neighbours.
    std::vector<Ref> lastRef;
    std::vector<std::string_view> lastText;
    int records = 0;
    //! Cell references in record order, in chunks so that growing never copies them.
    std::vector<std::unique_ptr<Ref[]>> refChunks;
    //! Value bytes; reference 0 is the empty value at the start of the first chunk.
    std::vector<std::unique_ptr<char[]>> arena;
    std::size_t arenaUsed = 0; //!< bytes used in the last arena chunk
    //! Bytes used in each arena chunk before the last one.
    std::vector<std::size_t> arenaFilled;
    //! Values too long for an arena chunk, or stored once the arena is full (a deque: their texts never move).
    std::deque<std::string> longValues;
    std::vector<bool> bookmarks;
    std::size_t bookmarkCount = 0;
};

} // namespace nxgui
