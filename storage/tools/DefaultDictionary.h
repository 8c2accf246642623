#pragma once

#include <string>

//! The dictionary database that provisioning copies by default: on Windows edid.db beside the program; elsewhere
//! the one an installed package ships, or the one this build made (PARVOLIN_BUILT_DICTIONARY).
std::string DefaultDictionary();
