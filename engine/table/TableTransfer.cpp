#include "engine/table/TableTransfer.h"

#include "common/Utf8.h"
#include "engine/run/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/PartyGroups.h"
#include "engine/table/PassQueue.h"
#include "engine/table/ResultTable.h"
#include "engine/table/ValueDecoder.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace nxedi {

namespace {

constexpr const char *beforeLoadMap = "Before load map.";
constexpr const char *afterLoadMap = "After load map.";
constexpr const char *processingStopped = "Processing stopped.";
constexpr const char *writingOutput = "Writing output...";
constexpr const char *valuesNotWrittenBefore = "Values not written: [ ";
constexpr const char *valuesNotWrittenAfter = " ]. A column already had a value in the same record.";

//! At most this many segments decide the key.
constexpr int loopDetectionSegments = 350;
//! The sink is called every this many segments plus one.
constexpr int progressInterval = 30;
//! Segments between two calls of the walked-tokens handler.
constexpr int walkedInterval = 16384;
//! Documents of at least this many segments are walked on a thread of their own beside the table's filling.
constexpr int twoThreadsFrom = 20000;
//! Only the first elements of a segment can name it by a code.
constexpr int labelElements = 3;

//! Bytes 0 to 31 and 127.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

//! The segment name the map records for a tag: the tag without control characters and made valid UTF-8, like a
//! column name.
std::string SegmentName(const std::string &tag) {
    std::string name = tag;
    std::erase_if(name, IsControl);
    nxco::Utf8::MakeValid(name);
    return name;
}

bool IsX12Envelope(std::string_view tag) {
    return tag == "ISA" || tag == "IEA" || tag == "GS" || tag == "GE" || tag == "ST" || tag == "SE";
}

//! Whether a segment's fields are translated: X12 envelope segments only with the envelope switch.
bool IsIncluded(const TableMappings &mappings, bool x12Envelope) {
    return mappings.IsEnvelope() || !x12Envelope;
}

//! Text of a token with line breaks removed, in `scratch`.
std::string_view WithoutLineBreaks(std::string_view raw, std::string &scratch) {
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
        // The same code as the last one, the most common case, is answered here.
        if (code.size() == lastCode.size() && cached && std::memcmp(code.data(), lastCode.data(), code.size()) == 0)
            return found ? &lastMeaning : nullptr;
        return LookUp(dictionary, id, code);
    }
    //! Something the caller keeps with the current meaning, forgotten when the code changes.
    void *attached = nullptr;

private:
    [[gnu::noinline]] const std::string *LookUp(const TransDefinitions &dictionary, const std::string &id,
                                                std::string_view code) {
        // A text longer than every code of the element (a whole composite, a free-text value) is none of them,
        // and leaves the remembered code as it is.
        if (longest == SIZE_MAX)
            longest = dictionary.LongestCode(id);
        if (code.size() > longest)
            return nullptr;
        lastCode.assign(code);
        found = dictionary.FindDefinition(lastMeaning, id, code);
        cached = true;
        attached = nullptr;
        return found ? &lastMeaning : nullptr;
    }

    std::size_t longest = SIZE_MAX; //!< bytes of the element's longest code, once asked
    bool cached = false;
    bool found = false;
    std::string lastCode;
    std::string lastMeaning;
};

} // namespace

//! What only some fields need: the codes their values may be (the dictionary id whose codes they are, the
//! element's or for a component its own, and the last code of the field and its meaning), and, until the map has
//! been asked about the field, its name.
struct FieldDetail {
    std::string codesId;
    CodeCache cache;
    std::string name;                         //!< the column name, until the map has been asked
    const std::string *segmentName = nullptr; //!< the segment name the map records the field under (its tag's)
};

