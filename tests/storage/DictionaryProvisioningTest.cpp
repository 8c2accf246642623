#include "StorageTestSupport.h"

#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/tools/dictionary/DictionarySources.h"

#include <gtest/gtest.h>

#include "support/Platform.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kSources = std::string(PARVOLIN_SOURCE_DIR) + "/data";

class DictionaryProvisioning : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    ScratchFolder scratch;
    const fs::path user = fs::path(scratch.Path()) / "ParvolinGui";
};

// The sources as published convert into the build's dictionary, byte for byte each time, marked with the stamp
// of those sources.
TEST_F(DictionaryProvisioning, ConvertingTheSourcesGivesTheSameBytesEveryTime) {
    const nxdict::DictionarySources sources(kSources);
    ASSERT_TRUE(sources.Complete());
    sources.WriteTo(scratch / "first.db");
    sources.WriteTo(scratch / "second.db");
    const std::string first = ReadBytes(scratch / "first.db");
    EXPECT_EQ(first, ReadBytes(scratch / "second.db"));
    EXPECT_EQ(first, ReadBytes(PARVOLIN_BUILT_DICTIONARY));
    EXPECT_NE(sources.Stamp(), 0u);
    EXPECT_EQ(nxsl::DictionaryStamp(scratch / "first.db"), sources.Stamp());
    EXPECT_GT(ScalarInt(scratch / "first.db", "SELECT count(*) FROM ediDefinitions WHERE elemId LIKE 'UN:%'"), 10000);
}

// Where no dictionary lies ready (the Windows zip), provisioning converts the sources into the per-user folder.
TEST_F(DictionaryProvisioning, SourcesAreConvertedIntoANewFolder) {
    const nxdict::DictionarySources sources(kSources);
    const auto report = nxsl::ProvisionUserFolder(user, &sources);
    EXPECT_TRUE(report.dictionaryCopied);
    EXPECT_EQ(ReadBytes(user / "edid.db"), ReadBytes(PARVOLIN_BUILT_DICTIONARY));
}

// Sources with a file missing: provisioning fails naming the file, and leaves no dictionary, whole or partial.
TEST_F(DictionaryProvisioning, IncompleteSourcesLeaveNoDictionary) {
    fs::create_directories(scratch / "sources/x12");
    const nxdict::DictionarySources sources(scratch / "sources");
    EXPECT_FALSE(sources.Complete());
    EXPECT_EQ(sources.Stamp(), 0u);
    try {
        nxsl::ProvisionUserFolder(user, &sources);
        ADD_FAILURE() << "no failure";
    } catch (const nxsl::ExceptionSl &failure) {
        EXPECT_NE(failure.GetMessage().find("element_names.tsv"), std::string::npos) << failure.GetString();
    }
    EXPECT_TRUE(fs::exists(user / "config.db"));
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(user))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// A program takes the dictionary built at install when it lies there, else converts the sources shipped with it
// (the Windows zip), else uses the dictionary of the build it was run from.
TEST_F(DictionaryProvisioning, ProgramsTakeTheBuiltDictionaryElseTheirSources) {
    const fs::path prefix = scratch.Path();
    const fs::path programFolder = RunsOnWindows() ? prefix / "Parvolin" : prefix / "bin";
    const fs::path shared = RunsOnWindows() ? programFolder : prefix / "share/parvolin";
    fs::create_directories(programFolder);
    const std::string program = programFolder.string() + "/";

    // Windows programs have no build's dictionary to fall back on: theirs lies beside them.
    const auto none = nxdict::ProgramDictionary(program);
    if (RunsOnWindows()) {
        EXPECT_EQ(none, nullptr);
    } else {
        ASSERT_NE(none, nullptr) << "no build's dictionary";
        EXPECT_EQ(none->Origin(), nxsl::DictionaryFile(PARVOLIN_BUILT_DICTIONARY).Origin());
    }

    fs::create_directories(shared / "dictionary");
    fs::copy(kSources, shared / "dictionary", fs::copy_options::recursive);
    const auto converted = nxdict::ProgramDictionary(program);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(fs::path(converted->Origin()), (shared / "dictionary").lexically_normal());
    EXPECT_EQ(converted->Stamp(), nxsl::DictionaryStamp(PARVOLIN_BUILT_DICTIONARY));

    fs::copy_file(PARVOLIN_BUILT_DICTIONARY, shared / "edid.db");
    const auto built = nxdict::ProgramDictionary(program);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(fs::path(built->Origin()), (shared / "edid.db").lexically_normal());
}

// After an upgrade the per-user edid.db gives way to the programs' new dictionary when it is an earlier one of
// theirs, and stays when it is anyone else's; config.db is never touched.
TEST_F(DictionaryProvisioning, AnEarlierDictionaryOfTheProgramsGivesWayToTheNewOne) {
    const std::string built = PARVOLIN_BUILT_DICTIONARY;
    const nxsl::DictionaryFile source(built);
    ASSERT_NE(source.Stamp(), 0u);
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> make;
        bool replaced;
    };
    const auto builtWith = [&](const char *sql) {
        return [&built, sql](const fs::path &path) {
            fs::copy_file(built, path);
            nxsl::Connection(path.string()).Execute("%s", sql);
        };
    };
    const Case cases[] = {
        {"a converted dictionary of other sources", builtWith("PRAGMA user_version = 7"), true},
        {"one of a version before the stamp", builtWith("PRAGMA application_id = 0; PRAGMA user_version = 0"), true},
        {"the same dictionary", builtWith("SELECT 1"), false},
        {"one of the same sources, added to by hand", builtWith("INSERT INTO ediSegments VALUES ('Mine', 'ZZZ', 2)"),
         false},
        {"a user's own dictionary",
         [](const fs::path &path) {
             CreateDatabase(path.string(), nxsl::DictionarySchemaSql());
             nxsl::Connection(path.string()).Execute("INSERT INTO ediElements VALUES ('98', 'Mine', 'N1', 1, 2)");
         },
         false},
        {"a dictionary with the schema only",
         [](const fs::path &path) { CreateDatabase(path.string(), nxsl::DictionarySchemaSql()); }, false},
        {"a file that is no database", [](const fs::path &path) { std::ofstream(path) << "not a database"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        nxsl::ProvisionUserFolder(user);
        fs::remove(user / "edid.db");
        c.make(user / "edid.db");
        std::ofstream(user / "config.db", std::ios::binary | std::ios::app) << "";
        const std::string configBefore = ReadBytes(user / "config.db");
        const std::string before = ReadBytes(user / "edid.db");

        const auto report = nxsl::ProvisionUserFolder(user, &source);
        EXPECT_EQ(report.dictionaryReplaced, c.replaced);
        EXPECT_FALSE(report.dictionaryCopied || report.dictionaryCreated);
        EXPECT_EQ(report.dictionaryKept, "");
        EXPECT_EQ(ReadBytes(user / "edid.db"), c.replaced ? ReadBytes(built) : before);
        EXPECT_EQ(ReadBytes(user / "config.db"), configBefore);
        int entries = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(user))
            ++entries;
        EXPECT_EQ(entries, 2);
    }
}

} // namespace
