#pragma once

#include "engine/structure/StructureWalk.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nxedi {
class EdiDocument;
class SegmentCursor;
} // namespace nxedi

namespace nxst {

//! Checks every transaction set of an X12 document against its structure: the implementation guide that ST03
//! (or else GS08) names, else the base standard of that version (GS08's first six characters), for the set of
//! ST01. The walk keeps a stack of the open loops; where a guide tells loops apart by a qualifier (NM1*85 and
//! NM1*87, HL03), a segment opens the loop whose first segment's qualifier it carries. Findings carry the
//! acknowledgment codes: AK304/IK304 for segments, AK403/IK403 for elements. A set without a known structure
//! gets one Info finding.
class X12StructureCheck final : public StructureWalk {
public:
    X12StructureCheck(const StructureLibrary &library, Report report) : StructureWalk(library, std::move(report)) {}

    void Check(const nxedi::EdiDocument &document);

private:
    void BeginSet(const nxedi::SegmentCursor &cursor);
    void EndSet();
    void Place(const nxedi::SegmentCursor &cursor);
    //! Places the segment at the first use it matches, from the innermost open loop outwards; false when none.
    bool Place(const nxedi::SegmentCursor &cursor, bool qualified);
    //! Reports a segment that no use takes.
    void Unplaced();
    //! Whether the segment may stand for `use` (or open `use` when it is a loop): its tag and, when `qualified`
    //! and the guide gives one, its qualifier.
    bool Matches(const TableNode &use, const nxedi::SegmentCursor &cursor, bool qualified) const;
    void ReportMissingLine(const TableNode &use) override;
    void CheckHierarchy(const nxedi::SegmentCursor &cursor);
    void CheckElements(const nxedi::SegmentCursor &cursor, const SegmentRule &rule);
    void CheckValue(const ElementRule &rule, std::string_view value, int element, int component);
    std::string Loop() const override;

    std::string version; //!< GS08 of the open group
    bool inSet = false;
    std::set<std::string, std::less<>> hierarchy; //!< the HL01 values of the open set
    char repetition = 0;                          //!< the interchange's repetition separator; 0: none
    char componentSeparator = ':';
    std::vector<std::string_view> pieces; //!< the components of a repeated composite's first repetition
};

} // namespace nxst
