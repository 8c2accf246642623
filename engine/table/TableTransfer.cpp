/*
 * Answers the naming questions of a transfer from the dictionary: what to call a segment, how a
 * column name is built and cleaned, whether a column holds codes, and what a code means. Most
 * lookups take two steps, from tag and 1-based position to an element id under the standard
 * number, then from that id, or its component's, to a definition. SegmentLabel tries the label
 * methods from the most specific to the plain tag. CodingOf works the other way, from a finished
 * column name back to its element, so it depends on the name layout and on CleanName staying as
 * they are.
 */
#include "engine/table/TableTransfer.h"

#include "common/Utf8.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/TableTransferParts.h"
#include "engine/table/ValueDecoder.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace nxedi {

using transfer::IsControl;
using transfer::IsIncluded;
using transfer::IsX12Envelope;
using transfer::labelElements;

// The dictionary is held by reference and must outlive this object.
TableTransfer::TableTransfer(std::string dictionaryPath, const TransDefinitions &dictionary, int standardNumber)
    : dictionaryPath(std::move(dictionaryPath)), standardNumber(standardNumber), dictionary(dictionary) {}

// Defined here because the header only forward-declares types that its unique_ptr and deque
// members must destroy, and these need complete types.
TableTransfer::~TableTransfer() = default;

bool TableTransfer::IsSegmentIncluded(const TableMappings &mappings, std::string_view tag) const {
    return IsIncluded(mappings, IsX12Envelope(tag));
}

bool TableTransfer::QualifierLabel(const std::string &tag, int position, const std::string &text,
                                   std::string &label) const {
    if (IsX12Envelope(tag))
        return false;
    std::string elementId;
    std::string elementName;
    if (!dictionary.FindElement(elementId, elementName, tag, position, standardNumber))
        return false;
    return dictionary.FindDefinition(label, elementId, text);
}

bool TableTransfer::ComponentQualifierLabel(const std::string &tag, int position, const std::string &text,
                                            std::string &label) const {
    if (IsX12Envelope(tag))
        return false;
    std::string elementId;
    std::string elementName;
    std::string componentId;
    // Position 1 is the composite's first component; an element without components in the
    // dictionary ends here with false.
    if (!dictionary.FindElement(elementId, elementName, tag, position, standardNumber) ||
        !dictionary.FindSubElement(componentId, elementId, 1))
        return false;
    return dictionary.FindDefinition(label, componentId, text);
}

std::string TableTransfer::SegmentLabel(const SegmentCursor &cursor) const {
    const std::string tag = cursor.GetTag();
    std::string label;
    // Only the first non-empty element can name the segment: a qualifier leads its segment, while a code after a
    // value (the unit after a quantity) describes that value.
    for (int p = 0; p < labelElements && p < cursor.GetElementCount(); ++p) {
        const std::string text = cursor.GetElement(p);
        if (text.empty())
            continue;
        // p counts from 0 and the dictionary from 1. With element 1 empty and element 2 filled,
        // position 2 is asked and element 3 is never looked at.
        if (QualifierLabel(tag, p + 1, text, label))
            return label;
        const bool composite = cursor.GetSubElementCount(p) > 0;
        if (composite && ComponentQualifierLabel(tag, p + 1, cursor.GetSubElement(p, 0), label))
            return label;
        // Must come after both meaning lookups: NationalCodeLabel does not check whether the code
        // is defined, so asked earlier it would return the bare code in place of its meaning.
        if (NationalCodeLabel(tag, p + 1, composite ? cursor.GetSubElement(p, 0) : text, composite, label))
            return label;
        break;
    }
    if (dictionary.FindSegmentName(label, tag, standardNumber))
        return label;
    return tag;
}

bool TableTransfer::NationalCodeLabel(const std::string &tag, int position, std::string_view code, bool component,
                                      std::string &label) const {
    if (code.empty() || IsX12Envelope(tag))
        return false;
    std::string id;
    std::string name;
    if (!dictionary.FindElement(id, name, tag, position, standardNumber))
        return false;
    if (component) {
        std::string componentId;
        if (!dictionary.FindSubElement(componentId, id, 1))
            return false;
        // From here the component's own codes set the length limit, not those of the whole
        // element.
        id = std::move(componentId);
    }
    // A text longer than every code of the element is no code of another list either, but data in the wrong place.
    const std::size_t longest = dictionary.LongestCode(id);
    // Zero means the element has no codes at all. With a longest code of 3 bytes, "ZZZ" passes as
    // a label and "ABCD" does not.
    if (longest == 0 || code.size() > longest)
        return false;
    label.assign(code);
    return true;
}

