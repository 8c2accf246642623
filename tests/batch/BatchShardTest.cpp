#include "BatchFolderSupport.h"

#include <set>
#include <string>
#include <vector>

namespace {

using namespace folder_test;

//! The names of the files on the summary lines of `console` (the text before ": " of each line with one).
std::vector<std::string> SummaryNames(const std::string &console) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = console.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = console.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos && line.rfind("Total: ", 0) != 0 && line.rfind("ERROR: ", 0) != 0)
            names.push_back(line.substr(0, colon));
    }
    return names;
}

// Workers of one folder each take every N-th file of the sorted list from their K-th: together they translate
// every file once, non-interchange files included in the count, and write what one call on the whole folder
// writes.
TEST(BatchShard, WorkersShareAFolderWithoutOverlap) {
    BatchHome home;
    std::vector<std::string> all;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".edi";
        Place(i % 2 == 0 ? "x12/batch/po850.edi" : "edifact/batch/orders.edi", home / ("in/" + name));
        all.push_back(name);
    }
    Write(home / "in/readme.txt", "not an interchange\n");
    all.push_back("readme.txt");

    ASSERT_EQ(home.Run({"-input=" + (home / "in"), "-output=" + (home / "whole")}).exitCode, 0);
    std::vector<std::string> taken;
    for (int k = 1; k <= 3; ++k) {
        const BatchResult result =
            home.Run({"-input=" + (home / "in"), "-output=" + (home / "shared"), "-shard=" + std::to_string(k) + "/3"});
        ASSERT_EQ(result.exitCode, 0) << result.console;
        const std::vector<std::string> names = SummaryNames(result.console);
        EXPECT_EQ(names.size(), 4u) << result.console;
        taken.insert(taken.end(), names.begin(), names.end());
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, all);
    EXPECT_EQ(FilesBelow(home / "shared"), FilesBelow(home / "whole"));
    for (const std::string &name : FilesBelow(home / "whole"))
        EXPECT_EQ(TempFolder::Read(home / ("shared/" + name)), TempFolder::Read(home / ("whole/" + name))) << name;
}

// With -maps=readonly the map store is read and never written, not even for a kind of file it has no map of;
// each file that found fields its map lacks says how many, and is still translated as with a saving run.
TEST(BatchShard, ReadOnlyMapsSaveNothing) {
    BatchHome home;
    ASSERT_EQ(home.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "first.csv")}).exitCode, 0);
    const std::string before = TempFolder::Read(home.ConfigDatabase());
    Place("x12/batch/po850.edi", home / "in/known.edi");
    Place("x12/batch/po850-grown.edi", home / "in/grown.edi");
    Place("edifact/batch/orders.edi", home / "in/new.edi");

    const BatchResult result =
        home.Run({"-input=" + (home / "in"), "-output=" + (home / "out"), "-maps=readonly", "-jobs=2"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(WithoutTimes(result.console),
              kBanner + "grown.edi: map \"850 - BLUEHERON\", 1 records, 0 findings, <t> s, 6 fields not in the map "
                        "(not saved)\n"
                        "known.edi: map \"850 - BLUEHERON\", 2 records, 0 findings, <t> s\n"
                        "new.edi: map \"ORDERS:D:96A:UN - 5412345000013:14\", 2 records, 0 findings, <t> s, 34 fields "
                        "not in the map (not saved)\n"
                        "Total: 3 files, 3 translated, 0 failed, 0 skipped, 5 records, 0 findings, <t> s\n\n");
    EXPECT_EQ(TempFolder::Read(home.ConfigDatabase()), before);
    EXPECT_EQ(TempFolder::Read(home / "out/known.csv"), TempFolder::Read(home / "first.csv"));

    // One file alone, too.
    const BatchResult single = home.Run(
        {"-input=" + Fixture("x12/batch/po850-grown.edi"), "-output=" + (home / "grown.csv"), "-maps=readonly"});
    EXPECT_EQ(single.exitCode, 0);
    EXPECT_NE(single.console.find("po850-grown.edi: map \"850 - BLUEHERON\", 1 records, 0 findings, "),
              std::string::npos)
        << single.console;
    EXPECT_EQ(TempFolder::Read(home.ConfigDatabase()), before);
}

} // namespace
