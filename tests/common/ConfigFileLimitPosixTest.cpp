#include "common/ConfigFile.h"

#include "common/ExceptionCo.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using nxco::ConfigFile;
using nxco::ExceptionCo;

namespace {

std::vector<std::string> FolderNames(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// A write that fails part way (here: the process may write no more than 64 bytes into a file) must not leave a
// half-written file where the old one was.
TEST(ConfigFileFiles, WriteFailingPartWayLeavesTheOldFile) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string old = "validate=true\r\n";
    const std::string path = temp.Write("config.ini", old);
    ConfigFile file;
    file.SetValue("auiPerspective", std::string(1000, 'p'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message = "(nothing thrown)";
    try {
        file.Save(path);
    } catch (const ExceptionCo &e) {
        message = e.GetString();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "");
    EXPECT_EQ(TempFolder::Read(path), old);
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"config.ini"});
}
