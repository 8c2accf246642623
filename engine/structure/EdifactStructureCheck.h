#pragma once

#include "engine/structure/StructureWalk.h"

#include <string>
#include <string_view>
#include <vector>

namespace nxedi {
class EdiDocument;
class SegmentCursor;
} // namespace nxedi

namespace nxst {

//! Checks every message of an EDIFACT document against its structure: the message of UNH's type in the directory
//! of its version and release (agency UN). The check walks the segments in file order with a stack of the open
//! segment groups and hands each finding to `report` as it is made, in file order. Segments outside messages are
//! left to the envelope validation.
class EdifactStructureCheck final : public StructureWalk {
public:
    EdifactStructureCheck(const StructureLibrary &library, Report report) : StructureWalk(library, std::move(report)) {}

    void Check(const nxedi::EdiDocument &document);

    //! Checks the segments whose Segment tokens lie in [fromToken, toToken), a range that starts at a UNH (or at
    //! the file's start) and whose first byte is `from`: a finding's line counts the line breaks from `from` on,
    //! from 1. Until the range's first UNB (UNG, UNE, UNZ), findings carry no interchange (group) reference, as
    //! KnowsInterchange (KnowsGroup) tells at the time of each; the caller fills them in.
    void CheckRange(const nxedi::EdiDocument &document, int fromToken, int toToken, std::uint64_t from);
    bool KnowsInterchange() const { return knowsInterchange; }
    bool KnowsGroup() const { return knowsGroup; }
    const std::string &Interchange() const { return interchange; }
    const std::string &Group() const { return group; }

private:
    void BeginMessage(const nxedi::SegmentCursor &cursor);
    void EndMessage();
    void Place(const nxedi::SegmentCursor &cursor, const std::string &tag);
    void ReportMissingLine(const TableNode &use) override;
    void CheckElements(const nxedi::SegmentCursor &cursor, const SegmentRule &rule);
    void CheckValue(const ElementRule &rule, const std::string &segment, std::string_view value, int element,
                    int component);
    std::string Loop() const override;

    const nxedi::EdiDocument *document = nullptr;
    char decimalMark = '.';
    char release = '?';
    //! The bytes that make a value need unescaping: the release character and line breaks.
    char escapes[3] = {'?', '\r', '\n'};
    bool knowsInterchange = false, knowsGroup = false;
    //! The file's envelope is of syntax version 1 to 3: its service segments' elements are checked too.
    bool checkEnvelope = false;
    bool inMessage = false;
    std::uint64_t counted = 0; //!< the line breaks before this byte are counted in `line`
};

} // namespace nxst
