/*
 * Turns the compact token arrays back into spans, texts and values, and manages the memory behind
 * them. Splitting appends a kind and one offset per token and calls GrowTokens when the arrays are
 * full; readers then derive the other end of a span from neighbouring tokens, or from the side
 * lists kept for exceptions. ValueAt needs no tokens, only the bytes and the delimiter classes, so
 * it still works after ReleaseAllTokens. The two release methods differ: one drops a prefix during
 * a forward walk, the other empties the list.
 */
#include "engine/syntax/EdiDocument.h"

#include "engine/syntax/SegmentCursor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The document's tokens and what they give: spans, texts, values found from their start, and letting go of them.
// The other steps lie in files of their own (see README.md).
namespace nxedi {

SegmentCursor EdiDocument::GetCursor() const {
    return SegmentCursor(this);
}

void EdiDocument::ClearTokens() {
    tokenKinds.Clear();
    tokenOffsets.Clear();
    segmentEnds.clear();
    emptyRepeats.clear();
    delimiterClasses.clear();
    interchangeHeaders.clear();
    segmentCount = 0;
}

// AddToken asks for twice the current capacity, so the first call passes 0 and gets 1024. The
// capacity kept is the smaller of the two arrays', because AddToken checks only that number before
// appending to both without a check. Token indexes are ints, which sets the upper bound.
void EdiDocument::GrowTokens(std::size_t count) {
    constexpr std::size_t maxTokens = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (tokenKinds.Size() >= maxTokens)
        throw std::bad_alloc();
    count = std::min(std::max<std::size_t>(count, 1024), maxTokens);
    tokenKinds.Reserve(count);
    tokenOffsets.Reserve(count);
    tokenCapacity = std::min(std::min(tokenKinds.Capacity(), tokenOffsets.Capacity()), maxTokens);
}

// Needs segmentEnds sorted by token index. Without an entry there, the walk takes time in
// proportion to the segment's tokens: for "BGM+220" at byte 10 the offsets are 10 (Segment), 13
// (Tag) and 17 (Element), so the end is 17.
int EdiDocument::SegmentEnd(std::size_t at) const {
    const int i = static_cast<int>(at);
    auto kept = std::lower_bound(segmentEnds.begin(), segmentEnds.end(), std::make_pair(i, 0));
    if (kept != segmentEnds.end() && kept->first == i)
        return kept->second;
    // A segment ends where its last token ends (every segment has at least its tag).
    std::size_t last = at + 1;
    const std::size_t count = tokenKinds.Size();
    while (last + 1 < count && static_cast<EdiTokenKind>(tokenKinds[last + 1]) != EdiTokenKind::Segment)
        ++last;
    return static_cast<int>(tokenOffsets[last]);
}

std::uint32_t EdiDocument::EmptyRepeats(int i) const {
    auto run = std::lower_bound(emptyRepeats.begin(), emptyRepeats.end(), std::make_pair(i, std::uint32_t{0}));
    return run != emptyRepeats.end() && run->first == i ? run->second : 0;
}

std::vector<std::pair<std::size_t, char>> EdiDocument::GetReleaseCharacters() const {
    std::vector<std::pair<std::size_t, char>> releases;
    for (const DelimiterClasses &classes : delimiterClasses) {
        const char release =
            standard == EdiStandard::X12 || classes.release < 0 ? '\0' : static_cast<char>(classes.release);
        // Neighbouring entries with the same release character merge: '?' from 0, '?' from 500 and
        // none from 900 give (0, '?') and (900, NUL).
        if (releases.empty() || releases.back().second != release)
            releases.emplace_back(releases.empty() ? 0 : classes.from, release);
    }
    if (releases.empty())
        releases.emplace_back(0, '\0');
    return releases;
}

EdiToken EdiDocument::GetToken(int i) const {
    if (i < Released() || i >= GetTokenCount())
        return {EdiTokenKind::Segment, 0, 0};
    const std::size_t at = static_cast<std::size_t>(i);
    return {GetTokenKind(i), TokenStart(at), TokenEnd(at)};
}

std::string_view EdiDocument::ValueAt(std::uint32_t start) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    if (start >= length || delimiterClasses.empty())
        return {};
    auto classes = delimiterClasses.begin();
    if (delimiterClasses.size() > 1) {
        // Picks the last entry that begins at or before `start`: with entries from 0 and 900, byte
        // 899 uses the first and byte 900 the second. The first entry must not begin after
        // `start`, or std::prev would leave the vector.
        classes = std::prev(std::upper_bound(delimiterClasses.begin(), delimiterClasses.end(), std::size_t{start},
                                             [](std::size_t at, const auto &entry) { return at < entry.from; }));
    }
    const std::array<std::uint8_t, 256> &table = classes->classes;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    std::size_t end = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie inside the file: values are short, so mostly one step.
    const __m128i terminators = _mm_set1_epi8(static_cast<char>(classes->terminator));
    const __m128i elements = _mm_set1_epi8(static_cast<char>(classes->element));
    const __m128i subs = _mm_set1_epi8(static_cast<char>(classes->sub));
    while (length - end >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + end));
        const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(block, terminators),
                                           _mm_or_si128(_mm_cmpeq_epi8(block, elements), _mm_cmpeq_epi8(block, subs)));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
        // Bit k of the mask stands for byte end + k, so the lowest set bit is the nearest
        // delimiter.
        if (mask != 0)
            return {bytes.Data() + start, end + static_cast<std::size_t>(__builtin_ctz(mask)) - start};
        end += 16;
    }
#endif
    while (end < length && !IsValueEnd(table[data[end]]))
        ++end;
    return {bytes.Data() + start, end - start};
}

void EdiDocument::ReleaseTokensBefore(int index) {
    index = std::min(index, GetTokenCount());
    if (index <= Released())
        return;
    releasedTokens.store(index, std::memory_order_relaxed);
    // A token's start is read from the offsets of up to two tokens before it, so those stay.
    const std::size_t keep = 2;
    // For index 10 this gives 8: if token 10 is a first component, its start is its element's,
    // which is read from offset 8.
    const std::size_t before = static_cast<std::size_t>(index) > keep ? static_cast<std::size_t>(index) - keep : 0;
    tokenKinds.DiscardBefore(before);
    tokenOffsets.DiscardBefore(before);
}

void EdiDocument::ReleaseAllTokens() {
    tokenKinds = TokenKinds();
    tokenOffsets = TokenOffsets();
    // Must go back to 0 with the fresh arrays, or AddToken would append where no room was
    // reserved.
    tokenCapacity = 0;
    releasedTokens.store(0, std::memory_order_relaxed);
    segmentEnds = {};
    emptyRepeats = {};
}

std::string EdiDocument::GetTokenText(int i) const {
    std::string text(GetTokenView(i));
    if (lineBreaksInSegments)
        std::erase_if(text, [](char b) { return b == '\r' || b == '\n'; });
    return text;
}

} // namespace nxedi
