#include "storage/TransDefinitions.h"

#include "storage/Connection.h"
#include "storage/Query.h"

namespace nxedi {

namespace {

std::size_t Combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

std::size_t TransDefinitions::KeyHash::operator()(const TextNumberKey &key) const noexcept {
    return Combine(std::hash<std::string_view>{}(key.text), std::hash<int>{}(key.number));
}

std::size_t TransDefinitions::KeyHash::operator()(const TextTextKey &key) const noexcept {
    return Combine(std::hash<std::string_view>{}(key.first), std::hash<std::string_view>{}(key.second));
}

TransDefinitions::TransDefinitions() = default;

TransDefinitions::~TransDefinitions() = default;

// Each loader resolves its columns by name once the first row is there (names are matched ignoring case), then
// reads every row by position. A NULL text reads as empty text.

void TransDefinitions::LoadSegments(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    rows.Prepare("SELECT segmName, segmId, stdid FROM ediSegments");
    if (!rows.Step())
        return;
    const int name = rows.ColumnIndex("segmname"), id = rows.ColumnIndex("segmId"), standard = rows.ColumnIndex("stdid");
    do {
        const SegmentDefinition &record = segments.emplace_back(
            SegmentDefinition{rows.GetTextOrEmpty(name), rows.GetTextOrEmpty(id), rows.GetInt(standard)});
        segmentIndex.try_emplace(TextNumberKey{record.segmentId, record.standardId}, &record);
    } while (rows.Step());
}

void TransDefinitions::LoadElements(nxsl::Connection &connection) {
    nxsl::Query rows(connection);
    rows.Prepare("SELECT elemId, elemName, segmId, countId FROM ediElements");
    if (!rows.Step())
        return;
    const int name = rows.ColumnIndex("elemName"), id = rows.ColumnIndex("elemId"),
              segment = rows.ColumnIndex("segmId"), position = rows.ColumnIndex("countId");
    do {
        const ElementDefinition &record = elements.emplace_back(ElementDefinition{
            rows.GetTextOrEmpty(name), rows.GetTextOrEmpty(id), rows.GetTextOrEmpty(segment), rows.GetInt(position)});
        elementIndex.try_emplace(TextNumberKey{record.segmentId, record.position}, &record);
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
        subElementIndex.try_emplace(TextNumberKey{record.elementId, record.position}, &record);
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
        codeIndex.try_emplace(TextTextKey{record.elementId, record.code}, &record);
    } while (rows.Step());
}

bool TransDefinitions::FindSegmentName(std::string &segmentName, std::string_view segmentId, int standardId) const {
    const auto found = segmentIndex.find(TextNumberKey{segmentId, standardId});
    if (found == segmentIndex.end())
        return false;
    segmentName = found->second->segmentName;
    return true;
}

bool TransDefinitions::FindElement(std::string &elementId, std::string &elementName, std::string_view segmentId,
                                   int position) const {
    const auto found = elementIndex.find(TextNumberKey{segmentId, position});
    if (found == elementIndex.end())
        return false;
    elementId = found->second->elementId;
    elementName = found->second->elementName;
    return true;
}

bool TransDefinitions::FindSubElement(std::string &subElementId, std::string_view elementId, int position) const {
    const auto found = subElementIndex.find(TextNumberKey{elementId, position});
    if (found == subElementIndex.end())
        return false;
    subElementId = found->second->subElementId;
    return true;
}

bool TransDefinitions::FindDefinition(std::string &definition, std::string_view elementId,
                                      std::string_view code) const {
    const auto found = codeIndex.find(TextTextKey{elementId, code});
    if (found == codeIndex.end())
        return false;
    definition = found->second->definition;
    return true;
}

} // namespace nxedi
