/*
 * Steps through a document's token kinds segment by segment and turns element and component
 * positions into token indexes, from which the document gives the text. Next must succeed before
 * elements are read; it counts the segment's elements and clears the lookup cache. The const
 * getters share that mutable cache, so reading elements in ascending order does not rescan the
 * segment.
 */
#include "engine/syntax/SegmentCursor.h"

#include "engine/syntax/EdiDocument.h"

namespace nxedi {

const std::uint8_t SegmentCursor::kSubElementKind = static_cast<std::uint8_t>(EdiTokenKind::SubElement);

const TokenKinds &SegmentCursor::SegmentKinds() const {
    return document->tokenKinds;
}

const TokenOffsets &SegmentCursor::SegmentOffsets() const {
    return document->tokenOffsets;
}

const char *SegmentCursor::SegmentBytes() const {
    return document->bytes.Data();
}

bool SegmentCursor::Next() {
    // A repeated empty segment keeps the index and the zero element count of the visit before.
    if (repeatsLeft > 0) {
        --repeatsLeft;
        return true;
    }
    elementCount = -1;
    const std::size_t count = document->tokenKinds.Size();
    const TokenKinds &kinds = document->tokenKinds;
    constexpr auto segmentKind = static_cast<std::uint8_t>(EdiTokenKind::Segment);
    // Both start at -1, so the first call scans for a Segment token instead; so does a call after
    // the end, where both equal the token count.
    if (following > index) {
        // The tokens of the segment before were counted up to this one.
        index = following;
        if (static_cast<std::size_t>(index) >= count)
            return false;
    } else {
        do {
            if (static_cast<std::size_t>(index + 1) >= count) {
                index = static_cast<int>(count);
                return false;
            }
            ++index;
        } while (kinds[index] != segmentKind);
    }

    int elements = 0;
    bool components = false;
    // With the Segment token at 10, the tag at 11 and two plain elements, this gives 14, where the
    // next call starts.
    following = static_cast<int>(kinds.CountToSegment(static_cast<std::size_t>(index) + 1, elements, components));
    elementCount = elements;
    hasComponents = components;
    if (elements == 0 && !document->emptyRepeats.empty())
        repeatsLeft = document->EmptyRepeats(index);
    foundElement = -1;
    foundToken = -1;
    foundComponents = -1;
    return true;
}

std::string SegmentCursor::GetTag() const {
    return document->GetTokenText(index + 1);
}

std::string SegmentCursor::GetText() const {
    return document->GetTokenText(index);
}

int SegmentCursor::ElementToken(int n) const {
    // After the last segment elementCount is -1, so this rejects every n.
    if (n < 0 || n >= elementCount)
        return -1;
    // Without components, elements follow the tag one token each.
    if (!hasComponents)
        return index + 2 + n;
    if (n == foundElement)
        return foundToken;
    int seen = -1;
    int i = index + 1;
    // Resumes at the cached element when it is not past n; going backwards restarts from the tag.
    // With element 1 cached at token 14, a search for element 2 starts at 15.
    if (foundElement >= 0 && foundElement <= n) {
        seen = foundElement;
        i = foundToken;
    }
    const TokenKinds &kinds = document->tokenKinds;
    while (seen < n) {
        if (kinds[++i] == static_cast<std::uint8_t>(EdiTokenKind::Element))
            ++seen;
    }
    // The cached component count belongs to the element found before.
    if (foundElement != n)
        foundComponents = -1;
    foundElement = n;
    foundToken = i;
    return i;
}

std::string SegmentCursor::GetElement(int n) const {
    const int token = ElementToken(n);
    return token < 0 ? std::string() : document->GetTokenText(token);
}

std::string_view SegmentCursor::GetElementView(int n) const {
    const int token = ElementToken(n);
    return token < 0 ? std::string_view() : document->GetTokenView(token);
}

int SegmentCursor::GetSubElementCount(int n) const {
    if (!hasComponents)
        return 0;
    // This lookup has to come before foundComponents is read, because it makes the cache describe
    // element n.
    const int token = ElementToken(n);
    if (token < 0)
        return 0;
    if (foundComponents >= 0)
        return foundComponents;
    int count = 0;
    const std::size_t tokens = document->tokenKinds.Size();
    const TokenKinds &kinds = document->tokenKinds;
    for (std::size_t i = static_cast<std::size_t>(token) + 1;
         i < tokens && kinds[i] == static_cast<std::uint8_t>(EdiTokenKind::SubElement); ++i)
        ++count;
    foundComponents = count;
    return count;
}

std::string SegmentCursor::GetSubElement(int n, int m) const {
    // An n out of range has a count of 0, so this check covers it too.
    if (m < 0 || m >= GetSubElementCount(n))
        return {};
    // Components directly follow their element: for an element at token 12, component 0 is token
    // 13.
    return document->GetTokenText(ElementToken(n) + 1 + m);
}

std::string_view SegmentCursor::GetSubElementView(int n, int m) const {
    if (m < 0 || m >= GetSubElementCount(n))
        return {};
    return document->GetTokenView(ElementToken(n) + 1 + m);
}

} // namespace nxedi
