#include "BatchFolderSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace folder_test;

// A folder in one call: every file of the folder in name order (not of its subfolders without -recursive), one
// summary line each and a line of totals. Each output has its input's name with the format's extension and the
// bytes a single-file call writes; a file that is no interchange is reported and skipped; a file that fails
// leaves no output and does not stop the others; two inputs whose outputs would have one name do not overwrite
// each other; names with blanks and letters outside ASCII are taken as they are. A failed file makes exit code 1.
TEST(BatchFolder, TranslatesEveryFileInNameOrder) {
    BatchHome home;
    const std::string in = home / "in";
    Place("x12/batch/po850.edi", in + "/po 1.edi");
    Place("x12/batch/po850.edi", in + "/\xC3\xA9t\xC3\xA9.edi");
    Place("x12/batch/po850.edi", in + "/po 1.x12");
    Place("edifact/batch/orders.edi", in + "/orders.edi");
    Place("x12/batch/po850.edi", in + "/sub/deep.edi");
    Write(home / "in/notes.txt", "not an interchange\n");
    Write(home / "in/broken.edi", "ISA*broken");

    const BatchResult result = home.Run({"-input=" + in, "-output=" + (home / "out"), "-jobs=3"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(WithoutTimes(result.console),
              kBanner + "broken.edi: FAILED, <t> s\n"
                        "ERROR: Invalid  file. Unable to detect message separators. Check User's Manual on invalid "
                        " files.\n"
                        "notes.txt: skipped, not an interchange file\n"
                        "orders.edi: map \"ORDERS:D:96A:UN - 5412345000013:14\", 2 records, 0 findings, <t> s\n"
                        "po 1.edi: map \"850 - BLUEHERON\", 2 records, 0 findings, <t> s\n"
                        "po 1.x12: FAILED, <t> s\n"
                        "ERROR: Another file of the folder has the same output name: po 1.edi\n"
                        "\xC3\xA9t\xC3\xA9.edi: map \"850 - BLUEHERON\", 2 records, 0 findings, <t> s\n"
                        "Total: 6 files, 3 translated, 2 failed, 1 skipped, 6 records, 0 findings, <t> s\n\n");
    EXPECT_EQ(FilesBelow(home / "out"), (std::vector<std::string>{"orders.csv", "po 1.csv", "\xC3\xA9t\xC3\xA9.csv"}));
    const std::string x12 = SingleFileOutput("x12/batch/po850.edi");
    EXPECT_EQ(TempFolder::Read(home / "out/po 1.csv"), x12);
    EXPECT_EQ(ReadUtf8Path(home / "out/\xC3\xA9t\xC3\xA9.csv"), x12);
    EXPECT_EQ(TempFolder::Read(home / "out/orders.csv"), SingleFileOutput("edifact/batch/orders.edi"));
}

// With -recursive the subfolders are read too and their outputs go into subfolders of the same names; the
// format's extension follows the format switch. Only interchanges, all translated: exit code 0.
TEST(BatchFolder, RecursiveIntoSubfolders) {
    BatchHome home;
    Place("x12/batch/po850.edi", home / "in/a.edi");
    Place("x12/batch/po850.edi", home / "in/2024/01/b");
    const BatchResult result =
        home.Run({"-input=" + (home / "in"), "-output=" + (home / "out/xml"), "-recursive", "-xml"});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(FilesBelow(home / "out"), (std::vector<std::string>{"xml/2024/01/b.xml", "xml/a.xml"}));
    EXPECT_EQ(TempFolder::Read(home / "out/xml/2024/01/b.xml"), SingleFileOutput("x12/batch/po850.edi", {"-xml"}));
    EXPECT_NE(result.console.find("\n2024/01/b: map"), std::string::npos) << result.console;
}

// Many files of one kind at once, on many threads: one config.db serves every run, the map they all create is
// stored once with its fields once each, and every output is that of a single call whatever the number of jobs.
TEST(BatchFolder, ConcurrentRunsShareOneMapStore) {
    BatchHome home;
    for (int i = 0; i < 40; ++i)
        Place("x12/batch/po850.edi", home / ("in/po" + std::to_string(100 + i) + ".edi"));
    for (const std::string jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        const BatchResult result = home.Run({"-input=" + (home / "in"), "-output=" + (home / jobs), "-jobs=" + jobs});
        ASSERT_EQ(result.exitCode, 0) << result.console;
        EXPECT_NE(result.console.find("Total: 40 files, 40 translated, 0 failed"), std::string::npos);
    }
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 1);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) - COUNT(DISTINCT fieldname) FROM mappings"), 0);
    const std::string expected = SingleFileOutput("x12/batch/po850.edi");
    for (const std::string jobs : {"1", "8"}) {
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(TempFolder::Read(home / (jobs + "/po" + std::to_string(100 + i) + ".csv")), expected);
    }
}

const char *const kBadShard = "-shard= takes K/N, the K-th of N workers, with K from 1 to N, such as -shard=1/4";

