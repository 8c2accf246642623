#include "common/UserFolder.h"

#include "TempFolder.h"
#include "support/UserDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The per-user folder is ParvolinGui in the roaming application-data folder that the shell gives, named with the
// shell's separators; when the shell gives no folder (it names one that does not exist), there is none.
TEST(UserFolder, FollowsTheShellsApplicationDataFolder) {
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    const UserDataFolder data(home.Path());
    data.Environment(true); // points the shell's folder at <home>/data
    std::string expected = home / "data/ParvolinGui";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(nxco::UserFolder(), expected);

    data.Environment(false); // points it at a folder that does not exist
    EXPECT_EQ(nxco::UserFolder(), std::nullopt);
}

} // namespace
