#include "engine/syntax/EdiDocument.h"

#include "engine/syntax/ReaderMessages.h"
#include "engine/syntax/ReadingBytes.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splitting: one pass over the bytes of a part of the file that marks every segment, tag, element and component.
namespace nxedi {

using reading::IsLayoutByte;
using reading::IsReleased;
using reading::StartsWith;
using reading::unaLength;
using reading::unaTagLength;

namespace {

// Byte classes while splitting. A byte that is several delimiters at once counts as the strongest. The classes of
// terminators and separators lie between Plain and LineBreak (see IsValueEnd).
enum ByteClass : std::uint8_t { Plain = 0, Terminator = 1, ElementSep = 2, SubElementSep = 3, LineBreak = 4 };

std::array<std::uint8_t, 256> ClassTable(unsigned char terminator, unsigned char element, unsigned char sub) {
    std::array<std::uint8_t, 256> table{};
    table['\r'] = LineBreak;
    table['\n'] = LineBreak;
    table[sub] = SubElementSep;
    table[element] = ElementSep;
    table[terminator] = Terminator;
    return table;
}

//! Finds the bytes that are not Plain: the delimiters and line breaks. Sixteen bytes are classified at a time
//! where the processor allows, and the found positions are handed out in order from that block.
class SpecialBytes {
public:
    SpecialBytes(const unsigned char *data, std::size_t length) : data(data), length(length) {}

    //! Uses the classes of `table`, whose non-Plain bytes are CR, LF and the three delimiters.
    void SetDelimiters(const std::array<std::uint8_t, 256> &classes, unsigned char terminator, unsigned char element,
                       unsigned char sub) {
        table = &classes;
#if defined(__SSE2__)
        terminators = _mm_set1_epi8(static_cast<char>(terminator));
        elements = _mm_set1_epi8(static_cast<char>(element));
        subs = _mm_set1_epi8(static_cast<char>(sub));
#else
        (void)terminator;
        (void)element;
        (void)sub;
#endif
        blockStart = SIZE_MAX;
    }

    //! The first position at or after `p` whose byte is not Plain, or the length.
    std::size_t Next(std::size_t p) {
#if defined(__SSE2__)
        for (;;) {
            if (p >= blockStart && p - blockStart < kBlock) {
                const std::uint32_t left = mask & (~0u << (p - blockStart));
                if (left != 0)
                    return blockStart + static_cast<std::size_t>(__builtin_ctz(left));
                p = blockStart + kBlock;
            }
            if (p >= length || length - p < kBlock)
                break;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + p));
            const __m128i found = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, terminators), _mm_cmpeq_epi8(block, elements)),
                _mm_or_si128(_mm_cmpeq_epi8(block, subs), _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')),
                                                                       _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
            blockStart = p;
            mask = static_cast<std::uint32_t>(_mm_movemask_epi8(found));
        }
#endif
        while (p < length && (*table)[data[p]] == Plain)
            ++p;
        return p;
    }

private:
    static constexpr std::size_t kBlock = 16;
    const unsigned char *data;
    std::size_t length;
    const std::array<std::uint8_t, 256> *table = nullptr;
#if defined(__SSE2__)
    __m128i terminators{};
    __m128i elements{};
    __m128i subs{};
#endif
    std::size_t blockStart = SIZE_MAX; //!< start of the block classified last
    std::uint32_t mask = 0;            //!< its non-Plain bytes, one bit each
};

} // namespace

std::size_t EdiDocument::SkipLayout(const unsigned char *data, std::size_t length, std::size_t pos,
                                    const Delimiters &delimiters) {
    while (pos < length && IsLayoutByte(data[pos]) && data[pos] != delimiters.terminator &&
           data[pos] != delimiters.elementSeparator && data[pos] != delimiters.subElementSeparator)
        ++pos;
    return pos;
}