// What a folder call refuses before it translates anything, each with exit code 1 and nothing written.
TEST(BatchFolder, RefusedCalls) {
    struct Case {
        const char *output; // below the home folder
        std::vector<std::string> switches;
        const char *error;
    };
    const Case cases[] = {
        {"in", {}, "The output folder is the input folder: the outputs would lie among the files they come from"},
        {"in/./", {}, "The output folder is the input folder: the outputs would lie among the files they come from"},
        {"in/out", {"-recursive"}, "The output folder lies inside the input folder, whose subfolders -recursive reads"},
        {"in/a.edi", {}, "-output= names a file; with a folder as input it must name a folder"},
        {"out", {"-jobs=0"}, "-jobs= takes the number of files to translate at once, such as -jobs=4"},
        {"out", {"-jobs=many"}, "-jobs= takes the number of files to translate at once, such as -jobs=4"},
        {"out", {"-shard=0/3"}, kBadShard},
        {"out", {"-shard=4/3"}, kBadShard},
        {"out", {"-shard=1-3"}, kBadShard},
        {"out", {"-shard=1/"}, kBadShard},
        {"out", {"-maps=read"}, "-maps= takes readonly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        BatchHome home;
        Place("x12/batch/po850.edi", home / "in/a.edi");
        std::vector<std::string> arguments = {"-input=" + (home / "in"), "-output=" + (home / c.output)};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        const BatchResult result = home.Run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.console, kBanner + "ERROR: " + c.error + "\n");
        EXPECT_EQ(FilesBelow(home / "in"), std::vector<std::string>{"a.edi"});
        EXPECT_FALSE(fs::exists(home / "out"));
    }
}

// An empty folder is no failure: the totals say there was nothing to do.
TEST(BatchFolder, EmptyFolder) {
    BatchHome home;
    fs::create_directories(home / "in");
    const BatchResult result = home.Run({"-input=" + (home / "in"), "-output=" + (home / "out")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(WithoutTimes(result.console),
              kBanner + "Total: 0 files, 0 translated, 0 failed, 0 skipped, 0 records, 0 findings, <t> s\n\n");
}

} // namespace

namespace {

using namespace folder_test;

// -split= on one file: one output per part, named after the output given, each what a single call on that part
// alone writes; the summary line counts the parts and names every map. Validation finds nothing wrong with the
// parts' recounted trailers.
TEST(BatchSplit, OneFileIntoMessages) {
    BatchHome home;
    const BatchResult result = home.Run({"-input=" + Fixture("x12/batch/two-interchanges-three-groups.edi"),
                                         "-output=" + (home / "out/o.csv"), "-split=message", "-validate", "-debug"});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(FilesBelow(home / "out"),
              (std::vector<std::string>{"o.0001.csv", "o.0002.csv", "o.0003.csv", "o.0004.csv"}));
    EXPECT_EQ(result.console.find("ERROR"), std::string::npos) << result.console;
    EXPECT_EQ(result.console.find("Validation"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("two-interchanges-three-groups.edi: 4 parts, maps \"850 - BLUEHERON\", \"810 - "
                                  "BLUEHERON\", 4 records, 0 findings, "),
              std::string::npos)
        << result.console;
    const std::string part = home / "part.edi";
    Write(part,
          "ISA*00*          *00*          *ZZ*BLUEHERON      *ZZ*KESTRELFOODS   *240102*1130*U*00401*000000601*0*P*>~\n"
          "GS*IN*BLUEHERON*KESTRELFOODS*20240102*1130*602*X*004010~\nST*810*0003~\nBIG*20240102*INV-1~\nSE*3*0003~\n"
          "GE*1*602~\nIEA*1*000000601~\n");
    BatchHome single;
    ASSERT_EQ(single.Run({"-input=" + part, "-output=" + (single / "part.csv")}).exitCode, 0);
    EXPECT_EQ(TempFolder::Read(home / "out/o.0003.csv"), TempFolder::Read(single / "part.csv"));
}

// A folder split into interchanges; a part that fails takes the outputs of its file's earlier parts with it, and
// the other files go on.
TEST(BatchSplit, FolderAndAFailedPart) {
    BatchHome home;
    Place("x12/batch/two-interchanges-three-groups.edi", home / "in/a.edi");
    Place("edifact/batch/orders-two-messages.edi", home / "in/b.edi");
    fs::create_directories(home / "out/a.0002.csv");
    const BatchResult result = home.Run({"-input=" + (home / "in"), "-output=" + (home / "out"), "-split=interchange"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.console.find("a.edi: FAILED"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("b.edi: 1 parts, map"), std::string::npos) << result.console;
    EXPECT_EQ(FilesBelow(home / "out"), std::vector<std::string>{"b.0001.csv"});
}

TEST(BatchSplit, UnknownLevelRefused) {
    BatchHome home;
    const BatchResult result =
        home.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "o.csv"), "-split=transaction"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.console, kBanner + "ERROR: -split= takes interchange, group or message\n");
}

} // namespace
