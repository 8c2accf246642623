#pragma once

#include <string>

//! Makes a new, empty folder under the system's temporary folder, named `prefix` and a random suffix, and gives
//! its path written with '/' between names (on Windows too), or empty text when no folder could be made.
std::string MakeTempFolder(const std::string &prefix);
