/*
 * Runs the lookup of the per-user data folder once for each table row, under that row's
 * XDG_DATA_HOME and HOME, and puts the earlier values back before the next row.
 */
#include "common/UserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

//! Sets or unsets one environment variable for the life of the object, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name(name) {
        // Copied before the change below, because setenv or unsetenv may invalidate the pointer
        // getenv returned.
        if (const char *old = std::getenv(name))
            previous = old;
        // Null removes the variable, while "" leaves it set but empty; the table tests both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *name;
    // Stays empty when the variable was not set, so the destructor unsets it again.
    std::optional<std::string> previous;
};

// XDG_DATA_HOME wins when it is an absolute path; otherwise HOME/.local/share; otherwise there is no folder.
TEST(UserFolder, FollowsXdgDataHomeThenHome) {
    const char *unset = nullptr;
    const struct {
        const char *xdgDataHome;
        const char *home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/ParvolinGui"},
        {"/srv/data/", "/home/ann", "/srv/data/ParvolinGui"},
        {unset, "/home/ann", "/home/ann/.local/share/ParvolinGui"},
        {"", "/home/ann", "/home/ann/.local/share/ParvolinGui"},
        {"relative/data", "/home/ann/", "/home/ann/.local/share/ParvolinGui"},
        {unset, "/", "/.local/share/ParvolinGui"},
        {"/srv/data", unset, "/srv/data/ParvolinGui"},
        {unset, unset, std::nullopt},
        {"", "", std::nullopt},
        {"relative/data", "relative/home", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(nxco::UserFolder(), c.folder);
    }
}

} // namespace
