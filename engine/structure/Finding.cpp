/*
 * Turns a finding's level into its lowercase word; Element has no return in the switch and shares
 * the final one with values outside the enumeration.
 */
#include "engine/structure/Finding.h"

namespace nxst {

const char *LevelName(FindingLevel level) {
    switch (level) {
    case FindingLevel::Interchange:
        return "interchange";
    case FindingLevel::Group:
        return "group";
    case FindingLevel::Message:
        return "message";
    case FindingLevel::Segment:
        return "segment";
    case FindingLevel::Element:
        break;
    }
    return "element";
}

} // namespace nxst
