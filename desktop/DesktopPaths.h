#pragma once

#include <string>

namespace nxgui {

//! The dictionary that a first start copies into the new per-user folder. On Windows the edid.db that lies
//! beside the program (`appDir` is the program's folder with a trailing separator); elsewhere the one an
//! installed package ships, or the dictionary this build converted.
std::string BuiltDictionaryPath(const std::string &appDir);

//! The help document "Parvolin.pdf": beside the program, or where an installed package keeps its documents.
std::string HelpDocumentPath(const std::string &appDir);

//! `folder` joined with the file `name` by the platform's separator (a backslash on Windows).
std::string InFolder(const std::string &folder, const std::string &name);

//! The device a run writes to when it has no output content and no output file: /dev/null, or NUL on Windows.
const char *NullDevicePath();

} // namespace nxgui
