/*
 * Works out, once per kind of segment, what a walked value needs: its tag's dictionary facts, its
 * column name, and whether the map uses that field. InfoFor gives the facts of a tag, ResolveSlot
 * combines them with a label and a position into a slot, and TakeUse puts the question to the map,
 * at once or later through AskUse. Shapes and slots point into one another and into the tag's
 * entry, so the tag caches and slot stores must be emptied together, as both passes do.
 */
#include "engine/table/TableTransfer.h"

#include "engine/table/ResultTable.h"
#include "engine/table/TableTransferParts.h"
#include "engine/table/ValueDecoder.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <algorithm>
#include <memory>
#include <string>

namespace nxedi {

using transfer::IsX12Envelope;
using transfer::labelElements;
using transfer::SegmentName;

// The element counts from 0 and the component from 1, with component 0 standing for the element as
// a whole. The name's numbers count from 1, so element 2, component 1 ends in "3_1".
TableTransfer::FieldSlot &TableTransfer::ResolveSlot(SegmentShape &shape, const TagInfo &info, const std::string &label,
                                                     int element, int component, int width, TableMappings &mappings) {
    auto &positions = shape.elements;
    if (positions.size() <= static_cast<std::size_t>(element))
        positions.resize(static_cast<std::size_t>(element) + 1);
    auto &slots = positions[static_cast<std::size_t>(element)];
    // Room for every position of the element at once: a wide element would otherwise leave up to as much again.
    if (slots.size() <= static_cast<std::size_t>(component)) {
        // A composite of three components asks with width 4: the first call reserves four places,
        // and components 2 and 3 then fit without a reallocation.
        const std::size_t wanted =
            std::max<std::size_t>(static_cast<std::size_t>(component) + 1, static_cast<std::size_t>(width));
        if (wanted > slots.capacity())
            slots.reserve(wanted);
        // Positions passed over stay null until a value turns up there.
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
    // Whether the dictionary knows the element (or component), and so whether it holds codes or free text.
    bool known = elementId != "--";
    if (component > 0) {
        prefix += '_';
        prefix += std::to_string(component);
        known = known && dictionary.FindSubElement(codesId, elementId, component);
        if (known)
            hasCodes = dictionary.HasCodesFor(codesId);
    } else {
        // The name "--" has been tested above, before this move empties elementId.
        codesId = std::move(elementId);
        hasCodes = dictionary.HasCodesFor(codesId);
    }
    const FieldCoding coding = hasCodes ? FieldCoding::Coded : known ? FieldCoding::FreeText : FieldCoding::Unknown;
    std::string name = CleanName(std::move(prefix));
    FieldSlot *made = nullptr;
    // A coded field keeps its code list id and cache for FieldText, and a postponed question needs
    // the name, segment and coding kept until AskUse. Other fields are asked about now and keep no
    // name.
    if (hasCodes || fieldUseLater) {
        DetailedSlot &slot = detailedSlotStore.emplace_back();
        slot.detail = std::make_unique<FieldDetail>();
        if (hasCodes) {
            slot.detail->codesId = std::move(codesId);
            slot.hasCodes = true;
        }
        slot.detail->name = std::move(name);
        slot.detail->segmentName = &info.segmentName;
        slot.detail->coding = coding;
        if (!fieldUseLater)
            AskUse(slot, mappings);
        made = &slot;
    } else {
        FieldSlot &slot = slotStore.emplace_back();
        TakeUse(slot, mappings, info.segmentName, name, coding);
        made = &slot;
    }
    // Only now is the slot found again: a map that refuses the field leaves no half-made slot behind.
    slots[static_cast<std::size_t>(component)] = made;
    return *made;
}

// Tags of one to three bytes go through a small table first. Two tags that share an entry displace
// each other there, but both stay in tags, so a miss costs only a lookup.
TableTransfer::TagInfo &TableTransfer::InfoFor(std::string_view tag) {
    ShortTag *cached = nullptr;
    if (!tag.empty() && tag.size() <= 3) {
        // The length goes in the top byte and the characters below it, so "BGM" gives 0x034D4742
        // and tags of different lengths never share a key.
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

// Each TagInfo has its own heap allocation, so references to it survive growth of the map and end
// only when tags is cleared.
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
            // Tags that no code can label get no Labels here.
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

// Runs when a used field's value arrives. A column still negative is asked for again at the next
// value.
void TableTransfer::FindFieldAndColumn(FieldSlot &slot, ResultTable &table, TableMappings &mappings) {
    if (slot.field != nullptr && slot.column < 0)
        slot.column = table.ColumnFor(mappings, slot.field->FieldName());
}

bool TableTransfer::TakeUse(FieldSlot &slot, TableMappings &mappings, const std::string &segmentName,
                            const std::string &name, FieldCoding coding) {
    const bool used = mappings.IsFieldUsed(segmentName, name, coding);
    // A used field is in the map, which keeps its name from now on.
    if (used)
        slot.field = mappings.FindField(name);
    // The walking thread may read this while the filling thread stores it. Relaxed order is
    // enough: a stale read only hands on a value that the filling thread then drops.
    slot.use.store(used ? 1 : 0, std::memory_order_relaxed);
    return used;
}

bool TableTransfer::AskUse(FieldSlot &slot, TableMappings &mappings) {
    // Only a detailed slot has not been asked about yet.
    DetailedSlot &detailed = static_cast<DetailedSlot &>(slot);
    FieldDetail &detail = *detailed.detail;
    const bool used = TakeUse(slot, mappings, *detail.segmentName, detail.name, detail.coding);
    // The name served this one question; a coded slot still needs the rest of its detail, any
    // other slot none of it.
    if (slot.hasCodes)
        detail.name = std::string();
    else
        detailed.detail.reset();
    return used;
}

} // namespace nxedi