//! Everything the walk needs to know about one field position of one kind of segment, worked out once. A file
//! may have very many field positions, so a slot keeps little: the map's field, which holds the field's name,
//! and its column. A field the dictionary has codes for, or whose use the map is asked about later, has a
//! DetailedSlot.
struct TableTransfer::FieldSlot {
    TableMapField *field = nullptr; //!< the map's field, once the map has said it is used
    int column = -1;                //!< the table column, once known
    //! The map's answer for the name: 1 used, 0 not, -1 not asked yet (only a DetailedSlot). A pass on two
    //! threads asks when it fills the table, so that new fields join the map in the order they are met.
    std::atomic<std::int8_t> use{-1};
    bool hasCodes = false; //!< a DetailedSlot whose detail holds codes
};

//! A slot with details: codes, or the name still to ask the map about (null once neither is left).
struct TableTransfer::DetailedSlot : FieldSlot {
    std::unique_ptr<FieldDetail> detail;
};

//! The field slots of one kind of segment (tag and label): [element][0] for an element without components,
//! [element][s + 1] for its component s; null until first met. The slots themselves lie in the transfer's store
//! of slots, where each stays for the run.
struct TableTransfer::SegmentShape {
    std::vector<std::vector<FieldSlot *>> elements;
};

//! One segment tag: its label when no code names it, the elements whose codes may name it, and its shapes.
struct TableTransfer::TagInfo {
    //! A label and the fields it names, as an entry of codedShapes or partyShapes.
    using LabelledShape = std::pair<const std::string, std::unique_ptr<SegmentShape>>;
    //! A party group member's label by the addresses of the party's label and the member's own.
    struct PartyKey {
        const std::string *party;
        const std::string *own;
        bool operator==(const PartyKey &) const = default;
    };
    struct PartyKeyHash {
        std::size_t operator()(const PartyKey &key) const {
            return std::hash<const void *>{}(key.party) * 31 ^ std::hash<const void *>{}(key.own);
        }
    };

    //! The elements whose codes may name the segment, and the shapes of the labels they give. Only tags that
    //! have such elements or party members make one, so that a file of many unknown tags costs little per tag.
    struct Labels {
        std::array<std::string, labelElements> qualifierIds; //!< element ids of the first elements
        std::array<CodeCache, labelElements> labelCodes;     //!< the last code of each of those elements
        //! For a composite among the first elements: the id of its first component, whose codes may name the
        //! segment.
        std::array<std::string, labelElements> componentQualifierIds;
        std::array<CodeCache, labelElements> componentLabelCodes; //!< the last code of each of those components
        std::unordered_map<std::string, std::unique_ptr<SegmentShape>> codedShapes; //!< fields per code label
        //! Fields of a party group's member per full label (party label, blank, own label), and the same entries
        //! by the two labels' addresses, which stay put for the run.
        std::unordered_map<std::string, std::unique_ptr<SegmentShape>> partyShapes;
        std::unordered_map<PartyKey, LabelledShape *, PartyKeyHash> partyShapeIndex;
    };
    Labels &LabelsMade() {
        if (!labels)
            labels = std::make_unique<Labels>();
        return *labels;
    }

    std::string tag;
    std::string segmentName;                               //!< what the map records: the tag without control bytes
    std::string defaultLabel;                              //!< the dictionary's segment name, else the tag
    std::array<bool, labelElements> mayQualify{};          //!< whether a code of that element can name the segment
    std::array<bool, labelElements> componentMayQualify{}; //!< whether that element's first component has codes
    PartyGroups::Role role = PartyGroups::Role::Other;     //!< what the tag is to party groups
    bool x12Envelope = false;       //!< an X12 envelope segment, left out unless the map translates envelopes
    SegmentShape defaultShape;      //!< fields when the default label applies
    std::unique_ptr<Labels> labels; //!< made when first needed
};

TableTransfer::TableTransfer(std::string dictionaryPath, const TransDefinitions &dictionary, int standardNumber)
    : dictionaryPath(std::move(dictionaryPath)), standardNumber(standardNumber), dictionary(dictionary) {}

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
        if (QualifierLabel(tag, p + 1, text, label))
            return label;
        if (cursor.GetSubElementCount(p) > 0 && ComponentQualifierLabel(tag, p + 1, cursor.GetSubElement(p, 0), label))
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
    if (dictionary.FindSubElement(componentId, elementId, position) &&
        dictionary.FindDefinition(definition, componentId, value))
        return definition;
    return value;
}

