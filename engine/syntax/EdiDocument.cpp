#include "engine/syntax/EdiDocument.h"

#include "common/SValidate.h"
#include "common/Utf8.h"
#include "engine/syntax/PartsAtOnce.h"
#include "engine/syntax/ReaderMessages.h"
#include "engine/syntax/SegmentCursor.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nxedi {

namespace {

// A large file is split in parts at once (PartsAtOnce), each of at least this many bytes.
constexpr std::size_t minPartBytes = std::size_t(2) << 20;
// How far past its hint a place to start a part is looked for.
constexpr std::size_t partStartSearch = std::size_t(1) << 20;

// Where the headers must lie for the syntax to be recognised.
constexpr int headerSearchLimit = 100;
// X12: the interchange header has 16 elements; its separators must all lie this close to "ISA".
constexpr std::size_t isaElementCount = 16;
constexpr std::size_t isaSeparatorWindow = 200;
// EDIFACT service string advice: "UNA" and six characters.
constexpr std::size_t unaLength = 9;
constexpr std::size_t unaTagLength = 3;

// EDIFACT default delimiters.
constexpr unsigned char edifactTerminator = '\'';
constexpr unsigned char edifactElementSeparator = '+';
constexpr unsigned char edifactComponentSeparator = ':';
constexpr unsigned char edifactRelease = '?';

// Byte classes while splitting. A byte that is several delimiters at once counts as the strongest. The classes of
// terminators and separators lie between Plain and LineBreak (see IsValueEnd).
enum ByteClass : std::uint8_t { Plain = 0, Terminator = 1, ElementSep = 2, SubElementSep = 3, LineBreak = 4 };

bool IsLayoutByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWith(const unsigned char *data, std::size_t size, std::size_t pos, const char *text, std::size_t length) {
    return pos + length <= size && std::memcmp(data + pos, text, length) == 0;
}

bool StartsWith(const ByteBuffer &bytes, std::size_t pos, const char *text, std::size_t length) {
    return StartsWith(reinterpret_cast<const unsigned char *>(bytes.Data()),
                      static_cast<std::size_t>(bytes.GetLength()), pos, text, length);
}

//! Whether the byte at `p`, which follows a release character, is released: the release characters in a row
//! before it, back to the segment's start, are odd in number.
bool IsReleased(const unsigned char *data, std::size_t segStart, std::size_t p, unsigned char release) {
    std::size_t run = 0;
    while (p > segStart && data[p - 1] == release) {
        ++run;
        --p;
    }
    return run % 2 == 1;
}

//! How many bytes the character at `p` takes: the length of a well-formed UTF-8 sequence of several bytes there,
//! else 1.
std::size_t CharacterLength(const unsigned char *data, std::size_t length, std::size_t p) {
    char32_t codePoint = 0;
    return p < length ? std::max<std::size_t>(1, nxco::Utf8::Sequence(data + p, data + length, codePoint)) : 1;
}

//! Whether a segment starts at `p`, after any layout bytes: a tag of letters and digits, then `separator`.
bool SegmentFollows(const unsigned char *data, std::size_t length, std::size_t p, std::string_view separator) {
    while (p < length && IsLayoutByte(data[p]))
        ++p;
    const std::size_t tag = p;
    const auto tagByte = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    while (p < length && p - tag < 3 && tagByte(data[p]))
        ++p;
    return p > tag && separator.size() <= length - p && std::memcmp(data + p, separator.data(), separator.size()) == 0;
}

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

SegmentCursor EdiDocument::GetCursor() const {
    return SegmentCursor(this);
}

void EdiDocument::Parse() {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const std::size_t parts = PartsAtOnce(length, minPartBytes);
    std::vector<std::size_t> partStarts;
    for (std::size_t k = 1; k < parts; ++k)
        partStarts.push_back(length / parts * k);
    Parse(partStarts);
}

void EdiDocument::Parse(const std::vector<std::size_t> &partStarts) {
    tokenKinds.Clear();
    tokenOffsets.Clear();
    segmentEnds.clear();
    emptyRepeats.clear();
    delimiterClasses.clear();
    interchangeHeaders.clear();
    releasedTokens.store(0, std::memory_order_relaxed);
    segmentCount = 0;
    lineBreaksInSegments = false;
    nulBytes = false;

    // A UTF-8 byte-order mark and layout bytes before the first segment are not part of it.
    std::size_t firstStart = 0;
    if (StartsWith(bytes, 0, "\xEF\xBB\xBF", 3))
        firstStart = 3;
    while (firstStart < static_cast<std::size_t>(bytes.GetLength()) &&
           IsLayoutByte(static_cast<unsigned char>(bytes.Data()[firstStart])))
        ++firstStart;

    Delimiters delimiters{};
    DetectSyntax(firstStart, delimiters);
    segmentTerminator = static_cast<char>(delimiters.terminator);
    elementSeparator = static_cast<char>(delimiters.elementSeparator);
    subElementSeparator = static_cast<char>(delimiters.subElementSeparator);
    releaseCharacter = delimiters.release < 0 ? '\0' : static_cast<char>(delimiters.release);

    try {
        std::vector<std::size_t> starts;
        for (const std::size_t hint : partStarts) {
            if (hint <= firstStart)
                continue;
            const std::size_t start = PartStart(hint, delimiters);
            if (start != 0 && start > (starts.empty() ? firstStart : starts.back()))
                starts.push_back(start);
        }
        SplitState state{delimiters, firstStart, true, -1};
        SplitInParts(state, starts);
    } catch (const std::bad_alloc &) {
        ClearTokens();
        throw ExceptionEdi(messages::unableToRead);
    } catch (const ExceptionEdi &) {
        ClearTokens();
        throw;
    }
}

// Each later part is split from the delimiters the file starts with, as if the segment before it was not empty.
// When the tokens before a part end in that very state (exactly where the part starts, with those delimiters still
// in force, their last segment not empty), the part's tokens are those one thread would have found; otherwise they
// are dropped and this thread splits the part's bytes itself, up to the next part.
void EdiDocument::SplitInParts(SplitState &state, const std::vector<std::size_t> &starts) {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    // Whether a range of the bytes holds a NUL byte; each part looks at its own.
    const auto holdsNul = [this](std::size_t from, std::size_t to) {
        return from < to && std::memchr(bytes.Data() + from, '\0', to - from) != nullptr;
    };
    if (starts.empty()) {
        nulBytes = holdsNul(0, length);
        Split(state, length, *this);
        return;
    }
    struct Part {
        std::unique_ptr<EdiDocument> tokens;
        SplitState first;
        SplitState last;
        std::size_t limit;
        std::exception_ptr failure;
        bool nul = false;
    };
    std::vector<Part> parts;
    parts.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const SplitState first{state.delimiters, starts[k], false, -1};
        parts.push_back({std::make_unique<EdiDocument>(), first, first, k + 1 < starts.size() ? starts[k + 1] : length,
                         nullptr, false});
    }
    // Room for the tokens of the whole file; the pages are taken as the tokens are written.
    GrowTokens((length - std::min(state.segStart, length)) / 3 + 16);
    // Declared after the parts, so that the threads are joined before the parts go, however this ends.
    std::vector<std::jthread> threads;
    threads.reserve(parts.size());
    for (Part &part : parts) {
        try {
            threads.emplace_back([this, &part, &holdsNul] {
                try {
                    part.nul = holdsNul(part.first.segStart, part.limit);
                    Split(part.last, part.limit, *part.tokens);
                } catch (...) {
                    part.failure = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
            // No more threads to be had: this one splits the parts left.
            break;
        }
    }
    nulBytes = holdsNul(0, starts.front());
    Split(state, starts.front(), *this);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        Part &part = parts[k];
        const bool split = k < threads.size();
        if (split)
            threads[k].join();
        nulBytes = nulBytes || (split ? part.nul : holdsNul(part.first.segStart, part.limit));
        if (split && state == part.first) {
            if (part.failure)
                std::rethrow_exception(part.failure);
            const int before = GetTokenCount();
            Join(*part.tokens);
            // The part numbers its tokens from its own start.
            state = part.last;
            if (state.lastEmpty >= 0)
                state.lastEmpty += before;
        } else {
            Split(state, part.limit, *this);
        }
        part.tokens.reset();
    }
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

void EdiDocument::DetectSyntax(std::size_t firstStart, Delimiters &delimiters) {
    const int isa = bytes.Find("ISA", 3, 0, headerSearchLimit);
    if (isa >= 0) {
        standard = EdiStandard::X12;
        if (!ReadX12Header(static_cast<std::size_t>(isa), delimiters))
            throw ExceptionEdi(messages::noSeparators);
        return;
    }
    const int unb = bytes.Find("UNB", 3, 0, headerSearchLimit);
    if (unb < 0)
        throw ExceptionEdi(messages::noSeparators);
    standard = EdiStandard::Edifact;
    delimiters = {edifactTerminator, edifactElementSeparator, edifactComponentSeparator, edifactRelease};
    // A service string advice opening the interchange declares the delimiters of what follows.
    if (StartsWith(bytes, firstStart, "UNA", unaTagLength) && firstStart < static_cast<std::size_t>(unb))
        ReadServiceStringAdvice(firstStart, delimiters);
}

// The element separator is the byte right after "ISA". The header has 16 elements, so the byte after the
// 16th element separator is the component separator (the last element) and the byte after it the segment
// terminator. Counting separators instead of assuming a 106-byte header also reads headers whose fields
// are not padded, and senders whose identifiers contain the letters "GS".
bool EdiDocument::ReadX12Header(std::size_t isaStart, Delimiters &delimiters) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const std::size_t first = isaStart + 3;
    if (first >= length)
        return false;
    const char *data = bytes.Data();
    const auto *bytesAt = reinterpret_cast<const unsigned char *>(data);
    const char separator = data[first];
    // ISA01 is a code of digits: a byte that continues a character of several bytes is no start of it.
    if (const std::size_t size = CharacterLength(bytesAt, length, first); size > 1)
        throw ExceptionEdi(messages::MultiByteDelimiter("element separator", "interchange header", isaStart, first,
                                                        std::string_view(data + first, size)));
    const std::size_t windowEnd = std::min(length, first + isaSeparatorWindow);
    std::size_t found = 0;
    for (std::size_t q = first; q < windowEnd; ++q) {
        if (data[q] != separator)
            continue;
        if (++found == isaElementCount) {
            if (q + 2 >= length)
                return false;
            CheckX12Ending(isaStart, q, separator);
            delimiters.elementSeparator = static_cast<unsigned char>(separator);
            delimiters.subElementSeparator = static_cast<unsigned char>(data[q + 1]);
            delimiters.terminator = static_cast<unsigned char>(data[q + 2]);
            delimiters.release = 0; // X12 has no release character; a NUL byte stands in for it
            return true;
        }
    }
    return false;
}

// UNA then, in order: component separator, element separator, decimal mark, release character (a blank
// means none), a reserved position, segment terminator.
bool EdiDocument::ReadServiceStringAdvice(std::size_t unaStart, Delimiters &delimiters) const {
    if (unaStart + unaLength > static_cast<std::size_t>(bytes.GetLength()))
        return false;
    const unsigned char *advice = reinterpret_cast<const unsigned char *>(bytes.Data()) + unaStart + unaTagLength;
    CheckServiceStringAdvice(unaStart);
    delimiters.subElementSeparator = advice[0];
    delimiters.elementSeparator = advice[1];
    delimiters.release = advice[3] == ' ' ? -1 : advice[3];
    delimiters.terminator = advice[5];
    return true;
}

// The advice's six characters are followed by a segment, the interchange header. Where none follows them read as
// six bytes but one follows them read as characters, some of several bytes, the advice declares such a character.
void EdiDocument::CheckServiceStringAdvice(std::size_t unaStart) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    const std::size_t first = unaStart + unaTagLength;
    if (SegmentFollows(data, length, unaStart + unaLength, std::string_view(bytes.Data() + first + 1, 1)))
        return;
    static constexpr const char *roles[] = {"component separator", "element separator",  "decimal mark",
                                            "release character",   "reserved character", "segment terminator"};
    std::array<std::size_t, std::size(roles)> starts{};
    std::array<std::size_t, std::size(roles)> sizes{};
    std::size_t p = first;
    for (std::size_t k = 0; k < std::size(roles); ++k) {
        starts[k] = p;
        sizes[k] = CharacterLength(data, length, p);
        p += sizes[k];
    }
    if (p == unaStart + unaLength || p > length ||
        !SegmentFollows(data, length, p, std::string_view(bytes.Data() + starts[1], sizes[1])))
        return;
    const std::size_t k = static_cast<std::size_t>(
        std::find_if(sizes.begin(), sizes.end(), [](std::size_t size) { return size > 1; }) - sizes.begin());
    throw ExceptionEdi(messages::MultiByteDelimiter(roles[k], "service string advice", unaStart, starts[k],
                                                    std::string_view(bytes.Data() + starts[k], sizes[k])));
}

// The header's last element is the component separator and the byte after it the segment terminator, so that a
// segment follows. Where none follows them read as single bytes but one follows them read as characters of
// several bytes, the header declares such a character, which no byte-wise reading can split by.
void EdiDocument::CheckX12Ending(std::size_t isaStart, std::size_t lastSeparator, char separator) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    const std::string_view elementSeparator(&separator, 1);
    const std::size_t component = lastSeparator + 1;
    if (SegmentFollows(data, length, component + 2, elementSeparator))
        return;
    const std::size_t componentSize = CharacterLength(data, length, component);
    const std::size_t terminator = component + componentSize;
    const std::size_t terminatorSize = CharacterLength(data, length, terminator);
    if (componentSize + terminatorSize == 2 ||
        !SegmentFollows(data, length, terminator + terminatorSize, elementSeparator))
        return;
    const bool isComponent = componentSize > 1;
    const std::size_t at = isComponent ? component : terminator;
    throw ExceptionEdi(messages::MultiByteDelimiter(
        isComponent ? "component separator" : "segment terminator", "interchange header", isaStart, at,
        std::string_view(bytes.Data() + at, isComponent ? componentSize : terminatorSize)));
}

