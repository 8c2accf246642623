#pragma once

#include "engine/syntax/ValidationMessage.h"

#include <cstdint>
#include <string>

namespace nxst {

//! What a finding is about, from the widest to the narrowest.
enum class FindingLevel { Interchange, Group, Message, Segment, Element };

//! One finding of the structure check, as a record: what an acknowledgment needs (level, the standard's own code,
//! the location) and the readable text. Positions count from 1, as acknowledgments count them; 0 is "none".
struct Finding {
    nxedi::ValidationSeverity severity = nxedi::ValidationSeverity::Error;
    FindingLevel level = FindingLevel::Segment;
    int code = 0;                            //!< EDIFACT: syntax error code (code list 0085)
    std::string interchange, group, message; //!< control references
    int position = 0;                        //!< the segment's position in its message, UNH = 1
    std::string tag;                         //!< the segment's tag
    std::string loop; //!< the innermost open segment group: "SG2"; empty at the message's top level
    int element = 0, component = 0, repetition = 0;
    std::string reference;    //!< the element's reference number: "6060"
    std::int64_t line = 0;    //!< the segment's line in the file, from 1
    std::uint64_t offset = 0; //!< the segment's first byte in the file, from 0
    std::string text;
    std::string segmentText; //!< the whole segment, as envelope findings carry it
};

//! The word a level is written with: "interchange", "group", "message", "segment", "element".
const char *LevelName(FindingLevel level);

} // namespace nxst
