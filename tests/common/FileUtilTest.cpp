#include "common/FileUtil.h"

#include "TempFolder.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using nxco::FileUtil;

// A file exists when it can be opened for reading; a path exists when anything, file or folder, is there.
TEST(FileUtilExists, FilesFoldersAndMissingPaths) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string file = temp.Write("a.edi", "ISA");
    const std::string empty = temp.Write("empty.edi", "");
    struct Case {
        std::string path;
        bool file, path_exists;
    };
    const Case cases[] = {
        {file, true, true},
        {empty, true, true},
        {temp.Path(), false, true},
        {temp / "missing.edi", false, false},
        {temp / "missing/a.edi", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileUtil::FileExists(c.path), c.file);
        EXPECT_EQ(FileUtil::PathExists(c.path), c.path_exists);
    }
}

// Listing walks folders breadth first; a folder is entered only when its own name matches the mask, and the
// entries of each folder come in name order.
class FileUtilListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp.Path().empty());
        std::filesystem::create_directories(temp / "in.edi/deep.edi");
        std::filesystem::create_directories(temp / "other");
        temp.Write("b.edi", "");
        temp.Write("a.txt", "");
        temp.Write("in.edi/c.edi", "");
        temp.Write("in.edi/deep.edi/d.edi", "");
        temp.Write("other/e.edi", "");
    }
    //! The listed paths: the folder as given, then the names joined by the system's own separator.
    std::vector<std::string> Expect(std::initializer_list<const char *> names) const {
        constexpr char separator = std::filesystem::path::preferred_separator;
        std::vector<std::string> paths;
        for (std::string name : names) {
            std::replace(name.begin(), name.end(), '/', separator);
            paths.push_back(temp.Path() + separator + name);
        }
        return paths;
    }

    TempFolder temp;
};

TEST_F(FileUtilListFiles, MaskSelectsFilesAndFolders) {
    std::vector<std::string> list;
    ASSERT_TRUE(FileUtil::ListFiles(temp.Path(), "*.edi", list));
    EXPECT_EQ(list, Expect({"b.edi", "in.edi/c.edi", "in.edi/deep.edi/d.edi"}));

    ASSERT_TRUE(FileUtil::ListFiles(temp.Path(), "*", list));
    EXPECT_EQ(list, Expect({"a.txt", "b.edi", "in.edi/c.edi", "other/e.edi", "in.edi/deep.edi/d.edi"}));

    ASSERT_TRUE(FileUtil::ListFiles(temp.Path(), "?.txt", list));
    EXPECT_EQ(list, Expect({"a.txt"}));
}

TEST_F(FileUtilListFiles, MissingFolderFailsWithAnEmptyList) {
    std::vector<std::string> list{"stale"};
    EXPECT_FALSE(FileUtil::ListFiles(temp / "missing", "*", list));
    EXPECT_TRUE(list.empty());
}

TEST_F(FileUtilListFiles, LinksAreListedNotFollowed) {
    POSIX_ONLY("symbolic links need a privilege on Windows, and wine makes none");
    std::filesystem::create_directory_symlink(temp.Path(), temp / "loop");
    std::vector<std::string> list;
    ASSERT_TRUE(FileUtil::ListFiles(temp.Path(), "loop", list));
    EXPECT_EQ(list, Expect({"loop"}));
}