std::size_t EdiDocument::SkipLayout(const unsigned char *data, std::size_t length, std::size_t pos,
                                    const Delimiters &delimiters) {
    while (pos < length && IsLayoutByte(data[pos]) && data[pos] != delimiters.terminator &&
           data[pos] != delimiters.elementSeparator && data[pos] != delimiters.subElementSeparator)
        ++pos;
    return pos;
}

void EdiDocument::GrowTokens(std::size_t count) {
    constexpr std::size_t maxTokens = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (tokenKinds.Size() >= maxTokens)
        throw std::bad_alloc();
    count = std::min(std::max<std::size_t>(count, 1024), maxTokens);
    tokenKinds.Reserve(count);
    tokenOffsets.Reserve(count);
    tokenCapacity = std::min(std::min(tokenKinds.Capacity(), tokenOffsets.Capacity()), maxTokens);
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

std::size_t EdiDocument::PartStart(std::size_t hint, const Delimiters &delimiters) const {
    const std::size_t length = static_cast<std::size_t>(bytes.GetLength());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.Data());
    const std::size_t searchEnd = std::min(length, hint + partStartSearch);
    for (std::size_t t = hint; t < searchEnd; ++t) {
        const void *found = std::memchr(data + t, delimiters.terminator, searchEnd - t);
        if (found == nullptr)
            return 0;
        t = static_cast<std::size_t>(static_cast<const unsigned char *>(found) - data);
        if (t == 0 || (delimiters.release >= 0 && data[t - 1] == static_cast<unsigned char>(delimiters.release) &&
                       IsReleased(data, 0, t, static_cast<unsigned char>(delimiters.release))))
            continue;
        const std::size_t start = SkipLayout(data, length, t + 1, delimiters);
        if (start < length && data[start] != delimiters.terminator)
            return start;
    }
    return 0;
}

