#include "desktop/CellSearch.h"

#include "common/Utf8.h"
#include "desktop/ByteSearch.h"
#include "desktop/WxText.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nxgui {

namespace {

//! The byte with the letters A to Z in lower case.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string text) {
    for (char &c : text)
        c = Folded(c);
    return text;
}

//! The first place of `needle` (folded) within the `size` bytes at `data`, the letters A to Z of either case
//! matching; null when there is none.
const char *FindFolded(const char *data, std::size_t size, const std::string &needle) {
    if (needle.empty() || needle.size() > size)
        return nullptr;
    const char first = needle[0];
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    const char *last = data + (size - needle.size());
    for (const char *at = data; at <= last; ++at) {
        if (*at != first && *at != firstUpper)
            continue;
        std::size_t i = 1;
        while (i < needle.size() && Folded(at[i]) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return nullptr;
}

//! Whether `value` contains `needle`, with case ignored when `matchCase` is clear (`needle` then folded).
bool HoldsText(std::string_view value, const std::string &needle, bool matchCase) {
    if (matchCase)
        return value.find(needle) != std::string_view::npos;
    return FindFolded(value.data(), value.size(), needle) != nullptr;
}

//! Whether the value, shown by the rule of ToWx, contains `needle`.
bool ShownFormContains(std::string_view value, const std::string &needle, bool matchCase) {
    return HoldsText(nxco::Utf8::From(value), needle, matchCase);
}

} // namespace

CellSearch::CellSearch(const CellStore &store, const wxString &text, bool matchCase)
    : store(store), utf8(matchCase ? ToNarrow(text) : Folded(ToNarrow(text))), matchCase(matchCase) {}

bool CellSearch::Walk(std::vector<Ref> &found, const Pace &pace, double from, double to,
                      const CandidateFinder &candidate, const ValueTest &keepChunkValue,
                      const ValueTest &keepLongValue) const {
    const std::size_t chunks = store.arena.size();
    const std::size_t steps = chunks + store.longValues.size();
    std::size_t step = 0;
    const auto paced = [&] {
        ++step;
        return !pace || pace(from + (to - from) * static_cast<double>(step) / static_cast<double>(steps));
    };
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        // Every chunk starts with a value, and values follow each other, each with its NUL.
        const char *begin = store.arena[chunk].get();
        const char *end = begin + (chunk < store.arenaFilled.size() ? store.arenaFilled[chunk] : store.arenaUsed);
        const char *at = begin;
        while (at < end) {
            const char *inside = candidate(at, end);
            if (inside == nullptr)
                break;
            const char *nulBefore = FindLastByte(at, static_cast<std::size_t>(inside - at), '\0');
            const char *value = nulBefore ? nulBefore + 1 : at;
            const void *nulAfter = std::memchr(inside, '\0', static_cast<std::size_t>(end - inside));
            const char *valueEnd = nulAfter ? static_cast<const char *>(nulAfter) : end;
            if (keepChunkValue(std::string_view(value, static_cast<std::size_t>(valueEnd - value))))
                found.push_back(
                    static_cast<Ref>((chunk << CellStore::kArenaOffsetBits) | static_cast<std::size_t>(value - begin)));
            at = valueEnd + 1;
        }
        if (!paced())
            return false;
    }
    for (std::size_t index = 0; index < store.longValues.size(); ++index) {
        // A long value reads up to its first NUL, as every cell does.
        if (keepLongValue(std::string_view(store.longValues[index].c_str())))
            found.push_back(CellStore::kLongValue | static_cast<Ref>(index));
        if (!paced())
            return false;
    }
    return true;
}

bool CellSearch::ScanBytes(std::vector<Ref> &found, const Pace &pace, double from, double to) const {
    const std::string &needle = utf8;
    return Walk(
        found, pace, from, to,
        [&](const char *at, const char *end) {
            const auto size = static_cast<std::size_t>(end - at);
            return matchCase ? FindBytes(at, size, needle.data(), needle.size()) : FindFolded(at, size, needle);
        },
        [](std::string_view) { return true; },
        [&](std::string_view value) { return HoldsText(value, needle, matchCase); });
}

bool CellSearch::ScanShown(std::vector<Ref> &found, const Pace &pace, double from, double to) const {
    return Walk(
        found, pace, from, to,
        // A chunk is checked as a whole: each value starts after a NUL, which no UTF-8 sequence holds, so the chunk
        // is valid up to the first byte of the first value that is not.
        [](const char *at, const char *end) -> const char * {
            const char *bad = at + nxco::Utf8::ValidPrefix(std::string_view(at, static_cast<std::size_t>(end - at)));
            return bad < end ? bad : nullptr;
        },
        [&](std::string_view value) { return ShownFormContains(value, utf8, matchCase); },
        [&](std::string_view value) {
            return !nxco::Utf8::IsValid(value) && ShownFormContains(value, utf8, matchCase);
        });
}

bool CellSearch::ScanValues(const Pace &pace) {
    values.clear();
    arenaBits.clear();
    longBits.clear();
    // Values are NUL-terminated and hold no NUL of their own: a text with a NUL is in none of them.
    if (utf8.empty() || utf8.find('\0') != std::string::npos)
        return true;
    // Bytes shown as their ISO-8859-1 characters are never ASCII, so an ASCII text is found in the bytes alone; any
    // other text also in the shown form of the values that are not valid UTF-8.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    const double split = ascii ? 1.0 : 0.5;
    std::vector<Ref> found;
    if (!ScanBytes(found, pace, 0, split))
        return false;
    if (!ascii) {
        std::vector<Ref> shown;
        if (!ScanShown(shown, pace, split, 1))
            return false;
        std::vector<Ref> both;
        std::set_union(found.begin(), found.end(), shown.begin(), shown.end(), std::back_inserter(both));
        found = std::move(both);
    }
    values = std::move(found);
    if (values.size() > kFewValues) {
        arenaBits.assign((store.arena.size() << CellStore::kArenaOffsetBits) / 64, 0);
        longBits.assign(store.longValues.size(), false);
        for (Ref ref : values) {
            if (ref & CellStore::kLongValue)
                longBits[ref & ~CellStore::kLongValue] = true;
            else
                arenaBits[ref >> 6] |= std::uint64_t{1} << (ref & 63);
        }
    }
    return true;
}

bool CellSearch::MarkAll(Marks &marks, const Pace &pace) const {
    const std::size_t cells = static_cast<std::size_t>(store.records) * store.labels.size();
    Marks found;
    if (values.empty()) {
        marks = std::move(found);
        return true;
    }
    found.cells.resize(cells);
    // In storage order, a chunk of references at a time: the marks are the same in either view.
    for (std::size_t first = 0; first < cells; first += CellStore::kRefChunk) {
        const Ref *refs = store.refChunks[first >> CellStore::kRefChunkBits].get();
        const std::size_t count = std::min(CellStore::kRefChunk, cells - first);
        for (std::size_t i = 0; i < count; ++i) {
            if (Contains(refs[i])) {
                found.cells[first + i] = true;
                ++found.count;
            }
        }
        if (pace && !pace(static_cast<double>(first + count) / static_cast<double>(cells)))
            return false;
    }
    marks = std::move(found);
    return true;
}

} // namespace nxgui