// One pass over the bytes. A byte is released when an odd number of release characters stands right before it
// ("??" is a released release character, so "??+" ends an element). Component separators count only inside
// elements, not in the tag.
void EdiDocument::Split(SplitState &state, std::size_t limit, EdiDocument &into) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    // Most segments are short and dense with separators: about one token per three bytes.
    if (into.tokenCapacity == 0)
        into.GrowTokens((std::min(limit, length) - std::min(state.segStart, limit)) / 3 + 16);

    // The state is worked on in a copy, and only this document's bytes are read, not its other members: two parts
    // split at once then share no memory that one of them writes.
    const EdiStandard syntax = standard;
    SplitState at = state;
    Delimiters &delimiters = at.delimiters;
    auto table = ClassTable(delimiters.terminator, delimiters.elementSeparator, delimiters.subElementSeparator);
    SpecialBytes special(data, length);
    const auto useDelimiters = [&](std::size_t from) {
        table = ClassTable(delimiters.terminator, delimiters.elementSeparator, delimiters.subElementSeparator);
        special.SetDelimiters(table, delimiters.terminator, delimiters.elementSeparator,
                              delimiters.subElementSeparator);
        auto &classes = into.delimiterClasses;
        if (classes.empty() || classes.back().classes != table || classes.back().release != delimiters.release)
            classes.push_back({from, table, delimiters.terminator, delimiters.elementSeparator,
                               delimiters.subElementSeparator, delimiters.release,
                               delimiters.release >= 0 && table[delimiters.release] != Plain &&
                                   table[delimiters.release] != LineBreak});
    };
    useDelimiters(at.firstSegment ? 0 : at.segStart);
    std::vector<std::size_t> componentEnds; // component separators of the current element
    // An element ends at `end`: its token, then its components when it has separators.
    auto endElement = [&](std::size_t end) {
        into.AddToken(EdiTokenKind::Element, end);
        if (componentEnds.empty())
            return;
        for (std::size_t component : componentEnds)
            into.AddToken(EdiTokenKind::SubElement, component);
        into.AddToken(EdiTokenKind::SubElement, end);
        componentEnds.clear();
    };
    std::size_t &segStart = at.segStart;
    int &lastEmpty = at.lastEmpty;

    while (segStart < limit) {
        // An interchange header or service string advice sets the delimiters of the segments after it.
        if (syntax == EdiStandard::X12) {
            if (StartsWith(data, length, segStart, "ISA", 3) && ReadX12Header(segStart, delimiters)) {
                useDelimiters(segStart);
                into.interchangeHeaders.push_back(segStart);
            }
        } else if (StartsWith(data, length, segStart, "UNB", 3) && segStart + 3 < length &&
                   data[segStart + 3] == delimiters.elementSeparator) {
            into.interchangeHeaders.push_back(segStart);
        } else if (StartsWith(data, length, segStart, "UNA", unaTagLength) &&
                   ReadServiceStringAdvice(segStart, delimiters)) {
            useDelimiters(segStart);
            into.interchangeHeaders.push_back(segStart);
            // The advice is one segment with the tag "UNA" and no elements; its last byte is its terminator.
            into.AddToken(EdiTokenKind::Segment, segStart);
            into.AddToken(EdiTokenKind::Tag, segStart + unaTagLength);
            into.segmentEnds.emplace_back(into.GetTokenCount() - 2, static_cast<int>(segStart + unaLength - 1));
            segStart = SkipLayout(data, length, segStart + unaLength, delimiters);
            at.firstSegment = false;
            continue;
        }

        const int release = delimiters.release;
        // An empty segment right after an empty one is only counted (see emptyRepeats).
        if (lastEmpty >= 0 && table[data[segStart]] == Terminator &&
            !(release >= 0 && data[segStart - 1] == static_cast<unsigned char>(release))) {
            auto &repeats = into.emptyRepeats;
            if (repeats.empty() || repeats.back().first != lastEmpty)
                repeats.emplace_back(lastEmpty, 0);
            if (++repeats.back().second == std::numeric_limits<std::uint32_t>::max())
                throw std::bad_alloc();
            segStart = SkipLayout(data, length, segStart + 1, delimiters);
            continue;
        }
        lastEmpty = into.GetTokenCount();
        into.AddToken(EdiTokenKind::Segment, segStart);
        bool inElements = false;
        int elements = 0;
        componentEnds.clear();
        std::size_t p = segStart;
        // The file's very first byte is never a terminator.
        if (at.firstSegment && table[data[p]] == Terminator)
            ++p;
        at.firstSegment = false;
        for (p = special.Next(p); p < length; p = special.Next(p + 1)) {
            const std::uint8_t cls = table[data[p]];
            if (cls == LineBreak) {
                into.lineBreaksInSegments = true;
                continue;
            }
            if (p > 0 && release >= 0 && data[p - 1] == static_cast<unsigned char>(release) &&
                IsReleased(data, segStart, p, static_cast<unsigned char>(release)))
                continue;
            if (cls == Terminator)
                break;
            if (cls == ElementSep) {
                if (++elements > kMaxElements)
                    throw ExceptionEdi(messages::tooManyElements);
                if (!inElements) {
                    into.AddToken(EdiTokenKind::Tag, p);
                    ++into.segmentCount;
                    inElements = true;
                } else {
                    endElement(p);
                }
            } else if (inElements) {
                if (componentEnds.size() + 1 >= static_cast<std::size_t>(kMaxComponents))
                    throw ExceptionEdi(messages::tooManyComponents);
                componentEnds.push_back(p);
            }
        }
        // p is the terminator, or the end of the file for a last segment without one.
        if (!inElements)
            into.AddToken(EdiTokenKind::Tag, p);
        else
            endElement(p);
        if (inElements || p != segStart || p >= length)
            lastEmpty = -1;
        segStart = p >= length ? length : SkipLayout(data, length, p + 1, delimiters);
    }
    state = at;
}

} // namespace nxedi
