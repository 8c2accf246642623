#pragma once

#include "storage/DefinitionRecords.h"

#include "storage/FirstMatchIndex.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nxsl {
class Connection;
}

namespace nxedi {

//! The EDI dictionary of edid.db, held in memory: segment names, the elements of each segment position, the
//! components of composite elements and the meanings of coded values. Read in full once, then read only.
//!
//! Each lookup answers with the first record in load order that matches, comparing exactly (case-sensitive);
//! an index from key to that first record makes it constant time on average. On success the out-arguments are
//! assigned and true is given; otherwise they are left as they were.
class TransDefinitions {
public:
    TransDefinitions();
    virtual ~TransDefinitions();

    TransDefinitions(const TransDefinitions &) = delete;
    TransDefinitions &operator=(const TransDefinitions &) = delete;

    //! Each loader appends every row of its table, in the order the database gives them, to what is held already.
    //! Failures (missing table or column) are nxsl::ExceptionSl; rows read before the failure stay. LoadElements
    //! reads `ediElements.stdid` when the table has it; a dictionary without it holds every row for both standards.
    void LoadSegments(nxsl::Connection &connection);
    void LoadElements(nxsl::Connection &connection);
    void LoadSubElements(nxsl::Connection &connection);
    void LoadCodeDefinitions(nxsl::Connection &connection);

    bool FindSegmentName(std::string &segmentName, std::string_view segmentId, int standardId) const;
    //! The first element row of the segment id and position whose standard is `standardId` or any standard. Tags
    //! such as DTM exist in both standards with different elements, so the transfer's standard number decides.
    bool FindElement(std::string &elementId, std::string &elementName, std::string_view segmentId, int position,
                     int standardId) const;
    bool FindSubElement(std::string &subElementId, std::string_view elementId, int position) const;
    bool FindDefinition(std::string &definition, std::string_view elementId, std::string_view code) const;
    //! Whether any code definition belongs to the element id; when not, FindDefinition never finds one for it.
    bool HasCodesFor(std::string_view elementId) const;
    //! Bytes of the element id's longest code, 0 when it has none: FindDefinition never finds a longer text.
    std::size_t LongestCode(std::string_view elementId) const;

    std::size_t SegmentCount() const { return segments.size(); }
    std::size_t ElementCount() const { return elements.size(); }
    std::size_t SubElementCount() const { return subElements.size(); }
    std::size_t CodeDefinitionCount() const { return codeDefinitions.size(); }

private:
    std::vector<SegmentDefinition> segments;
    std::vector<ElementDefinition> elements;
    std::vector<SubElementDefinition> subElements;
    std::vector<CodeDefinition> codeDefinitions;

    //! (segment id, standard id) -> first segment record.
    FirstMatchIndex segmentIndex;
    //! (segment id, position, standard id or AnyStandard) -> first element record.
    FirstMatchIndex elementIndex;
    //! (element id, position) -> first sub-element record.
    FirstMatchIndex subElementIndex;
    //! (element id, code) -> first code definition.
    FirstMatchIndex codeIndex;
    //! Element ids that have at least one code definition, with the length of their longest code.
    std::unordered_map<std::string, std::size_t> codedElements;
};

} // namespace nxedi