// Every field of every segment asks for its slot: a slot met before is found without a call.
inline TableTransfer::FieldSlot &TableTransfer::Slot(SegmentShape &shape, const TagInfo &info, const std::string &label,
                                                     int element, int component, int width, TableMappings &mappings) {
    const auto &positions = shape.elements;
    if (static_cast<std::size_t>(element) < positions.size()) {
        const auto &slots = positions[static_cast<std::size_t>(element)];
        if (static_cast<std::size_t>(component) < slots.size()) {
            if (FieldSlot *slot = slots[static_cast<std::size_t>(component)])
                return *slot;
        }
    }
    return ResolveSlot(shape, info, label, element, component, width, mappings);
}

TableTransfer::FieldSlot &TableTransfer::ResolveSlot(SegmentShape &shape, const TagInfo &info, const std::string &label,
                                                     int element, int component, int width, TableMappings &mappings) {
    auto &positions = shape.elements;
    if (positions.size() <= static_cast<std::size_t>(element))
        positions.resize(static_cast<std::size_t>(element) + 1);
    auto &slots = positions[static_cast<std::size_t>(element)];
    // Room for every position of the element at once: a wide element would otherwise leave up to as much again.
    if (slots.size() <= static_cast<std::size_t>(component)) {
        const std::size_t wanted =
            std::max<std::size_t>(static_cast<std::size_t>(component) + 1, static_cast<std::size_t>(width));
        if (wanted > slots.capacity())
            slots.reserve(wanted);
        slots.resize(static_cast<std::size_t>(component) + 1);
    }
    // The element's dictionary name and position, then the position again (and the component's position).
    std::string prefix = label;
    prefix += '_';
    std::string elementId = "--"; // when the dictionary does not know the element
    AppendElementName(info.tag, element + 1, prefix, elementId);
    prefix += std::to_string(element + 1);
    std::string codesId;
    bool hasCodes = false;
    if (component > 0) {
        prefix += '_';
        prefix += std::to_string(component);
        if (dictionary.FindSubElement(codesId, elementId, component))
            hasCodes = dictionary.HasCodesFor(codesId);
    } else {
        codesId = std::move(elementId);
        hasCodes = dictionary.HasCodesFor(codesId);
    }
    std::string name = CleanName(std::move(prefix));
    FieldSlot *made = nullptr;
    if (hasCodes || fieldUseLater) {
        DetailedSlot &slot = detailedSlotStore.emplace_back();
        slot.detail = std::make_unique<FieldDetail>();
        if (hasCodes) {
            slot.detail->codesId = std::move(codesId);
            slot.hasCodes = true;
        }
        slot.detail->name = std::move(name);
        slot.detail->segmentName = &info.segmentName;
        if (!fieldUseLater)
            AskUse(slot, mappings);
        made = &slot;
    } else {
        FieldSlot &slot = slotStore.emplace_back();
        TakeUse(slot, mappings, info.segmentName, name);
        made = &slot;
    }
    // Only now is the slot found again: a map that refuses the field leaves no half-made slot behind.
    slots[static_cast<std::size_t>(component)] = made;
    return *made;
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
    info->segmentName = SegmentName(info->tag);
    if (!dictionary.FindSegmentName(info->defaultLabel, info->tag, standardNumber))
        info->defaultLabel = info->tag;
    info->x12Envelope = IsX12Envelope(tag);
    if (!info->x12Envelope) {
        for (int p = 0; p < labelElements; ++p) {
            std::string name;
            std::string qualifierId;
            if (!dictionary.FindElement(qualifierId, name, info->tag, p + 1, standardNumber))
                continue;
            std::string componentId;
            info->mayQualify[p] = dictionary.HasCodesFor(qualifierId);
            info->componentMayQualify[p] =
                dictionary.FindSubElement(componentId, qualifierId, 1) && dictionary.HasCodesFor(componentId);
            if (info->mayQualify[p] || info->componentMayQualify[p]) {
                TagInfo::Labels &labels = info->LabelsMade();
                labels.qualifierIds[p] = std::move(qualifierId);
                labels.componentQualifierIds[p] = std::move(componentId);
            }
        }
    }
    info->role = PartyGroups::RoleOf(standardNumber, tag);
    return *tags.emplace(info->tag, std::move(info)).first->second;
}

