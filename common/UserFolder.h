#pragma once

#include <optional>
#include <string>

namespace nxco {

//! Name of the per-user data folder of every Parvolin program.
inline constexpr const char *UserFolderName = "ParvolinGui";

//! The per-user data folder that holds config.db, edid.db and the desktop's settings. On Windows the roaming
//! application-data folder joined with "ParvolinGui" (`%APPDATA%\ParvolinGui`), empty when the shell cannot
//! give that folder. Elsewhere `$XDG_DATA_HOME/ParvolinGui`, or `$HOME/.local/share/ParvolinGui` when
//! XDG_DATA_HOME is unset, empty or not an absolute path; empty when neither variable gives an absolute path.
//! The folder is neither created nor checked.
std::optional<std::string> UserFolder();

} // namespace nxco
