#pragma once

#include <string>

namespace nxedi {

//! A row of `ediSegments`: the name of a segment tag within one standard (2 ANSI X12, 12 UN/EDIFACT).
struct SegmentDefinition {
    std::string segmentName;
    std::string segmentId;
    int standardId = 0;
};

//! A row of `ediElements`: the data element at a 1-based position of a segment.
struct ElementDefinition {
    std::string elementName;
    std::string elementId;
    std::string segmentId;
    int position = 0;
    //! The standard the row belongs to (2 ANSI X12, 12 UN/EDIFACT); AnyStandard for a NULL or missing `stdid`.
    int standardId = AnyStandard;

    static constexpr int AnyStandard = 0;
};

//! A row of `ediSubelements`: the component at a 1-based position of a composite element.
struct SubElementDefinition {
    std::string elementId;
    std::string subElementId;
    int position = 0;
};

//! A row of `ediDefinitions`: the meaning of one coded value of an element.
struct CodeDefinition {
    std::string elementId;
    std::string definition;
    std::string code;
};

} // namespace nxedi
