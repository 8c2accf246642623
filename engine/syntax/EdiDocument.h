#pragma once

#include "engine/syntax/ByteBuffer.h"
#include "engine/syntax/MappedArray.h"
#include "engine/syntax/TokenKinds.h"
#include "engine/syntax/TokenOffsets.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nxedi {

class SegmentCursor;
class ValidationMessageList;

//! The syntax of an interchange.
enum class EdiStandard : int {
    X12 = 1,     //!< ANSI ASC X12 (starts with an ISA segment)
    Edifact = 2, //!< UN/EDIFACT (holds a UNB segment)
};

//! What a token's span covers.
enum class EdiTokenKind : int {
    Segment = 0,    //!< a whole segment without its terminator
    Tag = 1,        //!< the segment tag, up to the first element separator
    Element = 2,    //!< one data element
    SubElement = 3, //!< one component of an element that holds a component separator
};

//! One token: its kind and the span [start, end) of the document's bytes it covers.
struct EdiToken {
    EdiTokenKind kind;
    int start;
    int end;
};

//! A loaded interchange file: its bytes, its syntax and delimiters, and the tokens that mark where every
//! segment, tag, element and component lies. Splitting copies nothing; texts are cut out on demand.
//!
//! Tokens come in file order. Each segment gives its Segment token, its Tag token, then per element an
//! Element token directly followed by that element's SubElement tokens (only when the element holds a
//! component separator). Token indexes are stable and serve as segment numbers in validation findings.
class EdiDocument {
public:
    //! The most elements one segment and components one element may hold; a file with more is refused while it
    //! is split (real interchanges hold a few dozen at most), before its tokens take memory out of all proportion.
    static constexpr int kMaxElements = 100000;
    static constexpr int kMaxComponents = 100000;

    EdiDocument() = default;
    EdiDocument(const EdiDocument &) = delete;
    EdiDocument &operator=(const EdiDocument &) = delete;

    //! Appends one byte of the file; used only while loading.
    void AppendByte(char c) { bytes.Append(c); }
    //! The byte buffer, for bulk loading.
    ByteBuffer &Bytes() { return bytes; }
    const ByteBuffer &Bytes() const { return bytes; }

    //! Detects the syntax and delimiters and splits the bytes into tokens, replacing earlier tokens.
    //! Throws ExceptionEdi with the separator message when no syntax is recognised, with the message of the bound
    //! when a segment holds more than kMaxElements elements or an element more than kMaxComponents components, and
    //! "Unable to read  file." when the file holds more tokens than token numbers can count or memory runs out.
    void Parse();
    //! As Parse, in parts split at once, one thread each: a part starts at the first segment boundary found at or
    //! after each of `partStarts` (ascending; hints that find no boundary, or the boundary of the part before,
    //! start no part; none splits on one thread). The tokens are the same as Parse with one thread gives. Parse itself
    //! splits a large file this way, in as many parts of at least a few megabytes as the machine has cores, up to
    //! eight.
    void Parse(const std::vector<std::size_t> &partStarts);

    EdiStandard GetStandard() const { return standard; }
    //! Segments in which splitting found at least one element separator.
    int GetSegmentCount() const { return segmentCount; }
    SegmentCursor GetCursor() const;

    //! The delimiters of the file's first interchange. A later interchange may declare its own.
    char GetSegmentTerminator() const { return segmentTerminator; }
    char GetElementSeparator() const { return elementSeparator; }
    char GetSubElementSeparator() const { return subElementSeparator; }
    char GetReleaseCharacter() const { return releaseCharacter; }
    //! Where each interchange starts in the bytes, in file order: at its header (an ISA or UNB segment), and in
    //! EDIFACT also at a service string advice (UNA), which opens the interchange whose header follows it.
    const std::vector<std::size_t> &GetInterchangeHeaders() const { return interchangeHeaders; }
    //! The release characters of the file: (the byte from which on it is in force, the release character, NUL for
    //! none), first from byte 0, then wherever a service string advice or an X12 header changes the delimiters.
    //! X12 has none.
    std::vector<std::pair<std::size_t, char>> GetReleaseCharacters() const;

