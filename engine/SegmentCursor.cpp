/*
 * Walks a document's flat token list one segment at a time and reads the current segment's parts
 * by position. Next() must return true before GetTag() or GetText() is used, since neither checks
 * the index. It also counts the elements and notes whether components occur, which ElementToken()
 * uses to turn an element number into a token index for the other getters.
 */
#include "engine/SegmentCursor.h"

#include "engine/EdiDocument.h"

namespace nxedi {

bool SegmentCursor::Next() {
    // Stays -1 when no segment is left, so ElementToken() rejects every number and the element
    // getters return empty results.
    elementCount = -1;
    const int count = document->GetTokenCount();
    do {
        // Keeps repeated calls after the end from moving the index past the count.
        if (index >= count)
            return false;
        ++index;
        if (index >= count)
            return false;
    } while (document->GetTokenKind(index) != EdiTokenKind::Segment);

    elementCount = 0;
    hasComponents = false;
    for (int i = index + 1; i < count; ++i) {
        const EdiTokenKind kind = document->GetTokenKind(i);
        if (kind == EdiTokenKind::Segment)
            break;
        if (kind == EdiTokenKind::Element)
            ++elementCount;
        else if (kind == EdiTokenKind::SubElement)
            hasComponents = true;
    }
    return true;
}

std::string SegmentCursor::GetTag() const { return document->GetTokenText(index + 1); }

std::string SegmentCursor::GetText() const { return document->GetTokenText(index); }

int SegmentCursor::ElementToken(int n) const {
    if (n < 0 || n >= elementCount)
        return -1;
    // Without components, elements follow the tag one token each.
    if (!hasComponents)
        return index + 2 + n;
    // Components sit between elements, so count them: for Segment, tag, Element, SubElement,
    // Element, n = 1 gives index + 4, not index + 3.
    int seen = -1;
    for (int i = index + 2;; ++i) {
        if (document->GetTokenKind(i) == EdiTokenKind::Element && ++seen == n)
            return i;
    }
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
    const int token = ElementToken(n);
    if (token < 0)
        return 0;
    int count = 0;
    const int tokens = document->GetTokenCount();
    for (int i = token + 1; i < tokens && document->GetTokenKind(i) == EdiTokenKind::SubElement; ++i)
        ++count;
    return count;
}

std::string SegmentCursor::GetSubElement(int n, int m) const {
    // A bad n yields a count of 0, so this also rules out a token of -1 below.
    if (m < 0 || m >= GetSubElementCount(n))
        return {};
    return document->GetTokenText(ElementToken(n) + 1 + m);
}

std::string_view SegmentCursor::GetSubElementView(int n, int m) const {
    if (m < 0 || m >= GetSubElementCount(n))
        return {};
    return document->GetTokenView(ElementToken(n) + 1 + m);
}

} // namespace nxedi
