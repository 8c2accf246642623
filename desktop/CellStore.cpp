/*
 * Packs cell values into shared memory and keeps a four-byte reference per cell. A caller adds the
 * fields, then calls AppendRecord and SetLastRecordCell for each record; Store puts new text in
 * the current arena chunk or in longValues, and Text turns a reference back into a view. Neither
 * storage moves its text, so lastText and callers can hold views until Clear. Bookmarks are
 * separate flags under the same cell index and may cover fewer records than the store holds.
 */
#include "desktop/CellStore.h"

#include <cstring>

namespace nxgui {

CellStore::CellStore() {
    Clear();
}

CellStore::~CellStore() = default;

void CellStore::Clear() {
    labels.clear();
    lastRef.clear();
    lastText.clear();
    records = 0;
    refChunks.clear();
    arena.clear();
    arenaFilled.clear();
    longValues.clear();
    bookmarks.clear();
    bookmarkCount = 0;
    // Reference 0 must read as empty text, because new cells are zeroed and empty values get it;
    // hence one NUL before any value.
    arena.push_back(std::make_unique<char[]>(kArenaChunk));
    arena.back()[0] = '\0';
    arenaUsed = 1;
}

int CellStore::AddField(std::string label) {
    // Fields come before the records; a field added later would shift every stored record.
    if (records > 0)
        return -1;
    labels.push_back(std::move(label));
    lastRef.push_back(0);
    lastText.emplace_back();
    return FieldCount() - 1;
}

void CellStore::AppendRecord() {
    const std::size_t first = CellIndex(records, 0);
    const std::size_t end = first + labels.size();
    // With 20 fields, record 3276 takes cells 65520 to 65539 and needs a second chunk of 65536, so
    // a record may straddle two chunks.
    while (refChunks.size() * kRefChunk < end)
        refChunks.push_back(std::make_unique<Ref[]>(kRefChunk)); // zeroed: every cell starts empty
    ++records;
}

void CellStore::SetLastRecordCell(int field, std::string_view value) {
    if (records == 0 || field < 0 || field >= FieldCount())
        return;
    const auto at = static_cast<std::size_t>(field);
    Ref ref = 0;
    if (!value.empty()) {
        // Reference 0 means there is no value to share: lastText may then still hold older text,
        // as an empty value resets only lastRef.
        if (lastRef[at] != 0 && lastText[at] == value) {
            ref = lastRef[at];
        } else {
            ref = Store(value);
            lastText[at] = Text(ref);
        }
    }
    lastRef[at] = ref;
    RefAt(CellIndex(records - 1, field)) = ref;
}

std::string_view CellStore::Cell(int record, int field) const {
    if (record < 0 || record >= records || field < 0 || field >= FieldCount())
        return {};
    return Text(RefAt(CellIndex(record, field)));
}

std::string_view CellStore::Text(Ref ref) const {
    if (ref & kLongValue)
        return longValues[ref & ~kLongValue];
    return arena[ref >> kArenaOffsetBits].get() + (ref & (kArenaChunk - 1));
}

CellStore::Ref CellStore::Store(std::string_view value) {
    // Cells are NUL-terminated, so text after a NUL byte could not be read back; the engine hands over C strings.
    const std::size_t size = value.size() + 1;
    // A value over 256 KiB with its NUL goes to longValues, so closing a chunk early wastes less
    // than a quarter of it. The limit of 2048 chunks keeps arena references below bit 31, which
    // marks long values.
    if (size > kArenaChunk / 4 || (arenaUsed + size > kArenaChunk && arena.size() == kMaxArenaChunks)) {
        longValues.emplace_back(value);
        return kLongValue | static_cast<Ref>(longValues.size() - 1);
    }
    if (arenaUsed + size > kArenaChunk) {
        arenaFilled.push_back(arenaUsed);
        arena.push_back(std::make_unique_for_overwrite<char[]>(kArenaChunk));
        arenaUsed = 0;
    }
    char *at = arena.back().get() + arenaUsed;
    std::memcpy(at, value.data(), value.size());
    at[value.size()] = '\0';
    // Chunk 3, offset 5 gives 3 * 1048576 + 5 = 3145733, which Text splits again by shift and
    // mask.
    const Ref ref = static_cast<Ref>(((arena.size() - 1) << kArenaOffsetBits) | arenaUsed);
    arenaUsed += size;
    return ref;
}

bool CellStore::IsBookmarked(int record, int field) const {
    if (bookmarkCount == 0 || record < 0 || record >= records || field < 0 || field >= FieldCount())
        return false;
    const std::size_t index = CellIndex(record, field);
    // Records appended after the flags were sized lie past their end and count as not bookmarked.
    return index < bookmarks.size() && bookmarks[index];
}

void CellStore::SetBookmark(int record, int field, bool on) {
    if (record < 0 || record >= records || field < 0 || field >= FieldCount())
        return;
    const std::size_t index = CellIndex(record, field);
    if (bookmarks.size() <= index) {
        if (!on)
            return;
        bookmarks.resize(static_cast<std::size_t>(records) * labels.size());
    }
    if (bookmarks[index] == on)
        return;
    bookmarks[index] = on;
    on ? ++bookmarkCount : --bookmarkCount;
}

void CellStore::ClearBookmarks() {
    bookmarks.clear();
    bookmarkCount = 0;
}

void CellStore::ReplaceBookmarks(std::vector<bool> marks, std::size_t count) {
    if (marks.size() != static_cast<std::size_t>(records) * labels.size() || count == 0)
        return ClearBookmarks();
    // The count is not recomputed, so it must equal the number of set flags: SetBookmark goes on
    // counting from it.
    bookmarks = std::move(marks);
    bookmarkCount = count;
}

std::size_t CellStore::MemoryBytes() const {
    std::size_t bytes = refChunks.size() * kRefChunk * sizeof(Ref) + arena.size() * kArenaChunk;
    for (const std::string &value : longValues)
        bytes += value.capacity() + sizeof value;
    return bytes + bookmarks.capacity() / 8;
}

} // namespace nxgui