void EdiDocument::Join(EdiDocument &part) {
    const std::size_t first = tokenKinds.Size();
    const std::size_t count = part.tokenKinds.Size();
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()) - first)
        throw std::bad_alloc();
    if (tokenCapacity < first + count)
        GrowTokens(first + count);
    // The part's memory is given back as its tokens are copied, so the two never take much more than one.
    constexpr std::size_t step = std::size_t(1) << 20;
    for (std::size_t from = 0; from < count; from += step) {
        const std::size_t to = std::min(count, from + step);
        tokenKinds.AppendReserved(part.tokenKinds, from, to);
        tokenOffsets.AppendReserved(part.tokenOffsets, from, to);
        part.tokenKinds.DiscardBefore(to);
        part.tokenOffsets.DiscardBefore(to);
    }
    const int shift = static_cast<int>(first);
    for (const auto &[token, end] : part.segmentEnds)
        segmentEnds.emplace_back(token + shift, end);
    for (const auto &[token, repeats] : part.emptyRepeats)
        emptyRepeats.emplace_back(token + shift, repeats);
    // The part's first delimiters are those in force where it starts.
    delimiterClasses.insert(delimiterClasses.end(), part.delimiterClasses.begin() + 1, part.delimiterClasses.end());
    interchangeHeaders.insert(interchangeHeaders.end(), part.interchangeHeaders.begin(), part.interchangeHeaders.end());
    segmentCount += part.segmentCount;
    lineBreaksInSegments = lineBreaksInSegments || part.lineBreaksInSegments;
}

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
    const std::size_t before = static_cast<std::size_t>(index) > keep ? static_cast<std::size_t>(index) - keep : 0;
    tokenKinds.DiscardBefore(before);
    tokenOffsets.DiscardBefore(before);
}

