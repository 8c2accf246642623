#include "StorageTestSupport.h"

#include "storage/Provisioning.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"
#include "storage/TranslationOptions.h"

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

//! Checks the POSIX mode of a file or folder; Windows files have none.
void ExpectMode(const fs::path &path, unsigned mode) {
    if (!RunsOnWindows()) {
        EXPECT_EQ(static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask), mode) << path;
    }
}

class Provisioning : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    ScratchFolder scratch;
    const fs::path user = fs::path(scratch.Path()) / "share/deeper/ParvolinGui";
};

// A first start gets a private folder and both databases, with tables the stores can use at once.
TEST_F(Provisioning, FirstStartCreatesTheFolderAndUsableDatabases) {
    const auto report = nxsl::ProvisionUserFolder(user, scratch / "no-built-dictionary.db");
    EXPECT_TRUE(report.folderCreated);
    EXPECT_TRUE(report.configCreated);
    EXPECT_TRUE(report.dictionaryCreated);
    EXPECT_FALSE(report.dictionaryCopied);
    ExpectMode(user, 0700u);

    nxedi::TranslationOptions options;
    nxedi::TableMappings store((user / "config.db").string(), options);
    store.LoadByIdentity("850ACME");
    store.IsFieldUsed("BEG", "BEG-1");
    EXPECT_NO_THROW(store.Save("first"));

    nxedi::TransDefinitions dictionary;
    nxsl::Connection connection((user / "edid.db").string());
    EXPECT_NO_THROW(dictionary.LoadSegments(connection));
    EXPECT_NO_THROW(dictionary.LoadElements(connection));
    EXPECT_NO_THROW(dictionary.LoadSubElements(connection));
    EXPECT_NO_THROW(dictionary.LoadCodeDefinitions(connection));
    EXPECT_EQ(dictionary.CodeDefinitionCount(), 0u);

    // Nothing but the two databases is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(user))
        ++entries;
    EXPECT_EQ(entries, 2);
}

// Existing files are never overwritten or altered, whatever they hold; an existing folder keeps its mode.
TEST_F(Provisioning, ExistingFilesAndFolderAreLeftAlone) {
    fs::create_directories(user);
    fs::permissions(user, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    std::ofstream(user / "config.db", std::ios::binary) << "not a database";
    CreateDatabase((user / "edid.db").string(), "CREATE TABLE custom(x);");
    const std::string edidBefore = ReadBytes(user / "edid.db");

    const auto report = nxsl::ProvisionUserFolder(user);
    EXPECT_FALSE(report.folderCreated);
    EXPECT_FALSE(report.configCreated);
    EXPECT_FALSE(report.dictionaryCreated || report.dictionaryCopied);
    EXPECT_EQ(ReadBytes(user / "config.db"), "not a database");
    EXPECT_EQ(ReadBytes(user / "edid.db"), edidBefore);
    ExpectMode(user, 0750u);

    // A second provisioning of a fresh folder keeps what the first made, including maps saved in between.
    const fs::path other = fs::path(scratch.Path()) / "other";
    nxsl::ProvisionUserFolder(other);
    nxedi::TranslationOptions options;
    nxedi::TableMappings store((other / "config.db").string(), options);
    store.LoadByIdentity("ID");
    store.Save("kept");
    const std::string configBefore = ReadBytes(other / "config.db");
    const auto again = nxsl::ProvisionUserFolder(other);
    EXPECT_FALSE(again.configCreated || again.dictionaryCreated || again.folderCreated);
    EXPECT_EQ(ReadBytes(other / "config.db"), configBefore);
}

// A dictionary built from data/ is copied in; without one the schema is created.
TEST_F(Provisioning, BuiltDictionaryIsCopiedWhenPresent) {
    const std::string built = scratch / "built-edid.db";
    CreateDatabase(built, nxsl::DictionarySchemaSql());
    {
        nxsl::Connection connection(built);
        connection.Execute("INSERT INTO ediSegments VALUES('Beginning Segment for Purchase Order', 'BEG', 2)");
    }
    const auto report = nxsl::ProvisionUserFolder(user, built);
    EXPECT_TRUE(report.dictionaryCopied);
    EXPECT_FALSE(report.dictionaryCreated);
    EXPECT_EQ(ReadBytes(user / "edid.db"), ReadBytes(built));
    ExpectMode(user / "edid.db", 0600u);
}

} // namespace