// Both passes look at a segment the same way: every non-empty element, or every component of an element with
// components, gets a column name; visit(slot, raw, inDocument) runs for the fields the map may use, with the
// value as written, which is the document's own bytes unless line breaks had to be taken out.
// Names depend only on the tag, the label and the position, so they are worked out once per kind of segment.
// Values reach the table as text (FieldText): release characters removed and decoded to UTF-8 (see
// ValueDecoder); codes are looked up in that text. A pass on two threads does that on the thread that fills the
// table, which has time to spare while the walk has none.
template <typename Visit>
void TableTransfer::WalkFields(const SegmentCursor &cursor, TableMappings &mappings, Visit &&visit) {
    // A segment without elements has no fields (a file may hold very many empty segments).
    if (cursor.GetElementCount() <= 0)
        return;
    const EdiDocument &document = *cursorDocument;
    const ValueDecoder &values = *decoder;
    std::string scratch;
    std::string decoded;
    // Text of a token without the line breaks a document may have inside its segments.
    const bool lineBreaks = document.HasLineBreaksInSegments();
    const auto clean = [&](std::string_view raw) { return lineBreaks ? WithoutLineBreaks(raw, scratch) : raw; };
    // The tag's text has a scratch of its own: it is looked up after the first elements' texts are made.
    std::string tagScratch;
    const std::string_view rawTag = document.GetTokenView(cursor.GetIndex() + 1);
    const std::string_view tagView = lineBreaks ? WithoutLineBreaks(rawTag, tagScratch) : rawTag;
    if (!IsIncluded(mappings, IsX12Envelope(tagView))) {
        partyLabel = nullptr;
        return;
    }
    // What the dictionary says of the tag is looked up at the first non-empty element: a segment without values
    // needs none of it (a file may hold very many distinct tags of such segments).
    TagInfo *info = nullptr;

    // The label and the shape it gives are settled at the first non-empty element: only the first non-empty
    // element among the first three can name the segment, and the empty ones before it have no fields.
    SegmentShape *shape = nullptr;
    const std::string *label = nullptr;
    bool labelSettled = false;
    std::string labelScratch;
    // p: the element's position; its cleaned text, components and bytes.
    const auto settleLabel = [&](int p, std::string_view text, int components,
                                 const SegmentCursor::ElementText *bytes) {
        labelSettled = true;
        info = &InfoFor(tagView);
        shape = &info->defaultShape;
        label = &info->defaultLabel;
        // 1) The label: the meaning of that element, when the dictionary defines it as a code, else, for a
        //    composite, the meaning of its first component; else the default label.
        bool labelledByCode = false;
        if (p < labelElements) {
            CodeCache *codes = nullptr;
            const std::string *meaning = nullptr;
            if (info->mayQualify[p]) {
                codes = &info->labels->labelCodes[p];
                meaning = codes->Meaning(dictionary, info->labels->qualifierIds[p], values.Decode(text, decoded));
            }
            if (meaning == nullptr && info->componentMayQualify[p] && components > 0) {
                const std::string_view raw = bytes->Component(0);
                const std::string_view first = lineBreaks ? WithoutLineBreaks(raw, labelScratch) : raw;
                codes = &info->labels->componentLabelCodes[p];
                meaning =
                    codes->Meaning(dictionary, info->labels->componentQualifierIds[p], values.Decode(first, decoded));
            }
            if (meaning != nullptr) {
                // The shape of a label is kept with the code that gave it, so a repeated code needs no lookup.
                auto *labelled = static_cast<TagInfo::LabelledShape *>(codes->attached);
                if (labelled == nullptr) {
                    labelled = &*info->labels->codedShapes.try_emplace(*meaning).first;
                    if (!labelled->second)
                        labelled->second = std::make_unique<SegmentShape>();
                    codes->attached = labelled;
                }
                shape = labelled->second.get();
                label = &labelled->first;
                labelledByCode = true;
            }
        }
        // 2) Party groups: a party labelled by its role code opens one; its members carry its label before
        //    their own.
        switch (info->role) {
        case PartyGroups::Role::Party:
            partyLabel = labelledByCode ? label : nullptr;
            break;
        case PartyGroups::Role::Member:
            if (partyLabel != nullptr) {
                TagInfo::Labels &labels = info->LabelsMade();
                TagInfo::LabelledShape *&member = labels.partyShapeIndex[{partyLabel, label}];
                if (member == nullptr) {
                    member = &*labels.partyShapes.try_emplace(*partyLabel + " " + *label).first;
                    if (!member->second)
                        member->second = std::make_unique<SegmentShape>();
                }
                shape = member->second.get();
                label = &member->first;
            }
            break;
        case PartyGroups::Role::Other:
            partyLabel = nullptr;
            break;
        }
    };

    // 3) The fields, as written: the visitor makes them into text (see FieldText). Without line breaks they are
    //    the document's own bytes.
    const bool inDocument = !lineBreaks;
    cursor.ForEachElement([&](int e, int, int components, const SegmentCursor::ElementText &bytes) {
        const std::string_view element = clean(bytes.Whole());
        if (element.empty())
            return;
        if (!labelSettled)
            settleLabel(e, element, components, &bytes);
        if (components == 0) {
            FieldSlot &slot = Slot(*shape, *info, *label, e, 0, 1, mappings);
            if (slot.use.load(std::memory_order_relaxed) != 0)
                visit(slot, element, inDocument);
            return;
        }
        for (int s = 0; s < components; ++s) {
            FieldSlot &slot = Slot(*shape, *info, *label, e, s + 1, components + 1, mappings);
            if (slot.use.load(std::memory_order_relaxed) != 0)
                visit(slot, clean(bytes.Component(s)), inDocument);
        }
    });
    // A segment whose elements are all empty ends a party group, unless it is a member of one.
    if (!labelSettled && PartyGroups::RoleOf(standardNumber, tagView) != PartyGroups::Role::Member)
        partyLabel = nullptr;
}

