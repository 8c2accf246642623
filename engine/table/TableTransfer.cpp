#include "engine/table/TableTransfer.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/run/EventSink.h"
#include "storage/ExceptionEdi.h"
#include "engine/table/ResultTable.h"
#include "engine/syntax/SegmentCursor.h"
#include "storage/Connection.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <array>
#include <cstdio>

namespace nxedi {

namespace {

constexpr const char *beforeLoadMap = "Before load map.";
constexpr const char *afterLoadMap = "After load map.";
constexpr const char *processingStopped = "Processing stopped.";
constexpr const char *writingOutput = "Writing output...";

//! At most this many segments decide the key.
constexpr int loopDetectionSegments = 350;
//! The sink is called every this many segments plus one.
constexpr int progressInterval = 30;
//! Only the first elements of a segment can name it by a code.
constexpr int labelElements = 3;

//! Bytes 0 to 31 and 127.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

//! The segment name the map records for a tag: the tag without control characters, like a column name.
std::string SegmentName(const std::string &tag) {
    std::string name = tag;
    std::erase_if(name, IsControl);
    return name;
}

bool IsX12Envelope(std::string_view tag) {
    return tag == "ISA" || tag == "IEA" || tag == "GS" || tag == "GE" || tag == "ST" || tag == "SE";
}

//! Text of a token with line breaks removed, using `scratch` only when the document has line breaks.
std::string_view CleanView(const EdiDocument &document, std::string_view raw, std::string &scratch) {
    if (!document.HasLineBreaksInSegments())
        return raw;
    scratch.clear();
    for (char c : raw) {
        if (c != '\r' && c != '\n')
            scratch.push_back(c);
    }
    return scratch;
}

//! The last code looked up for one element and its meaning: coded elements mostly repeat the same few codes.
class CodeCache {
public:
    //! The meaning of `code` under `id`, or null; remembered for the next value.
    const std::string *Meaning(const TransDefinitions &dictionary, const std::string &id, std::string_view code) {
        if (!cached || lastCode != code) {
            lastCode.assign(code);
            found = dictionary.FindDefinition(lastMeaning, id, code);
            cached = true;
            attached = nullptr;
        }
        return found ? &lastMeaning : nullptr;
    }
    //! Something the caller keeps with the current meaning, forgotten when the code changes.
    void *attached = nullptr;

private:
    bool cached = false;
    bool found = false;
    std::string lastCode;
    std::string lastMeaning;
};

} // namespace

//! Everything the walk needs to know about one field position of one kind of segment, worked out once.
struct TableTransfer::FieldSlot {
    bool resolved = false;
    std::string name;               //!< the column name
    bool used = false;              //!< the map's answer for the name
    std::string elementId = "--";   //!< the element's dictionary id, "--" when unknown
    bool hasCodes = false;          //!< whether the dictionary defines codes for the element (or component)
    std::string componentId;        //!< for a component: its dictionary id, when the dictionary knows it
    TableMapField *field = nullptr; //!< the map's field, once looked up
    CodeCache codes;                //!< the last code of the field and its meaning
    int column = -1;                //!< the table column, once known
};

//! The field slots of one kind of segment (tag and label): [element][0] for an element without components,
//! [element][s + 1] for its component s.
struct TableTransfer::SegmentShape {
    std::vector<std::vector<FieldSlot>> elements;
};

//! One segment tag: its label when no code names it, the elements whose codes may name it, and its shapes.
struct TableTransfer::TagInfo {
    std::string tag;
    std::string defaultLabel;                            //!< the dictionary's segment name, else the tag
    std::array<std::string, labelElements> qualifierIds; //!< element ids of the first elements
    std::array<bool, labelElements> mayQualify{};        //!< whether a code of that element can name the segment
    std::array<CodeCache, labelElements> labelCodes;     //!< the last code of each of those elements
    SegmentShape defaultShape;                           //!< fields when the default label applies
    std::unordered_map<std::string, std::unique_ptr<SegmentShape>> codedShapes; //!< fields per code label
};

TableTransfer::TableTransfer(std::string dictionaryPath, const TransDefinitions &dictionary, int standardNumber)
    : dictionaryPath(std::move(dictionaryPath)), standardNumber(standardNumber), dictionary(dictionary) {}

TableTransfer::~TableTransfer() = default;

bool TableTransfer::IsSegmentIncluded(const TableMappings &mappings, std::string_view tag) const {
    return mappings.IsEnvelope() || !IsX12Envelope(tag);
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

std::string TableTransfer::SegmentLabel(const SegmentCursor &cursor) const {
    const std::string tag = cursor.GetTag();
    std::string label;
    // Only the first non-empty element can name the segment: a qualifier leads its segment, while a code after a
    // value (the unit after a quantity) describes that value.
    for (int p = 0; p < labelElements && p < cursor.GetElementCount(); ++p) {
        const std::string text = cursor.GetElement(p);
        if (text.empty())
            continue;
        if (QualifierLabel(tag, p + 1, text, label))
            return label;
        break;
    }
    if (dictionary.FindSegmentName(label, tag, standardNumber))
        return label;
    return tag;
}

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

std::string TableTransfer::CleanName(std::string name) {
    static constexpr std::string_view removed = ",/%\\><\"()'";
    // Control characters go too: a name is stored as text in config.db, where a NUL byte would cut it short.
    std::erase_if(name, [](char c) { return IsControl(c) || removed.find(c) != std::string_view::npos; });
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
    if (dictionary.FindSubElement(componentId, elementId, position) &&
        dictionary.FindDefinition(definition, componentId, value))
        return definition;
    return value;
}

TableTransfer::FieldSlot &TableTransfer::Slot(SegmentShape &shape, const std::string &tag, const std::string &label,
                                              int element, int component, TableMappings &mappings) {
    auto &positions = shape.elements;
    if (positions.size() <= static_cast<std::size_t>(element))
        positions.resize(static_cast<std::size_t>(element) + 1);
    auto &slots = positions[static_cast<std::size_t>(element)];
    if (slots.size() <= static_cast<std::size_t>(component))
        slots.resize(static_cast<std::size_t>(component) + 1);
    FieldSlot &slot = slots[static_cast<std::size_t>(component)];
    if (slot.resolved)
        return slot;
    // The element's dictionary name and position, then the position again (and the component's position).
    std::string prefix = label;
    prefix += '_';
    AppendElementName(tag, element + 1, prefix, slot.elementId);
    prefix += std::to_string(element + 1);
    if (component > 0) {
        prefix += '_';
        prefix += std::to_string(component);
        if (dictionary.FindSubElement(slot.componentId, slot.elementId, component))
            slot.hasCodes = dictionary.HasCodesFor(slot.componentId);
    } else {
        slot.hasCodes = dictionary.HasCodesFor(slot.elementId);
    }
    slot.name = CleanName(std::move(prefix));
    slot.used = mappings.IsFieldUsed(SegmentName(tag), slot.name);
    slot.resolved = true;
    return slot;
}

TableTransfer::TagInfo &TableTransfer::InfoFor(std::string_view tag) {
    ShortTag *cached = nullptr;
    if (!tag.empty() && tag.size() <= 3) {
        std::uint32_t key = static_cast<std::uint32_t>(tag.size()) << 24;
        for (std::size_t i = 0; i < tag.size(); ++i)
            key |= static_cast<std::uint32_t>(static_cast<unsigned char>(tag[i])) << (8 * i);
        cached = &shortTags[(key * 2654435761u) >> 24];
        if (cached->info != nullptr && cached->key == key)
            return *cached->info;
        cached->key = key;
    }
    TagInfo &info = LookUpTag(tag);
    if (cached != nullptr)
        cached->info = &info;
    return info;
}

TableTransfer::TagInfo &TableTransfer::LookUpTag(std::string_view tag) {
    auto found = tags.find(tag);
    if (found != tags.end())
        return *found->second;
    auto info = std::make_unique<TagInfo>();
    info->tag = std::string(tag);
    if (!dictionary.FindSegmentName(info->defaultLabel, info->tag, standardNumber))
        info->defaultLabel = info->tag;
    if (!IsX12Envelope(tag)) {
        for (int p = 0; p < labelElements; ++p) {
            std::string name;
            info->mayQualify[p] =
                dictionary.FindElement(info->qualifierIds[p], name, info->tag, p + 1, standardNumber) &&
                dictionary.HasCodesFor(info->qualifierIds[p]);
        }
    }
    return *tags.emplace(info->tag, std::move(info)).first->second;
}

// Both passes look at a segment the same way: every non-empty element, or every component of an element with
// components, gets a column name and a translated value; visit(slot, value, token) runs for the fields the map
// uses, with the value's token when the value is the token's text as written, else -1.
// Names depend only on the tag, the label and the position, so they are worked out once per kind of segment.
template <typename Visit>
void TableTransfer::WalkFields(const SegmentCursor &cursor, TableMappings &mappings, Visit &&visit) {
    // A segment without elements has no fields (a file may hold very many empty segments).
    if (cursor.GetElementCount() <= 0)
        return;
    const EdiDocument &document = *cursorDocument;
    std::string scratch;
    const std::string_view tagView = CleanView(document, document.GetTokenView(cursor.GetIndex() + 1), scratch);
    if (!IsSegmentIncluded(mappings, tagView))
        return;
    TagInfo &info = InfoFor(tagView);

    // The label: the meaning of the first non-empty element among the first three, when the dictionary defines
    // it as a code; else the default label.
    SegmentShape *shape = &info.defaultShape;
    const std::string *label = &info.defaultLabel;
    for (int p = 0; p < labelElements && p < cursor.GetElementCount(); ++p) {
        const std::string_view text = CleanView(document, cursor.GetElementView(p), scratch);
        if (text.empty())
            continue;
        const std::string *meaning =
            info.mayQualify[p] ? info.labelCodes[p].Meaning(dictionary, info.qualifierIds[p], text) : nullptr;
        if (meaning != nullptr) {
            // The shape of a label is kept with the code that gave it, so a repeated code needs no lookup.
            auto *labelled =
                static_cast<std::pair<const std::string, std::unique_ptr<SegmentShape>> *>(info.labelCodes[p].attached);
            if (labelled == nullptr) {
                labelled = &*info.codedShapes.try_emplace(*meaning).first;
                if (!labelled->second)
                    labelled->second = std::make_unique<SegmentShape>();
                info.labelCodes[p].attached = labelled;
            }
            shape = labelled->second.get();
            label = &labelled->first;
        }
        break;
    }

    // Values as written are handed over with their token, so the table can refer to them instead of copying.
    const bool asWritten = !document.HasLineBreaksInSegments();
    for (int e = 0; e < cursor.GetElementCount(); ++e) {
        const std::string_view element = CleanView(document, cursor.GetElementView(e), scratch);
        if (element.empty())
            continue;
        const int components = cursor.GetSubElementCount(e);
        if (components == 0) {
            FieldSlot &slot = Slot(*shape, info.tag, *label, e, 0, mappings);
            if (!slot.used)
                continue;
            if (const std::string *meaning =
                    slot.hasCodes ? slot.codes.Meaning(dictionary, slot.elementId, element) : nullptr)
                visit(slot, std::string_view(*meaning), -1);
            else
                visit(slot, element, asWritten ? cursor.GetElementToken(e) : -1);
            continue;
        }
        for (int s = 0; s < components; ++s) {
            FieldSlot &slot = Slot(*shape, info.tag, *label, e, s + 1, mappings);
            if (!slot.used)
                continue;
            const std::string_view value = CleanView(document, cursor.GetSubElementView(e, s), scratch);
            if (const std::string *meaning =
                    slot.hasCodes ? slot.codes.Meaning(dictionary, slot.componentId, value) : nullptr)
                visit(slot, std::string_view(*meaning), -1);
            else
                visit(slot, value, asWritten ? cursor.GetSubElementToken(e, s) : -1);
        }
    }
}

void TableTransfer::CheckProgress(int &ticks, int position, EventSink &sink) const {
    if (++ticks <= progressInterval)
        return;
    sink.OnProgress(position);
    if (sink.IsStopRequested())
        throw ExceptionEdi(processingStopped);
    ticks = 0;
}

void TableTransfer::DetectLoops(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                EventSink &sink, const std::string &mapName) {
    SegmentCursor cursor = document.GetCursor();
    const std::string identity = document.GetIdentity();
    sink.OnDebugMessage(beforeLoadMap);
    if (mapName.empty())
        mappings.LoadByIdentity(identity);
    else
        mappings.LoadByName(mapName);
    sink.OnDebugMessage(afterLoadMap);
    // Names and map decisions belong to the map just loaded.
    tags.clear();
    shortTags.fill({});

    nxsl::Connection dictionaryDatabase(dictionaryPath);
    cursorDocument = &document;
    int segments = 0;
    int ticks = 0;
    while (cursor.Next()) {
        if (++segments > loopDetectionSegments)
            break;
        CheckProgress(ticks, 0, sink);
        WalkFields(cursor, mappings,
                   [&](FieldSlot &slot, std::string_view, int) { table.AddLoopOccurrence(slot.name); });
    }
}

void TableTransfer::Transfer(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                             const std::string &) {
    mappings.ResetCurrentCounts();
    SegmentCursor cursor = document.GetCursor();
    nxsl::Connection dictionaryDatabase(dictionaryPath);
    cursorDocument = &document;
    sink.OnProgressStart(document.GetSegmentCount());
    int segments = 0;
    int ticks = 0;
    while (cursor.Next()) {
        ++segments;
        CheckProgress(ticks, segments, sink);
        WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view value, int token) {
            if (slot.field == nullptr)
                slot.field = mappings.FindField(slot.name);
            if (slot.field != nullptr)
                slot.field->IncrementCount();
            if (slot.column < 0)
                slot.column = table.ColumnFor(mappings, slot.name);
            if (slot.column < 0)
                return;
            if (token >= 0)
                table.SetColumnToken(slot.column, document, token, sink);
            else
                table.SetColumnValue(slot.column, value, sink);
        });
    }
    if (sink.IsStopRequested())
        return;
    mappings.Save();
    const std::string &name = mappings.MapName();
    std::string summary = "Map: [ ";
    summary += name;
    std::array<char, 128> counts{};
    std::snprintf(counts.data(), counts.size(), " ]. Total  segments: [ %i ]. Total output blocks or lines: [ %i ].",
                  segments, table.GetRowCount());
    summary += counts.data();
    sink.OnMessage(summary);
    sink.OnMessage(writingOutput);
}

} // namespace nxedi