    int GetTokenCount() const { return static_cast<int>(tokenKinds.Size()); }
    //! Kind of token i; i outside [0, GetTokenCount()) gives Segment.
    EdiTokenKind GetTokenKind(int i) const {
        if (i < Released() || static_cast<std::size_t>(i) >= tokenKinds.Size())
            return EdiTokenKind::Segment;
        return static_cast<EdiTokenKind>(tokenKinds[static_cast<std::size_t>(i)]);
    }
    //! How many more empty segments directly follow the empty segment whose Segment token is i; they share its
    //! token, and a cursor visits each of them at that index.
    std::uint32_t EmptyRepeats(int i) const;
    //! Token i with its span; i outside the list gives an empty Segment span.
    EdiToken GetToken(int i) const;
    //! Text of token i with every CR and LF removed; i outside the list gives empty text.
    std::string GetTokenText(int i) const;
    //! Token offsets that take four bytes each instead of one or two (for measurements).
    std::size_t OffsetsKeptInFull() const { return tokenOffsets.KeptInFull(); }
    //! Blocks of 64 token offsets that take two bytes each instead of one (for measurements).
    std::size_t WideOffsetBlocks() const { return tokenOffsets.WideBlocks(); }
    //! Whether some segment holds a CR or LF; when not, token views and texts are the same.
    bool HasLineBreaksInSegments() const { return lineBreaksInSegments; }
    //! Whether the file holds a NUL byte anywhere.
    bool HasNulBytes() const { return nulBytes; }
    //! The raw bytes of token i, line breaks included; i outside the list gives an empty view.
    std::string_view GetTokenView(int i) const {
        if (i < Released() || static_cast<std::size_t>(i) >= tokenKinds.Size())
            return {};
        const int start = TokenStart(static_cast<std::size_t>(i));
        return {bytes.Data() + start, static_cast<std::size_t>(TokenEnd(static_cast<std::size_t>(i)) - start)};
    }

    //! Where token i starts in the bytes; 0 outside the list.
    std::uint32_t GetTokenStart(int i) const {
        if (i < Released() || static_cast<std::size_t>(i) >= tokenKinds.Size())
            return 0;
        return static_cast<std::uint32_t>(TokenStart(static_cast<std::size_t>(i)));
    }
    //! The value as written that starts at byte `start`: the bytes up to the next terminator or separator of
    //! its interchange, or the end of the file. For an element without components or a component that holds
    //! no release character, found from its start alone, this is the token's text.
    std::string_view ValueAt(std::uint32_t start) const;
    //! Lets go of the memory of the tokens before token `index` once a pass no longer needs them: they then
    //! read as outside the list (the bytes and every later token stay). For a single walk from front to back
    //! over a document that is not read again from the start.
    void ReleaseTokensBefore(int index);
    //! Lets go of every token and of their memory: the document keeps its bytes, for ValueAt and IsValueAt, and
    //! has no tokens any more.
    void ReleaseAllTokens();
    //! Whether ValueAt(start) gives exactly `size` bytes, for a token that holds no release character of the
    //! file's first interchange. With one set of delimiters and one release character in the whole file, and a
    //! release character that is none of the delimiters (else the separator before a value could release its
    //! first byte), the byte after the token tells; otherwise the value is measured again.
    bool IsValueAt(std::uint32_t start, std::size_t size) const {
        if (delimiterClasses.size() != 1 || delimiterClasses.front().releaseIsDelimiter)
            return ValueAt(start).size() == size;
        const std::size_t at = start + size;
        return at >= static_cast<std::size_t>(bytes.GetLength()) ||
               IsValueEnd(delimiterClasses.front().classes[static_cast<unsigned char>(bytes.Data()[at])]);
    }

    //! The interchange identity: transaction set or message type, " - ", sender. Never throws.
    std::string GetIdentity() const;

    //! Appends the envelope findings of the whole document to `list`, in file order, then those about its end.
    //! Never throws: a failure inside the checks ends validation with the findings made so far.
    void Validate(ValidationMessageList &list) const;

private:
    friend class SegmentCursor;

    //! Active delimiters while splitting; an interchange header or service string advice changes them.
    struct Delimiters {
        unsigned char terminator;
        unsigned char elementSeparator;
        unsigned char subElementSeparator;
        int release; //!< the release byte, or -1 when nothing is released
        bool operator==(const Delimiters &) const = default;
    };
    //! Where splitting stands between two segments: everything the tokens of the segments after it depend on.
    struct SplitState {
        Delimiters delimiters;
        std::size_t segStart;
        bool firstSegment;
        int lastEmpty; //!< Segment token of the segment just cut, when it was empty; else -1
        bool operator==(const SplitState &) const = default;
    };

