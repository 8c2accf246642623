#pragma once

#include <memory>
#include <string>
#include <vector>

//! Gives the programs that a test starts the per-user data folder `<home>/data` for the life of the object: on
//! POSIX systems through HOME and XDG_DATA_HOME in their environment; on Windows, where the programs ask the shell
//! for the roaming application-data folder, by pointing that folder of the current user at `<home>/data` (made
//! if missing) and restoring the setting at the end.
class UserDataFolder {
public:
    explicit UserDataFolder(const std::string &home);
    UserDataFolder(const UserDataFolder &) = delete;
    UserDataFolder &operator=(const UserDataFolder &) = delete;
    ~UserDataFolder();

    //! Environment entries for a start. With `present` false the started program finds no data folder at all:
    //! without HOME and XDG_DATA_HOME on POSIX systems, with the folder pointed at a missing one on Windows.
    std::vector<std::string> Environment(bool present) const;

private:
    struct Saved;
    std::string home;
    std::unique_ptr<Saved> saved;
};
