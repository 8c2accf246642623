#include "engine/syntax/EdiDocument.h"

#include "engine/syntax/PartsAtOnce.h"
#include "engine/syntax/ReaderMessages.h"
#include "engine/syntax/ReadingBytes.h"
#include "storage/ExceptionEdi.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

// Parsing: where the first segment starts, the syntax, and the split of the bytes in parts at once, each joined to
// the tokens before it.
namespace nxedi {

using reading::IsLayoutByte;
using reading::IsReleased;
using reading::StartsWith;

namespace {

// A large file is split in parts at once (PartsAtOnce), each of at least this many bytes.
constexpr std::size_t minPartBytes = std::size_t(2) << 20;
// How far past its hint a place to start a part is looked for.
constexpr std::size_t partStartSearch = std::size_t(1) << 20;

} // namespace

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

} // namespace nxedi