inline std::string_view TableTransfer::FieldText(FieldSlot &slot, std::string_view raw, bool inDocument,
                                                 const ValueDecoder &values, std::string &decoded, bool &asWritten) {
    // Decode gives the raw bytes themselves when they are already the text.
    const std::string_view text = values.Decode(raw, decoded);
    const bool plain = text.data() == raw.data();
    if (slot.hasCodes) {
        FieldDetail &detail = *static_cast<DetailedSlot &>(slot).detail;
        if (const std::string *meaning = detail.cache.Meaning(dictionary, detail.codesId, text)) {
            asWritten = false;
            return *meaning;
        }
    }
    asWritten = inDocument && plain;
    return text;
}

void TableTransfer::StartPass(const EdiDocument &document) {
    if (cursorDocument != &document || !decoder)
        decoder = std::make_unique<ValueDecoder>(document);
    cursorDocument = &document;
    partyLabel = nullptr;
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
    slotStore.clear();
    detailedSlotStore.clear();

    nxsl::Connection dictionaryDatabase(dictionaryPath);
    StartPass(document);
    int segments = 0;
    int ticks = 0;
    while (cursor.Next()) {
        if (++segments > loopDetectionSegments)
            break;
        CheckProgress(ticks, 0, sink);
        WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view, bool) {
            if (IsUsed(slot, mappings) && slot.field != nullptr)
                table.AddLoopOccurrence(*slot.field);
        });
    }
}

