#pragma once

// How every pass of a TableTransfer looks at one segment (WalkFields), what it makes of a value (FieldText) and how
// a value goes into the table (FillField). Only the TableTransfer*.cpp files include it.

#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/PartyGroups.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransfer.h"
#include "engine/table/TableTransferParts.h"
#include "engine/table/ValueDecoder.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace nxedi {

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
    const ValueDecoder &values = decoder->At(document.GetTokenStart(cursor.GetIndex()));
    std::string scratch;
    std::string decoded;
    // Text of a token without the line breaks a document may have inside its segments.
    const bool lineBreaks = document.HasLineBreaksInSegments();
    const auto clean = [&](std::string_view raw) {
        return lineBreaks ? transfer::WithoutLineBreaks(raw, scratch) : raw;
    };
    // The tag's text has a scratch of its own: it is looked up after the first elements' texts are made.
    std::string tagScratch;
    const std::string_view rawTag = document.GetTokenView(cursor.GetIndex() + 1);
    const std::string_view tagView = lineBreaks ? transfer::WithoutLineBreaks(rawTag, tagScratch) : rawTag;
    if (!transfer::IsIncluded(mappings, transfer::IsX12Envelope(tagView))) {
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
        //    composite, the meaning of its first component; else such a code that the dictionary does not
        //    define (a national code list's) itself; else the default label.
        bool labelledByCode = false;
        if (p < transfer::labelElements) {
            transfer::CodeCache *codes = nullptr;
            const std::string *meaning = nullptr;
            std::string_view code;
            if (info->mayQualify[p]) {
                codes = &info->labels->labelCodes[p];
                code = values.Decode(text, decoded);
                meaning = codes->Meaning(dictionary, info->labels->qualifierIds[p], code);
            }
            if (meaning == nullptr && info->componentMayQualify[p] && components > 0) {
                const std::string_view raw = bytes->Component(0);
                const std::string_view first = lineBreaks ? transfer::WithoutLineBreaks(raw, labelScratch) : raw;
                codes = &info->labels->componentLabelCodes[p];
                code = values.Decode(first, decoded);
                meaning = codes->Meaning(dictionary, info->labels->componentQualifierIds[p], code);
            }
            // A whole composite is no code of its element's list.
            const bool undefined = meaning == nullptr && codes != nullptr &&
                                   (components == 0) == (codes == &info->labels->labelCodes[p]) &&
                                   codes->IsUndefined(code);
            if (meaning != nullptr || undefined) {
                // The shape of a label is kept with the code that gave it, so a repeated code needs no lookup.
                auto *labelled = static_cast<TagInfo::LabelledShape *>(codes->attached);
                if (labelled == nullptr) {
                    labelled = &*info->labels->codedShapes.try_emplace(meaning ? *meaning : std::string(code)).first;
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

inline void TableTransfer::FillField(FieldSlot &slot, const EdiDocument &document, std::string_view value,
                                     ValueForm form, ResultTable &table, TableMappings &mappings, EventSink &sink) {
    if (slot.field == nullptr || slot.column < 0) [[unlikely]]
        FindFieldAndColumn(slot, table, mappings);
    if (slot.field != nullptr)
        slot.field->IncrementCount();
    if (slot.column < 0)
        return;
    switch (form) {
    case ValueForm::Reference:
        table.SetColumnReference(slot.column, document, value, sink);
        break;
    case ValueForm::AsWritten:
        table.SetColumnTokenView(slot.column, document, value, sink);
        break;
    case ValueForm::Copy:
        table.SetColumnValue(slot.column, value, sink);
        break;
    }
}

} // namespace nxedi
