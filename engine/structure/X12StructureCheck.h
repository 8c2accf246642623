#pragma once

#include "engine/structure/Finding.h"
#include "engine/structure/StructureLibrary.h"

#include <functional>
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
class X12StructureCheck {
public:
    using Report = std::function<void(const Finding &)>;

    X12StructureCheck(const StructureLibrary &library, Report report) : library(library), report(std::move(report)) {}

    void Check(const nxedi::EdiDocument &document);

private:
    struct Frame {
        const TableNode *node;
        std::size_t at = 0;
        long uses = 0;
    };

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
    void CloseAbove(std::size_t level);
    void ReportMissing(const Frame &frame, std::size_t from, std::size_t to);
    bool Earlier() const;
    void CheckHierarchy(const nxedi::SegmentCursor &cursor);
    void CheckElements(const nxedi::SegmentCursor &cursor, const SegmentRule &rule);
    void CheckValue(const ElementRule &rule, std::string_view value, int element, int component);
    std::string Loop() const;
    void Add(FindingLevel level, int code, std::string text, int element = 0, int component = 0,
             const std::string &reference = {}, nxedi::ValidationSeverity severity = nxedi::ValidationSeverity::Error);

    const StructureLibrary &library;
    Report report;

    const nxedi::SegmentCursor *current = nullptr;
    std::string interchange, group, version, message;
    std::string directory;
    const MessageStructure *structure = nullptr;
    bool inSet = false;
    std::vector<Frame> frames;
    std::set<std::string, std::less<>> hierarchy; //!< the HL01 values of the open set
    char repetition = 0;                          //!< the interchange's repetition separator; 0: none
    char componentSeparator = ':';
    std::vector<std::string_view> pieces; //!< the components of a repeated composite's first repetition
    int position = 0;
    std::string tag;
    std::uint32_t key = 0;
    std::int64_t line = 1;
    std::uint64_t offset = 0;
};

} // namespace nxst
