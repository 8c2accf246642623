#include "BatchTestSupport.h"
#include "support/Platform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The output never destroys a file the user did not name as output: a path that names the input (directly,
// through a symbolic link, through ".."), config.db or edid.db, or a file SQLite keeps beside either database
// (its "-journal", "-wal" or "-shm" file, which the next open of the database deletes or replays, also beside
// the file a linked database names) is refused with a line of its own and exit code 1, and that file stays as it
// was. Any other path is written; an existing file is replaced whole, a folder is
// no output file, and a device such as /dev/stdout is written where it is.
TEST(BatchOutputPath, RefusedWhereItWouldDestroyAFile) {
    enum class Expect {
        Written,
        RefusedAsInput,
        RefusedAsMaps,
        RefusedAsDictionary,
        RefusedAsMapsFile,
        RefusedAsDictionaryFile,
        Unwritable,
        Console
    };
    struct Case {
        const char *name;
        std::string output; // "$H/" stands for the home folder
        Expect expect;
    };
    std::vector<Case> cases = {
        {"same file", "$H/po.edi", Expect::RefusedAsInput},
        {"symbolic link to the input", "$H/link.csv", Expect::RefusedAsInput},
        {"hard link to the input", "$H/hard.csv", Expect::RefusedAsInput},
        {"dot-dot path", "$H/o/../po.edi", Expect::RefusedAsInput},
        {"config.db", "$H/data/ParvolinGui/config.db", Expect::RefusedAsMaps},
        {"config.db through dot-dot", "$H/o/../data/ParvolinGui/./config.db", Expect::RefusedAsMaps},
        {"edid.db", "$H/data/ParvolinGui/edid.db", Expect::RefusedAsDictionary},
        {"config.db-journal", "$H/data/ParvolinGui/config.db-journal", Expect::RefusedAsMapsFile},
        {"config.db-wal through dot-dot", "$H/o/../data/ParvolinGui/config.db-wal", Expect::RefusedAsMapsFile},
        {"config.db-shm", "$H/data/ParvolinGui/config.db-shm", Expect::RefusedAsMapsFile},
        {"edid.db-journal", "$H/data/ParvolinGui/edid.db-journal", Expect::RefusedAsDictionaryFile},
        {"edid.db-wal", "$H/data/ParvolinGui/edid.db-wal", Expect::RefusedAsDictionaryFile},
        {"edid.db-shm", "$H/data/ParvolinGui/./edid.db-shm", Expect::RefusedAsDictionaryFile},
        {"existing edid.db-journal", "$H/data/ParvolinGui/edid.db-journal", Expect::RefusedAsDictionaryFile},
        {"journal beside a linked database", "$H/real/config.db-journal", Expect::RefusedAsMapsFile},
        {"near name config.db-journal2", "$H/data/ParvolinGui/config.db-journal2", Expect::Written},
        {"near name config.db.wal", "$H/data/ParvolinGui/config.db.wal", Expect::Written},
        {"new file", "$H/o/new.csv", Expect::Written},
        {"existing unrelated file", "$H/o/old.csv", Expect::Written},
        {"folder", "$H/o", Expect::Unwritable},
        {"standard output", "/dev/stdout", Expect::Console},
    };
    // Windows has neither /dev/stdout nor, without a privilege, symbolic links.
    const bool posix = !RunsOnWindows();
    if (!posix) {
        std::erase_if(cases, [](const Case &c) {
            return c.output == "$H/link.csv" || c.output == "/dev/stdout" || c.output == "$H/real/config.db-journal";
        });
    }
    const std::string po850 = TempFolder::Read(Fixture("x12/batch/po850.edi"));
    const std::string expectedCsv = TempFolder::Read(Fixture("batch/x12-format1.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        const std::string input = home / "po.edi";
        std::ofstream(input, std::ios::binary) << po850;
        std::filesystem::create_directory(home / "o");
        if (posix)
            std::filesystem::create_symlink(input, home / "link.csv");
        std::filesystem::create_hard_link(input, home / "hard.csv");
        std::ofstream(home / "o/old.csv", std::ios::binary) << "an unrelated earlier file";
        if (std::string(c.name).rfind("existing ", 0) == 0)
            std::ofstream(home / "data/ParvolinGui/edid.db-journal", std::ios::binary);
        if (std::string(c.name) == "journal beside a linked database") {
            // config.db is a link to a database in another folder, where SQLite keeps its journal.
            std::filesystem::create_directory(home / "real");
            std::filesystem::rename(home.ConfigDatabase(), home / "real/config.db");
            std::filesystem::create_symlink(home / "real/config.db", home.ConfigDatabase());
        }
        const std::string configBefore = TempFolder::Read(home.ConfigDatabase());
        const std::string dictionaryBefore = TempFolder::Read(home.DictionaryDatabase());

        std::string output = c.output;
        if (output.rfind("$H/", 0) == 0)
            output.replace(0, 2, home.Path());
        const BatchResult result = home.Run({"-input=" + input, "-output=" + output});

        const auto refusedWith = [&](const std::string &text) {
            EXPECT_EQ(result.exitCode, 1) << result.console;
            EXPECT_NE(result.console.find("\nERROR\nERROR: " + text + "\n"), std::string::npos) << result.console;
            EXPECT_EQ(result.console.find("Map: ["), std::string::npos) << result.console;
        };
        switch (c.expect) {
        case Expect::RefusedAsInput:
            refusedWith("The output file is the input file; choose another output file.");
            break;
        case Expect::RefusedAsMaps:
            refusedWith("The output file is the map database config.db; choose another output file.");
            break;
        case Expect::RefusedAsDictionary:
            refusedWith("The output file is the dictionary database edid.db; choose another output file.");
            break;
        case Expect::RefusedAsMapsFile:
            refusedWith("The output file belongs to the map database config.db; choose another output file.");
            EXPECT_FALSE(std::filesystem::exists(output) && std::filesystem::file_size(output) > 0);
            break;
        case Expect::RefusedAsDictionaryFile:
            refusedWith("The output file belongs to the dictionary database edid.db; choose another output file.");
            EXPECT_FALSE(std::filesystem::exists(output) && std::filesystem::file_size(output) > 0);
            break;
        case Expect::Unwritable:
            EXPECT_EQ(result.exitCode, 1) << result.console;
            EXPECT_NE(result.console.find("ERROR: Unable to write output file.\n"), std::string::npos)
                << result.console;
            EXPECT_TRUE(std::filesystem::is_directory(output));
            break;
        case Expect::Written:
            EXPECT_EQ(result.exitCode, 0) << result.console;
            EXPECT_EQ(TempFolder::Read(output), expectedCsv);
            break;
        case Expect::Console:
            EXPECT_EQ(result.exitCode, 0) << result.console;
            EXPECT_NE(result.console.find(expectedCsv), std::string::npos) << result.console;
            break;
        }
        // Whatever happened, the input, the databases and the links are intact, and no temporary file is left.
        EXPECT_EQ(TempFolder::Read(input), po850);
        EXPECT_EQ(std::filesystem::is_symlink(home / "link.csv"), posix);
        EXPECT_EQ(TempFolder::Read(home.DictionaryDatabase()), dictionaryBefore);
        // A refused run stops before it loads the map; the others save it.
        const bool refused = c.expect == Expect::RefusedAsInput || c.expect == Expect::RefusedAsMaps ||
                             c.expect == Expect::RefusedAsDictionary || c.expect == Expect::RefusedAsMapsFile ||
                             c.expect == Expect::RefusedAsDictionaryFile;
        if (refused) {
            EXPECT_EQ(TempFolder::Read(home.ConfigDatabase()), configBefore);
        }
        EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), refused ? 0 : 1);
        for (const auto &entry : std::filesystem::recursive_directory_iterator(home.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".partial."), std::string::npos) << entry.path();
    }
}

// A symbolic link as output leads to the file it names: that file is replaced, the link stays a link.
TEST(BatchOutputPath, SymbolicLinkToAnUnrelatedFileKeepsTheLink) {
    POSIX_ONLY("symbolic links need a privilege on Windows, and wine makes none");
    BatchHome home;
    std::ofstream(home / "target.csv", std::ios::binary) << "an unrelated earlier file";
    std::filesystem::create_symlink(home / "target.csv", home / "link.csv");
    const BatchResult result = home.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "link.csv")});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_TRUE(std::filesystem::is_symlink(home / "link.csv"));
    EXPECT_EQ(TempFolder::Read(home / "target.csv"), TempFolder::Read(Fixture("batch/x12-format1.csv")));
}

} // namespace
