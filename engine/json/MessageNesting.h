#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace nxedi {

enum class EdiStandard : int;

//! What a nesting sees of one segment of a message: its tag and the bytes of its elements as written
//! (components and repetitions with their separators), position 1 first.
struct SegmentView {
    std::string_view tag;
    std::span<const std::string_view> elements;

    //! Element `position` (1 for the first) as written; empty past the last.
    std::string_view Element(std::size_t position) const {
        return position >= 1 && position <= elements.size() ? elements[position - 1] : std::string_view();
    }
};

//! A loop a nesting opens: its id ("HL" for an X12 hierarchical level, a loop id such as "2000A", a segment
//! group such as "SG2"), for a hierarchical level its id, parent and level code, and what did not fit.
struct LoopOpening {
    std::string_view id;
    bool hierarchical = false;
    std::string_view hierarchyId;
    std::string_view hierarchyParent;
    std::string_view levelCode;
    //! The level names a parent that is not open: it stands where it was found, at the message's top.
    bool parentMissing = false;
    //! The loop would nest deeper than a message may: it stands beside the deepest open loop instead.
    bool depthLimited = false;
};

//! Where a nesting puts what it decides: loops that open and close around segments, in file order.
class LoopOutput {
public:
    virtual ~LoopOutput() = default;
    virtual void OpenLoop(const LoopOpening &opening) = 0;
    virtual void CloseLoop() = 0;
    //! The segment at the current place; `outOfPlace` marks one that does not fit where the message's
    //! structure expects it.
    virtual void PutSegment(const SegmentView &segment, bool outOfPlace) = 0;
};

//! Decides the loops of one message while its segments are walked in file order, one at a time: each segment
//! either goes to the current place or first opens or closes loops. Nothing is kept of a segment once it is
//! put, so a nesting needs no more memory than its open loops.
//!
//! A nesting that knows the message's structure (loops and segment groups) and the two that need none
//! (FlatNesting: file order; HierarchyNesting: X12 hierarchical levels by their parent) drive the same output.
class MessageNesting {
public:
    virtual ~MessageNesting() = default;
    //! A new message starts; `messageType` as its header gives it.
    virtual void Begin(std::string_view messageType) = 0;
    virtual void Segment(const SegmentView &segment, LoopOutput &out) = 0;
    //! The message ended: every loop still open is closed.
    virtual void End(LoopOutput &out) = 0;
    //! How the message's segments were laid out: "flat" (file order, no loops) or "hierarchy" (X12 hierarchical
    //! levels nested by parent), or the name of a structure's layout.
    virtual std::string_view Layout() const = 0;
    //! The name of the message structure that nested the segments; empty when none was known.
    virtual std::string_view Structure() const { return {}; }
};

//! The nesting for the messages of a standard when no message structure is at hand: hierarchical levels for
//! X12, file order for EDIFACT.
std::unique_ptr<MessageNesting> NestingWithoutStructure(EdiStandard standard);

} // namespace nxedi
