#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nxst {

//! A tag as one number, for comparing tags quickly: its length and first three bytes. Tags of up to three bytes
//! have keys of their own; longer ones share keys and are compared as text as well.
constexpr std::uint32_t TagKey(std::string_view tag) {
    std::uint32_t key = static_cast<std::uint32_t>(tag.size() < 255 ? tag.size() : 255) << 24;
    for (std::size_t i = 0; i < tag.size() && i < 3; ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(tag[i])) << (8 * (2 - i));
    return key;
}

//! A simple element's or component's use in its segment or composite, with the element's format.
struct ElementRule {
    std::string id;   //!< reference number: "6060", "C186"
    std::string name; //!< X12: the guide's name of the element ("Quantity Ordered"); empty for EDIFACT
    bool mandatory = false;
    //! X12: the guide marks the element "not used"; a value is a finding.
    bool excluded = false;
    int repeats = 1;
    std::string type; //!< "a", "n" or "an"; X12: "N0".."N9", "R", "DT", "TM", "ID", "AN", "B"; empty for a composite
    int minLength = 0;
    int maxLength = 0;
    //! The codes the directory lists for a coded element; null when it lists none (nothing is checked).
    const std::set<std::string, std::less<>> *codes = nullptr;
    //! The components of a composite, component 1 first; empty for a simple element.
    std::vector<ElementRule> components;
    //! Service segments: later syntax versions add elements and components, which are not counted against them.
    bool open = false;
};

//! A segment's definition: its elements, position 1 first.
struct SegmentRule {
    std::string tag;
    std::vector<ElementRule> elements;
};

//! A line of a message's segment table: a segment use (its definition in `segment`, null when the directory
//! lacks it) or a segment group with its lines, the group's trigger segment first.
struct TableNode {
    std::string tag;       //!< the segment's tag; for a group, that of its first segment
    std::uint32_t key = 0; //!< TagKey(tag)
    int group = 0;         //!< the group's number, 0 for a segment use
    std::string loop;      //!< X12: the loop's id ("2300"); empty for a segment use
    long use = 0;          //!< X12: the segment use's number in its directory (its own definitions); 0 otherwise
    bool mandatory = false;
    long maxUse = 1;
    const SegmentRule *segment = nullptr;
    std::vector<TableNode> children; //!< a group's lines
};

//! One message of one directory: `ORDERS` of `D.96A`, its table as the root's children. X12: a transaction set
//! of a guide or base standard, `837` of `005010X222A1`, its loops as groups.
struct MessageStructure {
    std::string directory;
    std::string type;
    TableNode root;
};

} // namespace nxst