inline void TableTransfer::FillField(FieldSlot &slot, const EdiDocument &document, std::string_view value,
                                     bool asWritten, ResultTable &table, TableMappings &mappings, EventSink &sink) {
    if (slot.field == nullptr || slot.column < 0) [[unlikely]]
        FindFieldAndColumn(slot, table, mappings);
    if (slot.field != nullptr)
        slot.field->IncrementCount();
    if (slot.column < 0)
        return;
    if (asWritten)
        table.SetColumnTokenView(slot.column, document, value, sink);
    else
        table.SetColumnValue(slot.column, value, sink);
}

void TableTransfer::FindFieldAndColumn(FieldSlot &slot, ResultTable &table, TableMappings &mappings) {
    if (slot.field != nullptr && slot.column < 0)
        slot.column = table.ColumnFor(mappings, slot.field->FieldName());
}

void TableTransfer::LetGoOfWalked(int segments, const SegmentCursor &cursor) const {
    if (segments % walkedInterval == 0 && walkedTokens)
        walkedTokens(cursor.GetIndex());
}

inline bool TableTransfer::IsUsed(FieldSlot &slot, TableMappings &mappings) {
    const int use = slot.use.load(std::memory_order_relaxed);
    return use < 0 ? AskUse(slot, mappings) : use == 1;
}

bool TableTransfer::TakeUse(FieldSlot &slot, TableMappings &mappings, const std::string &segmentName,
                            const std::string &name) {
    const bool used = mappings.IsFieldUsed(segmentName, name);
    // A used field is in the map, which keeps its name from now on.
    if (used)
        slot.field = mappings.FindField(name);
    slot.use.store(used ? 1 : 0, std::memory_order_relaxed);
    return used;
}

bool TableTransfer::AskUse(FieldSlot &slot, TableMappings &mappings) {
    // Only a detailed slot has not been asked about yet.
    DetailedSlot &detailed = static_cast<DetailedSlot &>(slot);
    FieldDetail &detail = *detailed.detail;
    const bool used = TakeUse(slot, mappings, *detail.segmentName, detail.name);
    if (slot.hasCodes)
        detail.name = std::string();
    else
        detailed.detail.reset();
    return used;
}

int TableTransfer::WalkIntoTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                 EventSink &sink) {
    SegmentCursor cursor = document.GetCursor();
    int segments = 0;
    int ticks = 0;
    std::string decoded;
    while (cursor.Next()) {
        ++segments;
        CheckProgress(ticks, segments, sink);
        LetGoOfWalked(segments, cursor);
        table.SetSegmentNumber(segments);
        WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view raw, bool inDocument) {
            if (!IsUsed(slot, mappings))
                return;
            bool asWritten = false;
            const std::string_view text = FieldText(slot, raw, inDocument, *decoder, decoded, asWritten);
            FillField(slot, document, text, asWritten, table, mappings, sink);
        });
    }
    return segments;
}

