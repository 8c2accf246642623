/*
 * Converts through localtime_r, which fills the caller's struct instead of a shared one.
 */
#include "common/LocalTime.h"

namespace nxco {

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

} // namespace nxco
