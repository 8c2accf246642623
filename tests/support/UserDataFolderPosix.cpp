/*
 * Hands the data folder over through environment entries alone, so there is nothing to save or
 * restore.
 */
#include "support/UserDataFolder.h"

struct UserDataFolder::Saved {};

UserDataFolder::UserDataFolder(const std::string &home) : home(home) {}

UserDataFolder::~UserDataFolder() = default;

std::vector<std::string> UserDataFolder::Environment(bool present) const {
    if (!present)
        return {};
    return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data"};
}
