#include "common/InstallLayout.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A package puts the programs into <prefix>/bin, the dictionary into <prefix>/share/parvolin and the manual into
// <prefix>/share/doc/parvolin; a program in its build folder has neither beside it, and a manual beside the
// program wins over the installed one.
TEST(InstallLayout, FindsThePackagesFilesFromTheProgramFolder) {
    const struct {
        const char *name;
        std::vector<std::string> files;
        std::string dictionary; // relative to the prefix; empty: none
        std::string manual;     // relative to the prefix
    } cases[] = {
        {"build folder", {}, "", "bin/Parvolin.pdf"},
        {"installed",
         {"share/parvolin/edid.db", "share/doc/parvolin/Parvolin.pdf"},
         "share/parvolin/edid.db",
         "share/doc/parvolin/Parvolin.pdf"},
        {"manual beside the program", {"bin/Parvolin.pdf", "share/doc/parvolin/Parvolin.pdf"}, "", "bin/Parvolin.pdf"},
        {"a folder named like the dictionary", {"share/parvolin/edid.db/x"}, "", "bin/Parvolin.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder prefix;
        std::filesystem::create_directories(prefix / "bin");
        for (const std::string &file : c.files) {
            std::filesystem::create_directories(std::filesystem::path(prefix / file).parent_path());
            prefix.Write(file, "x");
        }
        const std::string programFolder = prefix / "bin/";
        EXPECT_EQ(nxco::ShippedDictionary(programFolder), c.dictionary.empty() ? "" : prefix / c.dictionary);
        EXPECT_EQ(nxco::ShippedManual(programFolder), prefix / c.manual);
    }
}

TEST(InstallLayout, ProgramFolderIsTheTestProgramsOwn) {
    const std::string folder = nxco::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/", folder);
}

} // namespace