    //! Forgets the tokens of a split that failed.
    void ClearTokens();
    void DetectSyntax(std::size_t firstStart, Delimiters &delimiters);
    bool ReadX12Header(std::size_t isaStart, Delimiters &delimiters) const;
    bool ReadServiceStringAdvice(std::size_t unaStart, Delimiters &delimiters) const;
    //! Throws ExceptionEdi when the X12 header at `isaStart`, whose 16th element separator stands at
    //! `lastSeparator`, declares a component separator or terminator of several bytes.
    void CheckX12Ending(std::size_t isaStart, std::size_t lastSeparator, char separator) const;
    //! Throws ExceptionEdi when the service string advice at `unaStart` declares a character of several bytes.
    void CheckServiceStringAdvice(std::size_t unaStart) const;
    //! Splits the segments that start before `limit` into the tokens of `into` (this document, or a part that
    //! is joined to it later), from `state` on, and leaves `state` after the last of them. Reads only the bytes
    //! and the standard of this document, so two parts can be split at once.
    void Split(SplitState &state, std::size_t limit, EdiDocument &into) const;
    //! Splits the segments from `state` to the end of the file, the parts that start at `starts` (ascending, past
    //! the state's segment) each on a thread of its own at the same time, and leaves `state` after the last segment.
    void SplitInParts(SplitState &state, const std::vector<std::size_t> &starts);
    //! Where a later part may start: after the first unreleased terminator at or after `hint`, at a segment that
    //! is not empty; or 0 when there is no such place close by.
    std::size_t PartStart(std::size_t hint, const Delimiters &delimiters) const;
    //! Appends the tokens of a part split after this document's last segment.
    void Join(EdiDocument &part);
    static std::size_t SkipLayout(const unsigned char *data, std::size_t length, std::size_t pos,
                                  const Delimiters &delimiters);
    void AddToken(EdiTokenKind kind, std::size_t offset) {
        if (tokenKinds.Size() == tokenCapacity)
            GrowTokens(tokenCapacity * 2);
        tokenKinds.PushBackReserved(static_cast<std::uint8_t>(kind));
        tokenOffsets.PushBackReserved(static_cast<std::uint32_t>(offset));
    }
    void GrowTokens(std::size_t count);
    int TokenStart(std::size_t at) const {
        const auto kind = static_cast<EdiTokenKind>(tokenKinds[at]);
        if (kind == EdiTokenKind::Segment)
            return static_cast<int>(tokenOffsets[at]);
        if (kind == EdiTokenKind::Tag)
            return static_cast<int>(tokenOffsets[at - 1]);
        // The first component starts where its element does; an element or a later component starts
        // after the separator that ends the token before it.
        if (kind == EdiTokenKind::SubElement && static_cast<EdiTokenKind>(tokenKinds[at - 1]) == EdiTokenKind::Element)
            --at;
        return static_cast<int>(tokenOffsets[at - 1]) + 1;
    }
    int TokenEnd(std::size_t at) const {
        if (static_cast<EdiTokenKind>(tokenKinds[at]) != EdiTokenKind::Segment)
            return static_cast<int>(tokenOffsets[at]);
        return SegmentEnd(at);
    }
    int SegmentEnd(std::size_t at) const;
    //! Whether a byte class is a terminator or a separator (the classes between Plain and LineBreak).
    static bool IsValueEnd(std::uint8_t byteClass) { return static_cast<std::uint8_t>(byteClass - 1) < 3; }

    char segmentTerminator = '\0';
    char elementSeparator = '\0';
    char subElementSeparator = '\0';
    char releaseCharacter = '\0';
    EdiStandard standard = EdiStandard::X12;
    int segmentCount = 0;

    // Tokens are stored in about one and a half bytes each where they are short, two and a half where not: the
    // kind in two bits (TokenKinds), and one offset (see TokenOffsets). A Segment token keeps its start; every other
    // token keeps its end, and its start follows from the token before it (the previous separator plus one). A segment
    // ends where its last token ends, except where a segment's span reaches beyond its last token (a service string
    // advice); those few ends are kept aside.
    TokenKinds tokenKinds;
    TokenOffsets tokenOffsets;
    std::vector<std::pair<int, int>> segmentEnds; //!< (Segment token index, end) where not derivable
    //! Empty segments that directly follow an empty segment are counted here instead of taking tokens:
    //! (Segment token index of the first, how many more follow it), by token index. A file of nothing but
    //! terminators thereby needs no more memory than its bytes.
    std::vector<std::pair<int, std::uint32_t>> emptyRepeats;
    std::size_t tokenCapacity = 0; //!< tokens both arrays have room for
    //! Tokens before this one were let go (ReleaseTokensBefore): one thread may let go of tokens that others no
    //! longer read while they read later ones.
    std::atomic<int> releasedTokens{0};
    int Released() const { return releasedTokens.load(std::memory_order_relaxed); }
    //! The byte classes in force from a byte offset on, and the delimiters they come from.
    struct DelimiterClasses {
        std::size_t from;
        std::array<std::uint8_t, 256> classes;
        unsigned char terminator;
        unsigned char element;
        unsigned char sub;
        int release;             //!< the release byte, or -1
        bool releaseIsDelimiter; //!< the release byte is also the terminator or a separator
    };
    //! The file's first delimiters, then those of each later interchange header or service string advice that
    //! changes them or the release character.
    std::vector<DelimiterClasses> delimiterClasses;
    std::vector<std::size_t> interchangeHeaders; //!< see GetInterchangeHeaders
    bool lineBreaksInSegments = false;           //!< whether any CR or LF lies inside a segment
    bool nulBytes = false;                       //!< whether any byte of the file is NUL

    ByteBuffer bytes;
};

} // namespace nxedi