void EdiDocument::ReleaseAllTokens() {
    tokenKinds = TokenKinds();
    tokenOffsets = TokenOffsets();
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

// A map is found by the kind of document and its sender: ST01 and ISA06 in X12, UNH02 and UNB02 in
// EDIFACT. The search stops at the first transaction set or message header; a later interchange header
// before it replaces the sender.
std::string EdiDocument::GetIdentity() const {
    std::string document;
    std::string sender;
    try {
        const bool x12 = standard == EdiStandard::X12;
        const char *headerTag = x12 ? "ISA" : "UNB";
        const char *messageTag = x12 ? "ST" : "UNH";
        const int senderElement = x12 ? 5 : 1;
        const int typeElement = x12 ? 0 : 1;
        const int headerMinimum = x12 ? 6 : 2;
        SegmentCursor cursor = GetCursor();
        while (cursor.Next()) {
            // Both segments sought have at least two elements; a file may hold very many empty segments.
            if (cursor.GetElementCount() < 2)
                continue;
            const std::string tag = cursor.GetTag();
            if (tag == headerTag && cursor.GetElementCount() >= headerMinimum) {
                sender = cursor.GetElement(senderElement);
                nxco::SValidate::Trim(sender, ' ');
            } else if (tag == messageTag && cursor.GetElementCount() >= 2) {
                document = cursor.GetElement(typeElement) + " - ";
                break;
            }
        }
    } catch (...) {
        // The identity found so far stands.
    }
    return document + sender;
}

} // namespace nxedi
