#pragma once

#include <string>

namespace nxgui {

//! `folder` joined with the file `name` by the platform's separator (a backslash on Windows).
std::string InFolder(const std::string &folder, const std::string &name);

//! The device a run writes to when it has no output content and no output file: /dev/null, or NUL on Windows.
const char *NullDevicePath();

} // namespace nxgui
