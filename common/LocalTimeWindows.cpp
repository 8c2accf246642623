/*
 * Converts through localtime_s, which here takes the destination first, then the time.
 */
#include "common/LocalTime.h"

namespace nxco {

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

} // namespace nxco
