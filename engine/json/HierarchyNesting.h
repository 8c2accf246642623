#pragma once

#include "engine/json/MessageNesting.h"

#include <string>
#include <vector>

namespace nxedi {

//! X12 hierarchical levels nested by their parent, without a message structure: each HL segment opens a level
//! under the open level whose id its HL02 names (at the top when HL02 is empty), closing the levels opened
//! since; the segments after it belong to it up to the next HL. The transaction set trailer (SE) closes every
//! level. A level whose parent is not open (named before it was closed, or never) stands at the top, marked;
//! levels nest at most kMaxDepth deep, a deeper one stands beside the deepest, marked, so a hostile file costs
//! no more than kMaxDepth open levels.
class HierarchyNesting : public MessageNesting {
public:
    static constexpr std::size_t kMaxDepth = 64;

    void Begin(std::string_view) override;
    void Segment(const SegmentView &segment, LoopOutput &out) override;
    void End(LoopOutput &out) override;
    std::string_view Layout() const override { return used ? "hierarchy" : "flat"; }

private:
    void CloseTo(std::size_t depth, LoopOutput &out);

    //! Ids of the open levels, outermost first.
    std::vector<std::string> open;
    //! Whether the message held a hierarchical level.
    bool used = false;
};

} // namespace nxedi
