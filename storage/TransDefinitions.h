#pragma once

#include "storage/DefinitionRecords.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>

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
    //! Failures (missing table or column) are nxsl::ExceptionSl; rows read before the failure stay.
    void LoadSegments(nxsl::Connection &connection);
    void LoadElements(nxsl::Connection &connection);
    void LoadSubElements(nxsl::Connection &connection);
    void LoadCodeDefinitions(nxsl::Connection &connection);

    bool FindSegmentName(std::string &segmentName, std::string_view segmentId, int standardId) const;
    bool FindElement(std::string &elementId, std::string &elementName, std::string_view segmentId,
                     int position) const;
    bool FindSubElement(std::string &subElementId, std::string_view elementId, int position) const;
    bool FindDefinition(std::string &definition, std::string_view elementId, std::string_view code) const;

    std::size_t SegmentCount() const { return segments.size(); }
    std::size_t ElementCount() const { return elements.size(); }
    std::size_t SubElementCount() const { return subElements.size(); }
    std::size_t CodeDefinitionCount() const { return codeDefinitions.size(); }

private:
    //! A text and a number, viewing a record's own string.
    struct TextNumberKey {
        std::string_view text;
        int number;
        bool operator==(const TextNumberKey &) const = default;
    };
    //! Two texts, viewing a record's own strings.
    struct TextTextKey {
        std::string_view first;
        std::string_view second;
        bool operator==(const TextTextKey &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const TextNumberKey &key) const noexcept;
        std::size_t operator()(const TextTextKey &key) const noexcept;
    };
    // Records live in deques so that the index keys, which view their strings, stay valid as rows are added.
    std::deque<SegmentDefinition> segments;
    std::deque<ElementDefinition> elements;
    std::deque<SubElementDefinition> subElements;
    std::deque<CodeDefinition> codeDefinitions;

    //! (segment id, standard id) -> first segment record.
    std::unordered_map<TextNumberKey, const SegmentDefinition *, KeyHash> segmentIndex;
    //! (segment id, position) -> first element record.
    std::unordered_map<TextNumberKey, const ElementDefinition *, KeyHash> elementIndex;
    //! (element id, position) -> first sub-element record.
    std::unordered_map<TextNumberKey, const SubElementDefinition *, KeyHash> subElementIndex;
    //! (element id, code) -> first code definition.
    std::unordered_map<TextTextKey, const CodeDefinition *, KeyHash> codeIndex;
};

} // namespace nxedi
