#pragma once

#include "engine/json/MessageNesting.h"

namespace nxedi {

//! Every segment of a message in file order at the message's top, no loops.
class FlatNesting : public MessageNesting {
public:
    void Begin(std::string_view) override {}
    void Segment(const SegmentView &segment, LoopOutput &out) override { out.PutSegment(segment, false); }
    void End(LoopOutput &) override {}
    std::string_view Layout() const override { return "flat"; }
};

} // namespace nxedi