// The walk (the cursor, labels, names, codes and the decoding of values) runs on a thread of its own and hands
// what it finds to this thread, which fills the table and counts the fields in file order, as one thread would.
// Only this thread calls the sink and changes the map: the walk leaves a field's first use for it to ask.
int TableTransfer::WalkBesideTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings,
                                   EventSink &sink) {
    PassQueue queue;
    // This thread makes the values into text with a decoder of its own: the walk decodes labels meanwhile.
    const ValueDecoder fillValues(*decoder);
    std::string decoded;
    // Slots resolved during this walk leave the question of their use to this thread, until the walk is over.
    fieldUseLater = true;
    struct UseNowOnExit {
        bool &later;
        ~UseNowOnExit() { later = false; }
    } useNowOnExit{fieldUseLater};
    const auto walk = [&]() noexcept {
        std::unique_ptr<PassQueue::Chunk> chunk;
        std::exception_ptr failure;
        int segments = 0;
        try {
            chunk = queue.Take();
            const auto room = [&](std::size_t bytes) {
                if (chunk->IsFull(bytes)) [[unlikely]]
                    queue.HandOn(chunk);
            };
            SegmentCursor cursor = document.GetCursor();
            int marked = 0; // the segment whose number went in last
            while (cursor.Next()) {
                ++segments;
                LetGoOfWalked(segments, cursor);
                // A segment's number goes in before its first value: segments without values take no room.
                WalkFields(cursor, mappings, [&](FieldSlot &slot, std::string_view raw, bool inDocument) {
                    if (marked != segments) {
                        room(0);
                        chunk->AddSegment(segments);
                        marked = segments;
                    }
                    room(inDocument ? 0 : raw.size());
                    chunk->AddValue(&slot, raw, inDocument);
                });
            }
        } catch (const PassQueue::Closed &) {
            chunk.reset();
        } catch (...) {
            failure = std::current_exception();
        }
        // What was found before the end goes in too, as one thread would have put it in before failing.
        try {
            if (chunk && !chunk->Entries().empty())
                queue.Push(std::move(chunk));
        } catch (...) {
        }
        queue.Finish(segments, failure);
    };

    std::jthread walker;
    try {
        walker = std::jthread(walk);
    } catch (const std::system_error &) {
        // No thread to be had: this one walks too.
        fieldUseLater = false;
        return WalkIntoTable(document, table, mappings, sink);
    }
    int segments = 0;
    {
        // Whatever ends this thread's part, the walk is told to stop before the walker is joined.
        struct CloseOnExit {
            PassQueue &queue;
            ~CloseOnExit() { queue.Close(); }
        } closeOnExit{queue};
        // The sink hears of every segment, in order, as when one thread walks: those without values between two
        // with values too.
        int ticks = 0;
        const auto reach = [&](int segment) {
            while (segments < segment)
                CheckProgress(ticks, ++segments, sink);
        };
        while (std::unique_ptr<PassQueue::Chunk> chunk = queue.Pop()) {
            for (const PassQueue::Entry &entry : chunk->Entries()) {
                if (entry.slot == nullptr) {
                    reach(static_cast<int>(entry.size));
                    table.SetSegmentNumber(segments);
                    continue;
                }
                FieldSlot &slot = *static_cast<FieldSlot *>(entry.slot);
                if (!IsUsed(slot, mappings))
                    continue;
                bool asWritten = false;
                const std::string_view text = FieldText(slot, std::string_view(entry.data, entry.size),
                                                        entry.inDocument, fillValues, decoded, asWritten);
                FillField(slot, document, text, asWritten, table, mappings, sink);
            }
            queue.Recycle(std::move(chunk));
        }
        reach(queue.Reached());
        if (std::exception_ptr failure = queue.Failure())
            std::rethrow_exception(failure);
    }
    return segments;
}

void TableTransfer::Transfer(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                             const std::string &) {
    mappings.ResetCurrentCounts();
    nxsl::Connection dictionaryDatabase(dictionaryPath);
    StartPass(document);
    sink.OnProgressStart(document.GetSegmentCount());
    const bool twoThreads = passThreads > 1 || (passThreads == 0 && std::thread::hardware_concurrency() > 1 &&
                                                document.GetSegmentCount() >= twoThreadsFrom);
    const int segments =
        twoThreads ? WalkBesideTable(document, table, mappings, sink) : WalkIntoTable(document, table, mappings, sink);
    // What the walk worked out is let go before the table is written: a file of very many fields has as many
    // slots. A later pass works it out again.
    tags.clear();
    shortTags.fill({});
    std::deque<FieldSlot>().swap(slotStore);
    std::deque<DetailedSlot>().swap(detailedSlotStore);
    partyLabel = nullptr;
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
    // The row rule keeps the first value of a column in a record; what it had to leave out is said, not hidden.
    if (table.GetValuesNotWritten() > 0) {
        std::string notWritten = valuesNotWrittenBefore;
        notWritten += std::to_string(table.GetValuesNotWritten());
        notWritten += valuesNotWrittenAfter;
        sink.OnMessage(notWritten);
    }
    sink.OnMessage(writingOutput);
}

} // namespace nxedi
