/*
 * Nests HL segments by keeping a stack of open level ids in step with the loops opened on the
 * output, so each push goes with an OpenLoop and each pop with a CloseLoop.
 */
#include "engine/json/HierarchyNesting.h"

namespace nxedi {

// Drops the ids without closing loops, so End must have run for the message before.
void HierarchyNesting::Begin(std::string_view) {
    open.clear();
    used = false;
}

void HierarchyNesting::CloseTo(std::size_t depth, LoopOutput &out) {
    while (open.size() > depth) {
        out.CloseLoop();
        open.pop_back();
    }
}

void HierarchyNesting::Segment(const SegmentView &segment, LoopOutput &out) {
    if (segment.tag == "SE") {
        CloseTo(0, out);
        out.PutSegment(segment, false);
        return;
    }
    if (segment.tag != "HL") {
        out.PutSegment(segment, false);
        return;
    }
    used = true;
    LoopOpening opening;
    opening.id = "HL";
    opening.hierarchical = true;
    opening.hierarchyId = segment.Element(1);
    opening.hierarchyParent = segment.Element(2);
    opening.levelCode = segment.Element(3);
    std::size_t depth = 0;
    if (!opening.hierarchyParent.empty()) {
        // Searches from the innermost level: with 1, 2, 3 open and parent 2, depth becomes 2, so 3
        // is closed and the new level opens under 2.
        std::size_t at = open.size();
        while (at > 0 && open[at - 1] != opening.hierarchyParent)
            --at;
        if (at == 0)
            opening.parentMissing = true;
        depth = at;
    }
    // Depth 64 becomes 63, which closes the deepest level and leaves 64 open after the push.
    if (depth >= kMaxDepth) {
        depth = kMaxDepth - 1;
        opening.depthLimited = true;
    }
    CloseTo(depth, out);
    out.OpenLoop(opening);
    open.emplace_back(opening.hierarchyId);
    out.PutSegment(segment, false);
}

void HierarchyNesting::End(LoopOutput &out) {
    CloseTo(0, out);
}

} // namespace nxedi
