#pragma once

#include "engine/syntax/TokenKinds.h"
#include "engine/syntax/TokenOffsets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nxedi {

class EdiDocument;

//! Walks the segments of a parsed document in file order. A small value: copy it freely; it must not
//! outlive its document. Element positions count from 0 after the tag, so X12 ISA06 is GetElement(5).
class SegmentCursor {
public:
    explicit SegmentCursor(const EdiDocument *document) : document(document) {}
    //! A cursor whose first Next moves to the first segment whose Segment token lies at or after `fromToken`.
    SegmentCursor(const EdiDocument *document, int fromToken) : document(document), index(fromToken - 1) {}

    //! Moves to the next segment; false when there is none (and on every later call). Empty segments that
    //! follow an empty segment directly share its token index.
    bool Next();
    //! Token index of the current segment's Segment token.
    int GetIndex() const { return index; }
    //! The current segment's tag, line breaks removed.
    std::string GetTag() const;
    //! The whole current segment without its terminator, line breaks removed.
    std::string GetText() const;
    //! Number of data elements of the current segment (the tag is not counted); -1 after the last segment.
    int GetElementCount() const { return elementCount; }
    //! Element n as written, components and their separators included; empty text outside [0, count).
    std::string GetElement(int n) const;
    //! Components of element n: 0 when it holds no component separator, else separators + 1.
    int GetSubElementCount(int n) const;
    //! Component m of element n; empty text when there is no such component.
    std::string GetSubElement(int n, int m) const;

    //! Token index of element n, or -1 outside [0, count).
    int GetElementToken(int n) const { return ElementToken(n); }
    //! Token index of component m of element n, or -1 when there is no such component.
    int GetSubElementToken(int n, int m) const {
        return m >= 0 && m < GetSubElementCount(n) ? ElementToken(n) + 1 + m : -1;
    }
    //! Raw bytes of element n, line breaks included; empty outside [0, count).
    std::string_view GetElementView(int n) const;
    //! Raw bytes of component m of element n.
    std::string_view GetSubElementView(int n, int m) const;

    //! The raw bytes of an element as ForEachElement visits it, and of its components.
    class ElementText {
    public:
        //! Token `token` of the document, whose bytes are [start, end).
        ElementText(const char *bytes, const TokenOffsets &offsets, std::size_t token, std::uint32_t start,
                    std::uint32_t end)
            : bytes(bytes), offsets(offsets), token(token), start(start), end(end) {}
        //! The element's bytes, as GetElementView gives them.
        std::string_view Whole() const { return {bytes + start, end - start}; }
        //! Component m's bytes, as GetSubElementView gives them; m must be below the element's components.
        std::string_view Component(int m) const {
            const std::size_t at = token + 1 + static_cast<std::size_t>(m);
            // The first component starts where its element does, a later one after the separator that ends
            // the component before it.
            const std::uint32_t from = m == 0 ? start : offsets[at - 1] + 1;
            return {bytes + from, offsets[at] - from};
        }

    private:
        const char *bytes;
        const TokenOffsets &offsets;
        std::size_t token;
        std::uint32_t start;
        std::uint32_t end;
    };

    //! Visits the elements of the current segment in order, in one pass over its tokens: visit(n, token,
    //! components, text) with the element's position, its token index, its number of components (as
    //! GetSubElementCount), whose tokens are token + 1 to token + components, and its ElementText.
    template <typename Visit> void ForEachElement(Visit &&visit) const;

private:
    //! Token index of element n of the current segment, or -1.
    int ElementToken(int n) const;

    //! The document's token kinds, token ends and bytes, for the template above.
    const TokenKinds &SegmentKinds() const;
    const TokenOffsets &SegmentOffsets() const;
    const char *SegmentBytes() const;
    //! The kind byte of a component token.
    static const std::uint8_t kSubElementKind;

    const EdiDocument *document;
    int index = -1;
    int elementCount = 0;
    bool hasComponents = false;    //!< whether any element of the current segment has components
    std::uint32_t repeatsLeft = 0; //!< empty segments still to visit at the current index
    int following = -1;            //!< the next segment's Segment token (or the token count), once counted
    // The element found last, so that reading the elements of a segment in order costs one pass.
    mutable int foundElement = -1;
    mutable int foundToken = -1;
    mutable int foundComponents = -1; //!< components of the element found last; -1 until counted
};

template <typename Visit> void SegmentCursor::ForEachElement(Visit &&visit) const {
    if (elementCount <= 0)
        return;
    const TokenKinds &kinds = SegmentKinds();
    const TokenOffsets &offsets = SegmentOffsets();
    const char *bytes = SegmentBytes();
    const std::size_t count = kinds.Size();
    // Each element's token follows the tag or the last component of the element before it, and its bytes start
    // after the separator that ends that token.
    std::size_t token = static_cast<std::size_t>(index) + 2;
    std::uint32_t start = offsets[token - 1] + 1;
    for (int n = 0; n < elementCount; ++n) {
        std::size_t after = token + 1;
        if (hasComponents) {
            while (after < count && kinds[after] == kSubElementKind)
                ++after;
        }
        const std::uint32_t end = offsets[token];
        visit(n, static_cast<int>(token), static_cast<int>(after - token - 1),
              ElementText(bytes, offsets, token, start, end));
        start = end + 1;
        token = after;
    }
}

} // namespace nxedi
