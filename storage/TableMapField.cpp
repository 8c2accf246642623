#include "storage/TableMapField.h"

#include <utility>

namespace nxedi {

TableMapField::TableMapField(std::string segmName, std::string fieldName, int usage, int loop, int repeat,
                             int currentCount)
    : segmName(std::move(segmName)), fieldName(std::move(fieldName)), usage(usage), loop(loop), repeat(repeat),
      currentCount(currentCount), savedUsage(usage), savedLoop(loop), savedRepeat(repeat) {}

} // namespace nxedi
