/*
 * Reads the EDI dictionary tables for segments, elements, subelements and codes into in-memory
 * lists, then answers lookups from those lists without touching the database again. Each list has
 * a hash index beside it that leads from a key to a list position, and loader and finder build
 * that key with the same helper, so the two must change together. Rows are appended in the order
 * the query returns them, and where several match, the earliest one answers. A table has to be
 * loaded before its lookups can find anything, and the loaders append without clearing what is
 * already there.
 */
#include "storage/TransDefinitions.h"

#include "storage/Connection.h"
#include "storage/Query.h"

#include <algorithm>

namespace nxedi {

namespace {

// The key only narrows the search: every lookup also passes a comparison of the real fields, so
// two different segments with an equal hash are still told apart.
std::uint64_t SegmentKey(std::string_view segmentId, int standardId) {
    return FirstMatchIndex::Hash(segmentId, {}, standardId);
}
std::uint64_t PositionKey(std::string_view id, int position) {
    return FirstMatchIndex::Hash(id, {}, position);
}
// Packs both numbers into one: standard 1 and position 3 give 4294967296 + 3 = 4294967299. The
// cast must come before the shift, since shifting a 32-bit int by 32 is undefined.
std::uint64_t ElementKey(std::string_view segmentId, int position, int standardId) {
    return FirstMatchIndex::Hash(segmentId, {}, (static_cast<std::int64_t>(standardId) << 32) + position);
}
std::uint64_t CodeKey(std::string_view elementId, std::string_view code) {
    return FirstMatchIndex::Hash(elementId, code, 0);
}

} // namespace

TransDefinitions::TransDefinitions() = default;

TransDefinitions::~TransDefinitions() = default;

// Each loader resolves its columns by name once the first row is there (names are matched ignoring case), then
// reads every row by position. A NULL text reads as empty text.

void TransDefinitions::LoadSegments(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    rows.Prepare("SELECT segmName, segmId, stdid FROM ediSegments");
    if (!rows.Step())
        return;
    const int name = rows.ColumnIndex("segmname"), id = rows.ColumnIndex("segmId"),
              standard = rows.ColumnIndex("stdid");
    // The first Step above already stands on a row, so the body has to run before the next Step or
    // that row would be lost.
    do {
        const SegmentDefinition &record = segments.emplace_back(
            SegmentDefinition{rows.GetTextOrEmpty(name), rows.GetTextOrEmpty(id), rows.GetInt(standard)});
        // The row just appended is at size() - 1. A later row with the same id and standard stays
        // in the list, but lookups keep giving the earlier one.
        segmentIndex.AddIfFirst(
            SegmentKey(record.segmentId, record.standardId), segments.size() - 1, [&](std::size_t at) {
                return segments[at].segmentId == record.segmentId && segments[at].standardId == record.standardId;
            });
    } while (rows.Step());
}

void TransDefinitions::LoadElements(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    // Dictionaries made before the standard column was added still load; their rows hold for both standards.
    const bool hasStandard =
        rows.Exists("SELECT 1 FROM pragma_table_info('ediElements') WHERE name = 'stdid' COLLATE NOCASE");
    if (hasStandard)
        rows.Prepare("SELECT elemId, elemName, segmId, countId, stdid FROM ediElements");
    else
        rows.Prepare("SELECT elemId, elemName, segmId, countId FROM ediElements");
    if (!rows.Step())
        return;
    const int name = rows.ColumnIndex("elemName"), id = rows.ColumnIndex("elemId"),
              segment = rows.ColumnIndex("segmId"), position = rows.ColumnIndex("countId"),
              standard = hasStandard ? rows.ColumnIndex("stdid") : -1;
    do {
        // A missing column is marked by -1, which must not reach GetInt; such rows get the
        // AnyStandard marker that FindElement also searches for.
        const int standardId = standard < 0 ? ElementDefinition::AnyStandard : rows.GetInt(standard);
        const ElementDefinition &record =
            elements.emplace_back(ElementDefinition{rows.GetTextOrEmpty(name), rows.GetTextOrEmpty(id),
                                                    rows.GetTextOrEmpty(segment), rows.GetInt(position), standardId});
        // The standard is part of the match, so a row for one standard and a row for any standard
        // can both be indexed at the same segment position. FindElement chooses between them.
        elementIndex.AddIfFirst(
            ElementKey(record.segmentId, record.position, record.standardId), elements.size() - 1, [&](std::size_t at) {
                return elements[at].segmentId == record.segmentId && elements[at].position == record.position &&
                       elements[at].standardId == record.standardId;
            });
    } while (rows.Step());
}

void TransDefinitions::LoadSubElements(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    rows.Prepare("SELECT elemId, subelemId, countId FROM ediSubelements");
    if (!rows.Step())
        return;
    const int id = rows.ColumnIndex("elemId"), subId = rows.ColumnIndex("subelemId"),
              position = rows.ColumnIndex("countId");
    do {
        const SubElementDefinition &record = subElements.emplace_back(
            SubElementDefinition{rows.GetTextOrEmpty(id), rows.GetTextOrEmpty(subId), rows.GetInt(position)});
        subElementIndex.AddIfFirst(
            PositionKey(record.elementId, record.position), subElements.size() - 1, [&](std::size_t at) {
                return subElements[at].elementId == record.elementId && subElements[at].position == record.position;
            });
    } while (rows.Step());
}

void TransDefinitions::LoadCodeDefinitions(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    rows.Prepare("SELECT elemId, definition, code FROM ediDefinitions");
    if (!rows.Step())
        return;
    const int id = rows.ColumnIndex("elemId"), definition = rows.ColumnIndex("definition"),
              code = rows.ColumnIndex("code");
    do {
        const CodeDefinition &record = codeDefinitions.emplace_back(
            CodeDefinition{rows.GetTextOrEmpty(id), rows.GetTextOrEmpty(definition), rows.GetTextOrEmpty(code)});
        // The first row of an element creates its entry with 0, even when its code is empty, and
        // HasCodesFor relies on that entry existing. Codes of 2, 3 and 2 bytes take the value from
        // 0 to 2, 3 and 3.
        std::size_t &longest = codedElements[record.elementId];
        longest = std::max(longest, record.code.size());
        codeIndex.AddIfFirst(CodeKey(record.elementId, record.code), codeDefinitions.size() - 1, [&](std::size_t at) {
            return codeDefinitions[at].elementId == record.elementId && codeDefinitions[at].code == record.code;
        });
    } while (rows.Step());
}

// Returns false and leaves `segmentName` untouched when nothing matches; the other Find methods
// treat their output the same way.
bool TransDefinitions::FindSegmentName(std::string &segmentName, std::string_view segmentId, int standardId) const {
    const std::size_t at = segmentIndex.Find(SegmentKey(segmentId, standardId), [&](std::size_t i) {
        return segments[i].segmentId == segmentId && segments[i].standardId == standardId;
    });
    if (at == FirstMatchIndex::NotFound)
        return false;
    segmentName = segments[at].segmentName;
    return true;
}

bool TransDefinitions::FindElement(std::string &elementId, std::string &elementName, std::string_view segmentId,
                                   int position, int standardId) const {
    // The first row of this standard and the first row of any standard; the earlier of the two is the first
    // match of a walk over the list.
    const auto first = [&](int standard) {
        return elementIndex.Find(ElementKey(segmentId, position, standard), [&](std::size_t i) {
            return elements[i].segmentId == segmentId && elements[i].position == position &&
                   elements[i].standardId == standard;
        });
    };
    // With the any-standard row at 7 and the row of the asked standard at 4, the result is 4; with
    // them at 2 and 4 it is 2, so the more specific row does not win by itself.
    std::size_t at = first(ElementDefinition::AnyStandard);
    if (standardId != ElementDefinition::AnyStandard)
        at = std::min(at, first(standardId)); // NotFound is the largest position
    if (at == FirstMatchIndex::NotFound)
        return false;
    elementId = elements[at].elementId;
    elementName = elements[at].elementName;
    return true;
}

bool TransDefinitions::FindSubElement(std::string &subElementId, std::string_view elementId, int position) const {
    const std::size_t at = subElementIndex.Find(PositionKey(elementId, position), [&](std::size_t i) {
        return subElements[i].elementId == elementId && subElements[i].position == position;
    });
    if (at == FirstMatchIndex::NotFound)
        return false;
    subElementId = subElements[at].subElementId;
    return true;
}

bool TransDefinitions::FindDefinition(std::string &definition, std::string_view elementId,
                                      std::string_view code) const {
    const std::size_t at = codeIndex.Find(CodeKey(elementId, code), [&](std::size_t i) {
        return codeDefinitions[i].elementId == elementId && codeDefinitions[i].code == code;
    });
    if (at == FirstMatchIndex::NotFound)
        return false;
    definition = codeDefinitions[at].definition;
    return true;
}

// True as soon as one code row was loaded for the element, whatever the code's text.
bool TransDefinitions::HasCodesFor(std::string_view elementId) const {
    return codedElements.count(std::string(elementId)) != 0;
}

// Length in bytes, not characters. 0 means either no code rows or only empty codes; HasCodesFor
// tells the two apart.
std::size_t TransDefinitions::LongestCode(std::string_view elementId) const {
    const auto found = codedElements.find(std::string(elementId));
    return found == codedElements.end() ? 0 : found->second;
}

} // namespace nxedi
