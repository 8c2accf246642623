#pragma once

#include <string>

namespace nxco {

//! Gives the file at `path` the content `bytes` in one step: the bytes go to a temporary file in the same folder,
//! are flushed to disk, and the temporary file then takes the place of the old one. Readers, and a crash part
//! way, see either the old file or the new one, never a mixture. The new file keeps the permissions of the file
//! it replaces. False when anything failed; the old file is then untouched and no temporary file is left.
bool ReplaceFileContents(const std::string &path, const std::string &bytes);

} // namespace nxco
