/*
 * Constructs a map field that starts out unchanged and not stored.
 */
#include "storage/TableMapField.h"

#include <utility>

namespace nxedi {

// The saved flags copy the narrowed members, which are declared before them: a usage of 300
// becomes 0 in both, so UsageChanged gives false.
TableMapField::TableMapField(const std::string &segmName, std::string fieldName, int usage, int loop, int repeat,
                             int currentCount)
    : segmName(&segmName), fieldName(std::move(fieldName)), currentCount(currentCount), usage(Flag(usage)),
      loop(Flag(loop)), repeat(Flag(repeat)), savedUsage(this->usage), savedLoop(this->loop),
      savedRepeat(this->repeat) {}

} // namespace nxedi
