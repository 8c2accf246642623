#pragma once

// The parts of a TableTransfer that its steps share: the slots that keep what the walk worked out per field, the
// tags' labels and shapes, and the small helpers of the walk. Only the TableTransfer*.cpp files include it.

#include "common/Utf8.h"
#include "engine/table/PartyGroups.h"
#include "engine/table/TableTransfer.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nxedi {

namespace transfer {

//! Only the first elements of a segment can name it by a code.
constexpr int labelElements = 3;

//! Bytes 0 to 31 and 127.
inline bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

//! The segment name the map records for a tag: the tag without control characters and made valid UTF-8, like a
//! column name.
inline std::string SegmentName(const std::string &tag) {
    std::string name = tag;
    std::erase_if(name, IsControl);
    nxco::Utf8::MakeValid(name);
    return name;
}

inline bool IsX12Envelope(std::string_view tag) {
    return tag == "ISA" || tag == "IEA" || tag == "GS" || tag == "GE" || tag == "ST" || tag == "SE";
}

//! Whether a segment's fields are translated: X12 envelope segments only with the envelope switch.
inline bool IsIncluded(const TableMappings &mappings, bool x12Envelope) {
    return mappings.IsEnvelope() || !x12Envelope;
}

//! Text of a token with line breaks removed, in `scratch`.
inline std::string_view WithoutLineBreaks(std::string_view raw, std::string &scratch) {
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
    //! Whether `code`, just given to Meaning, is a code the element's list does not define: not empty, no longer
    //! than its longest code, and without a meaning.
    bool IsUndefined(std::string_view code) const {
        return cached && !found && !code.empty() && code == std::string_view(lastCode);
    }
    //! Something the caller keeps with the current meaning (or undefined code), forgotten when the code changes.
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

} // namespace transfer

//! What only some fields need: the codes their values may be (the dictionary id whose codes they are, the
//! element's or for a component its own, and the last code of the field and its meaning), and, until the map has
//! been asked about the field, its name.
struct FieldDetail {
    std::string codesId;
    transfer::CodeCache cache;
    std::string name;                          //!< the column name, until the map has been asked
    const std::string *segmentName = nullptr;  //!< the segment name the map records the field under (its tag's)
    FieldCoding coding = FieldCoding::Unknown; //!< whether the field's element has codes, for the map's question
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
        std::array<std::string, transfer::labelElements> qualifierIds; //!< element ids of the first elements
        std::array<transfer::CodeCache, transfer::labelElements>
            labelCodes; //!< the last code of each of those elements
        //! For a composite among the first elements: the id of its first component, whose codes may name the
        //! segment.
        std::array<std::string, transfer::labelElements> componentQualifierIds;
        std::array<transfer::CodeCache, transfer::labelElements>
            componentLabelCodes; //!< the last code of each of those components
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
    std::string segmentName;                                //!< what the map records: the tag without control bytes
    std::string defaultLabel;                               //!< the dictionary's segment name, else the tag
    std::array<bool, transfer::labelElements> mayQualify{}; //!< whether a code of that element can name the segment
    std::array<bool, transfer::labelElements>
        componentMayQualify{};                         //!< whether that element's first component has codes
    PartyGroups::Role role = PartyGroups::Role::Other; //!< what the tag is to party groups
    bool x12Envelope = false;       //!< an X12 envelope segment, left out unless the map translates envelopes
    SegmentShape defaultShape;      //!< fields when the default label applies
    std::unique_ptr<Labels> labels; //!< made when first needed
};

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

inline bool TableTransfer::IsUsed(FieldSlot &slot, TableMappings &mappings) {
    const int use = slot.use.load(std::memory_order_relaxed);
    return use < 0 ? AskUse(slot, mappings) : use == 1;
}

} // namespace nxedi