FieldCoding TableTransfer::CodingOf(std::string_view tag, std::string_view name) const {
    // A name ends with "_", the element's dictionary name, its position twice, and for a component "_" and the
    // component's position. The dictionary's elements of the tag are tried in turn.
    std::string id;
    std::string elementName;
    for (int position = 1; position <= maxElementPositions; ++position) {
        if (!dictionary.FindElement(id, elementName, tag, position, standardNumber))
            continue;
        const std::string digits = std::to_string(position);
        std::string end(1, '_');
        // The stored name was cleaned, so the dictionary name must be cleaned too: an element name
        // with a "/" would otherwise never match.
        end += CleanName(elementName + digits + digits);
        // The last occurrence counts, since the label in front may contain the same text.
        const std::size_t at = name.rfind(end);
        if (at == std::string_view::npos)
            continue;
        const std::string_view after = name.substr(at + end.size());
        if (after.empty())
            return dictionary.HasCodesFor(id) ? FieldCoding::Coded : FieldCoding::FreeText;
        // Rejects a chance match of a shorter position. If elements 1 and 11 are both named
        // "Date", "X_Date1111" matches "_Date11" at position 1 and leaves "11", which lacks the
        // "_", so the search goes on to position 11.
        if (after.size() < 2 || after.front() != '_' ||
            !std::all_of(after.begin() + 1, after.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::string componentId;
        int component = 0;
        // Only digits are left to parse, so this can fail only on a number too large for int,
        // which leaves component at 0.
        std::from_chars(after.data() + 1, after.data() + after.size(), component);
        if (!dictionary.FindSubElement(componentId, id, component))
            return FieldCoding::Unknown;
        return dictionary.HasCodesFor(componentId) ? FieldCoding::Coded : FieldCoding::FreeText;
    }
    return FieldCoding::Unknown;
}

void TableTransfer::TellCodings(TableMappings &mappings) const {
    for (int i = 0; i < mappings.FieldCount(); ++i) {
        TableMapField &field = *mappings.Field(i);
        // A coding already known is kept, which also spares the search over up to 99 positions.
        if (field.Coding() == FieldCoding::Unknown && mappings.IsQualifierName(field.FieldName()))
            field.SetCoding(CodingOf(field.SegmName(), field.FieldName()));
    }
}

// Adds the position once, though a full column name carries it twice. For an element not in the
// dictionary elementId keeps the caller's value, and "BEG_" with position 3 becomes "BEG_3".
void TableTransfer::AppendElementName(const std::string &tag, int position, std::string &prefix,
                                      std::string &elementId) const {
    std::string id;
    std::string name;
    if (dictionary.FindElement(id, name, tag, position, standardNumber)) {
        elementId = id;
        prefix += name;
    }
    prefix += std::to_string(position);
}

// Every character removed is ASCII, and such bytes never occur inside a multi-byte UTF-8 sequence,
// so erasing byte by byte cannot split a character.
std::string TableTransfer::CleanName(std::string name) {
    static constexpr std::string_view removed = ",/%\\><\"()'";
    // Control characters go too: a name is stored as text in config.db, where a NUL byte would cut it short.
    std::erase_if(name, [](char c) { return IsControl(c) || removed.find(c) != std::string_view::npos; });
    // A tag is the document's own bytes: a byte that is not part of valid UTF-8 is read as ISO 8859-1, as in values.
    nxco::Utf8::MakeValid(name);
    return name;
}

std::string TableTransfer::TranslateValue(const std::string &elementId, const std::string &value) const {
    std::string definition;
    return dictionary.FindDefinition(definition, elementId, value) ? definition : value;
}

std::string TableTransfer::TranslateComponent(const std::string &elementId, int position,
                                              const std::string &value) const {
    std::string componentId;
    std::string definition;
    // The component's id must be found first, as the definition is looked up under it; a miss in
    // either step gives back the value as it came.
    if (dictionary.FindSubElement(componentId, elementId, position) &&
        dictionary.FindDefinition(definition, componentId, value))
        return definition;
    return value;
}

} // namespace nxedi
