#pragma once

#include <ctime>

namespace nxco {

//! The broken-down local time of `time`, safe to call from several threads.
std::tm LocalTime(std::time_t time);

} // namespace nxco
