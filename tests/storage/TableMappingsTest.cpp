#include "StorageTestSupport.h"

#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/Query.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using nxedi::TableMappings;
using nxedi::TranslationOptions;

namespace {

class MapStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        CreateDatabase(config, nxsl::ConfigSchemaSql());
    }

    //! The fields of a store as "segment/name/usage/loop/repeat/count", in order.
    static std::vector<std::string> Describe(const TableMappings &store) {
        std::vector<std::string> out;
        for (int i = 0; i < store.FieldCount(); ++i) {
            const auto *f = store.Field(i);
            out.push_back(f->SegmName() + "/" + f->FieldName() + "/" + std::to_string(f->Usage()) + "/" +
                          std::to_string(f->Loop()) + "/" + std::to_string(f->Repeat()) + "/" +
                          std::to_string(f->CurrentCount()));
        }
        return out;
    }

    void Execute(const char *sql) {
        nxsl::Connection connection(config);
        connection.Execute("%s", sql);
    }

    ScratchFolder folder;
    const std::string config = folder / "config.db";
    TranslationOptions options;
};

// A saved map loads back with its name, identity, fields, flags and counts; fields come back grouped by segment
// name and, within a segment, in the order they were saved.
TEST_F(MapStore, SaveThenLoadRoundTrips) {
    TableMappings store(config, options);
    store.LoadByIdentity("850ACME");
    EXPECT_EQ(store.MapName(), "850ACME");
    EXPECT_EQ(store.FieldCount(), 0);
    for (const char *name : {"PO1-1", "BEG-3", "PO1-2", "BEG-1"})
        store.IsFieldUsed(std::string(name, 3), name);
    store.SetFieldUsage("BEG-1", 0);
    store.SetLoopField("PO1-1");
    store.IncrementCurrentCount("PO1-1");
    store.IncrementCurrentCount("PO1-1");
    store.Field(3)->SetRepeat(0);
    store.Save("Orders");
    EXPECT_FALSE(store.IsModified());

    TableMappings loaded(config, options);
    loaded.LoadByName("Orders");
    EXPECT_EQ(loaded.Identity(), "850ACME");
    EXPECT_TRUE(loaded.HasLoopField());
    EXPECT_EQ(loaded.LoopFieldName(), "PO1-1");
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(Describe(loaded), (std::vector<std::string>{"BEG/BEG-3/1/0/1/0", "BEG/BEG-1/0/0/0/0", "PO1/PO1-1/1/1/1/2",
                                                          "PO1/PO1-2/1/0/1/0"}));
    EXPECT_EQ(ScalarInt(config, "SELECT mapid FROM mapnames"), 1); // the first map is number 1
}

// A save finds the map's row by identity: another name renames it, another identity makes a new map.
TEST_F(MapStore, SaveRenamesByIdentityAndNumbersNewMaps) {
    TableMappings first(config, options);
    first.LoadByIdentity("850ACME");
    first.IsFieldUsed("BEG", "BEG-1");
    first.Save("Old name");
    first.Save("New name");

    TableMappings second(config, options);
    second.LoadByIdentity("810ACME");
    second.IsFieldUsed("BIG", "BIG-1");
    second.Save("Invoices");

    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames"), 2);
    EXPECT_EQ(ScalarInt(config, "SELECT mapid FROM mapnames WHERE mapname = 'New name' AND identity = '850ACME'"), 1);
    EXPECT_EQ(ScalarInt(config, "SELECT mapid FROM mapnames WHERE identity = '810ACME'"), 2);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mappings WHERE mapid = 1"), 1);

    // Save() keeps the current name.
    first.IsFieldUsed("BEG", "BEG-2");
    first.Save();
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames WHERE mapname = 'New name'"), 1);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mappings WHERE mapid = 1"), 2);
}

// Single quotes in names, identities and field names are stored and matched exactly.
TEST_F(MapStore, QuotesSurviveSaveAndLoad) {
    TableMappings store(config, options);
    store.LoadByIdentity("850O'HARA'");
    store.IsFieldUsed("N'1", "N1-'2'");
    store.Save("it's");

    TableMappings byName(config, options);
    byName.LoadByName("it's");
    EXPECT_EQ(byName.Identity(), "850O'HARA'");
    EXPECT_EQ(Describe(byName), std::vector<std::string>{"N'1/N1-'2'/1/0/1/0"});

    TableMappings byIdentity(config, options);
    byIdentity.LoadByIdentity("850O'HARA'");
    EXPECT_EQ(byIdentity.MapName(), "it's");
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames"), 1);
}

// A map named by the user but not found starts empty and is saved with its name as identity.
TEST_F(MapStore, UnknownNameBecomesTheIdentity) {
    TableMappings store(config, options);
    store.LoadByName("My map");
    EXPECT_EQ(store.Identity(), "My map");
    store.Save();
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames WHERE mapname = 'My map' AND identity = 'My map'"), 1);
}

TEST_F(MapStore, LoadFailures) {
    TableMappings store(folder / "missing-folder/config.db", options);
    for (auto load : {&TableMappings::LoadByIdentity, &TableMappings::LoadByName}) {
        try {
            (store.*load)("");
            FAIL() << "no exception";
        } catch (const nxedi::ExceptionEdi &error) {
            EXPECT_EQ(error.GetString(), "Identity or map name is not defined.");
        }
    }

    TableMappings withoutTables(folder / "empty.db", options);
    try {
        withoutTables.LoadByIdentity("850'X");
        FAIL() << "no exception";
    } catch (const nxsl::ExceptionSl &error) {
        EXPECT_EQ(error.GetString(), "Error: 1,. SQL: SELECT * FROM mapnames WHERE identity = '850''X'");
    }
}

// Rows written by other tools: repeatflag other than 1 reads as 0; NULL texts read as empty text; a usage or
// loop flag outside -128..127 reads as 0 (not written, not the key), and a save that did not change it leaves the
// stored value as it was.
TEST_F(MapStore, LoadReadsOddRowsSafely) {
    Execute("INSERT INTO mapnames VALUES(4, NULL, 'ID');"
            "INSERT INTO mappings VALUES(4, 'A', 'A-1', 1, 0, 2, 5);"
            "INSERT INTO mappings VALUES(4, NULL, NULL, 0, 0, 1, 0);"
            "INSERT INTO mappings VALUES(4, 'B', 'B-1', 300, -129, 1, 0);"
            "INSERT INTO mappings VALUES(4, 'B', 'B-2', 2, -1, 1, 0);");
    TableMappings store(config, options);
    store.LoadByIdentity("ID");
    EXPECT_EQ(store.MapName(), "");
    EXPECT_EQ(Describe(store),
              (std::vector<std::string>{"//0/0/1/0", "A/A-1/1/0/0/5", "B/B-1/0/0/1/0", "B/B-2/2/-1/1/0"}));
    store.Save();
    EXPECT_EQ(ScalarInt(config, "SELECT usageflag FROM mappings WHERE fieldname = 'B-1'"), 300);
    EXPECT_EQ(ScalarInt(config, "SELECT loopflag FROM mappings WHERE fieldname = 'B-1'"), -129);
}

// Field names containing "Qualifier" or "Identifier" are refused and never added unless qualifiers are wanted,
// or the field's element holds free text (a claim's identifier is data; a coded qualifier labels its segment).
// A field whose coding is not known (no dictionary entry) is refused by its name as before.
TEST_F(MapStore, QualifierFieldsFollowTheSwitch) {
    using nxedi::FieldCoding;
    const struct {
        const char *field;
        bool qualifiers;
        FieldCoding coding;
        bool used;
    } cases[] = {
        {"N1-Entity Identifier Code", false, FieldCoding::Unknown, false},
        {"N1-Entity Identifier Code", false, FieldCoding::Coded, false},
        {"N1-Entity Identifier Code", true, FieldCoding::Coded, true},
        {"CLM-Claim Submitters Identifier", false, FieldCoding::FreeText, true},
        {"REF-Reference Qualifier", false, FieldCoding::Unknown, false},
        {"REF-Reference Qualifier", true, FieldCoding::Unknown, true},
        {"REF-reference qualifier", false, FieldCoding::Unknown, true}, // the test is case-sensitive
        {"BEG-Purchase Order Number", false, FieldCoding::Coded, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        TranslationOptions switches;
        switches.SetQualifiers(c.qualifiers);
        TableMappings store(config, switches);
        EXPECT_EQ(store.IsFieldUsed("X", c.field, c.coding), c.used);
        EXPECT_EQ(store.FieldCount(), c.used ? 1 : 0);
        EXPECT_EQ(store.IsModified(), c.used);
        // Asked again without a coding, the field answers by the coding it was told.
        EXPECT_EQ(store.IsFieldUsed("X", c.field), c.used);
    }
    // A map made with qualifiers holds coded qualifier fields; without the switch, the coding a run tells the
    // loaded field decides.
    {
        TranslationOptions on;
        on.SetQualifiers(true);
        TableMappings made(config, on);
        made.LoadByIdentity("CLAIMS");
        made.IsFieldUsed("CLM", "CLM-Claim Submitters Identifier");
        made.IsFieldUsed("NM1", "NM1-Entity Identifier Code");
        made.Save();
    }
    TableMappings store(config, options);
    store.LoadByIdentity("CLAIMS");
    EXPECT_FALSE(store.IsFieldUsed("CLM", "CLM-Claim Submitters Identifier"));
    store.FindField("CLM-Claim Submitters Identifier")->SetCoding(FieldCoding::FreeText);
    store.FindField("NM1-Entity Identifier Code")->SetCoding(FieldCoding::Coded);
    EXPECT_TRUE(store.IsFieldUsed("CLM", "CLM-Claim Submitters Identifier"));
    EXPECT_FALSE(store.IsFieldUsed("NM1", "NM1-Entity Identifier Code"));
}

// Occurrence fields of repeated values ("name (k)") are recognised by their names alone, and a new one is stored
// right after its first field and that field's earlier occurrences, so the next load reads them together.
TEST_F(MapStore, OccurrenceFieldsAreStoredAfterTheirFirstField) {
    const struct {
        const char *name;
        int occurrence;
        const char *first;
    } names[] = {
        {"PER_Name22 (2)", 2, "PER_Name22"},
        {"PER_Name22 (12)", 12, "PER_Name22"},
        {"PER_Name22", 0, ""},
        {"PER_Name22 (1)", 0, ""},
        {"PER_Name22 (02)", 0, ""},
        {"PER_Name22 (x)", 0, ""},
        {" (2)", 0, ""},
        {"PER_Name22(2)", 0, ""},
    };
    for (const auto &n : names) {
        std::string_view first;
        EXPECT_EQ(TableMappings::OccurrenceOf(n.name, &first), n.occurrence) << n.name;
        if (n.occurrence > 0) {
            EXPECT_EQ(first, n.first);
            EXPECT_EQ(TableMappings::OccurrenceName(first, n.occurrence), n.name);
        }
    }

    {
        TableMappings store(config, options);
        store.LoadByIdentity("271");
        for (const char *name : {"PER-1", "PER-2", "PER-3"})
            store.IsFieldUsed("PER", name);
        store.FieldFor("PER", "PER-1 (2)", 1);
        store.Save();
    }
    TableMappings store(config, options);
    store.LoadByIdentity("271");
    store.FieldFor("PER", "PER-2 (2)", 0);
    store.FieldFor("PER", "PER-1 (3)", 1);
    store.FieldFor("PER", "PER-4", 1);
    store.FieldFor("PER", "PER-4 (2)", 1);
    // The first field of an occurrence may itself be gone: the occurrence then stays where it was added.
    store.FieldFor("PER", "PER-9 (2)", 1);
    store.Save();
    TableMappings loaded(config, options);
    loaded.LoadByIdentity("271");
    EXPECT_EQ(Describe(loaded),
              (std::vector<std::string>{"PER/PER-1/1/0/1/0", "PER/PER-1 (2)/1/0/1/0", "PER/PER-1 (3)/1/0/1/0",
                                        "PER/PER-2/1/0/1/0", "PER/PER-2 (2)/1/0/0/0", "PER/PER-3/1/0/1/0",
                                        "PER/PER-4/1/0/1/0", "PER/PER-4 (2)/1/0/1/0", "PER/PER-9 (2)/1/0/1/0"}));
}

// A field is keyed by its name alone, and the first field of a name answers.
TEST_F(MapStore, FirstFieldOfANameAnswers) {
    TableMappings store(config, options);
    EXPECT_TRUE(store.IsFieldUsed("N1", "Name"));
    EXPECT_TRUE(store.IsFieldUsed("N2", "Name")); // found, not added
    EXPECT_EQ(store.FieldCount(), 1);
    store.SetFieldUsage("Name", 0);
    EXPECT_FALSE(store.IsFieldUsed("N1", "Name"));

    // Duplicate names can only come from the database; the first row in load order wins.
    Execute("INSERT INTO mapnames VALUES(1, 'dup', 'dup');"
            "INSERT INTO mappings VALUES(1, 'A', 'F', 0, 0, 1, 0);"
            "INSERT INTO mappings VALUES(1, 'B', 'F', 1, 0, 1, 0);");
    TableMappings loaded(config, options);
    loaded.LoadByIdentity("dup");
    EXPECT_FALSE(loaded.IsFieldUsed("B", "F"));
    loaded.IncrementCurrentCount("F");
    loaded.IncrementCurrentCount("unknown");
    EXPECT_EQ(loaded.Field(0)->CurrentCount(), 1);
    EXPECT_EQ(loaded.Field(1)->CurrentCount(), 0);
    EXPECT_FALSE(loaded.IsModified());
}

// A map holds at most kMaxFields fields, loaded and added together; refused qualifier fields and fields it knows do
// not count. The field past the limit throws, and the store takes its added fields back out: it holds the loaded
// map, unmodified, and a field added before the failure is new again. A save does not start the count again, and a
// map stored with more fields than the limit loads whole and saves, but takes no new field.
TEST_F(MapStore, FieldsOfAMapAreBoundedAndARefusedFileLeavesTheLoadedMap) {
    Execute("INSERT INTO mapnames VALUES(1, 'wide', 'wide');"
            "INSERT INTO mappings VALUES(1, 'A', 'Known', 0, 0, 1, 0);");
    const std::string tooLarge = "The translation map would hold more than 100000 fields: a map holds at most 100000, "
                                 "counting the fields of every file that added to it.";
    TableMappings store(config, options);
    store.LoadByIdentity("wide");
    const std::vector<std::string> loaded = Describe(store);
    for (int i = 1; i < TableMappings::kMaxFields; ++i)
        ASSERT_TRUE(store.IsFieldUsed("Z", "Z_" + std::to_string(i)));
    EXPECT_FALSE(store.IsFieldUsed("Z", "Known"));
    EXPECT_FALSE(store.IsFieldUsed("Z", "Z-Reference Qualifier"));
    EXPECT_TRUE(store.IsFieldUsed("Z", "Z_1"));
    EXPECT_TRUE(store.IsModified());
    try {
        store.IsFieldUsed("Z", "one too many");
        ADD_FAILURE() << "no failure past the limit";
    } catch (const nxedi::ExceptionEdi &failure) {
        EXPECT_EQ(failure.GetString(), tooLarge);
    }
    EXPECT_EQ(Describe(store), loaded);
    EXPECT_FALSE(store.IsModified());
    EXPECT_EQ(store.FindField("Z_1"), nullptr);

    // Saved in two parts, the map reaches the limit and takes no further field.
    for (int i = 1; i < 50000; ++i)
        ASSERT_TRUE(store.IsFieldUsed("Z", "Z_" + std::to_string(i)));
    store.Save();
    for (int i = 50000; i < TableMappings::kMaxFields; ++i)
        ASSERT_TRUE(store.IsFieldUsed("Z", "Z_" + std::to_string(i)));
    EXPECT_THROW(store.IsFieldUsed("Z", "one too many"), nxedi::ExceptionEdi);
    EXPECT_EQ(store.FieldCount(), 50000);
    for (int i = 50000; i < TableMappings::kMaxFields; ++i)
        ASSERT_TRUE(store.IsFieldUsed("Z", "Z_" + std::to_string(i)));
    store.Save();

    // A map stored with more fields than the limit (made before the limit counted the whole map).
    Execute("INSERT INTO mappings VALUES(1, 'Z', 'Z_over', 1, 0, 1, 0);");
    TableMappings over(config, options);
    over.LoadByIdentity("wide");
    EXPECT_EQ(over.FieldCount(), TableMappings::kMaxFields + 1);
    EXPECT_TRUE(over.IsFieldUsed("Z", "Z_over"));
    over.Save();
    try {
        over.IsFieldUsed("Z", "one too many");
        ADD_FAILURE() << "a map past the limit took a field";
    } catch (const nxedi::ExceptionEdi &failure) {
        EXPECT_EQ(failure.GetString(), tooLarge);
    }
    EXPECT_EQ(over.FieldCount(), TableMappings::kMaxFields + 1);
}

// Two stores of one map that each stay below the limit cannot make it hold more together: the second save is
// refused and leaves the stored map as the first one saved it.
TEST_F(MapStore, ConcurrentStoresOfOneMapStayWithinTheLimit) {
    TableMappings first(config, options);
    TableMappings second(config, options);
    first.LoadByIdentity("shared");
    second.LoadByIdentity("shared");
    for (int i = 0; i < 60000; ++i) {
        ASSERT_TRUE(first.IsFieldUsed("A", "A_" + std::to_string(i)));
        ASSERT_TRUE(second.IsFieldUsed("B", "B_" + std::to_string(i)));
    }
    first.Save();
    EXPECT_THROW(second.Save(), nxedi::ExceptionEdi);
    TableMappings stored(config, options);
    stored.LoadByIdentity("shared");
    EXPECT_EQ(stored.FieldCount(), 60000);
}

// A name stored twice (a hand-edited database) matches the store's fields of that name in order: saving keeps two
// rows, each with its own flags, however often the store saves.
TEST_F(MapStore, FieldsOfOneNameKeepTheirRowsAcrossSaves) {
    Execute("INSERT INTO mapnames VALUES(1, 'dup', 'dup');"
            "INSERT INTO mappings VALUES(1, 'A', 'F', 1, 0, 1, 0);"
            "INSERT INTO mappings VALUES(1, 'B', 'F', 1, 0, 1, 0);");
    TableMappings store(config, options);
    store.LoadByIdentity("dup");
    store.Field(1)->SetUsage(0);
    store.Save();
    store.Save();
    TableMappings loaded(config, options);
    loaded.LoadByIdentity("dup");
    EXPECT_EQ(Describe(loaded), (std::vector<std::string>{"A/F/1/0/1/0", "B/F/0/0/1/0"}));
}

// The loop setters mark the first match only, clear every other flag, and leave the loaded loop name alone.
TEST_F(MapStore, LoopByCountMarksTheFirstFieldWithThatCount) {
    Execute("INSERT INTO mapnames VALUES(1, 'm', 'm');"
            "INSERT INTO mappings VALUES(1, 'A', 'A-1', 1, 1, 1, 0);"
            "INSERT INTO mappings VALUES(1, 'B', 'B-1', 1, 0, 1, 0);"
            "INSERT INTO mappings VALUES(1, 'C', 'C-1', 1, 0, 1, 0);");
    TableMappings store(config, options);
    store.LoadByName("m");
    for (const char *name : {"B-1", "B-1", "C-1", "C-1"})
        store.IncrementCurrentCount(name);

    store.SetLoopFieldByCount(2);
    EXPECT_EQ(Describe(store), (std::vector<std::string>{"A/A-1/1/0/1/0", "B/B-1/1/1/1/2", "C/C-1/1/0/1/2"}));
    EXPECT_TRUE(store.IsModified());
    store.SetLoopFieldByCount(7);
    for (int i = 0; i < store.FieldCount(); ++i)
        EXPECT_EQ(store.Field(i)->Loop(), 0);
    EXPECT_EQ(store.LoopFieldName(), "A-1");
    EXPECT_EQ(store.Field(3), nullptr);
    EXPECT_EQ(store.Field(-1), nullptr);
}

// A save that fails part way leaves the stored map exactly as it was.
TEST_F(MapStore, FailedSaveLeavesTheStoredMapUnchanged) {
    TableMappings store(config, options);
    store.LoadByIdentity("850ACME");
    store.IsFieldUsed("BEG", "BEG-1");
    store.IsFieldUsed("BEG", "BEG-2");
    store.Save("Before");

    Execute("CREATE TRIGGER refuse BEFORE INSERT ON mappings WHEN NEW.fieldname = 'BOOM' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    store.IsFieldUsed("BEG", "BEG-3");
    store.IsFieldUsed("BEG", "BOOM");
    EXPECT_THROW(store.Save("After"), nxsl::ExceptionSl);
    EXPECT_EQ(store.MapName(), "Before");
    EXPECT_TRUE(store.IsModified());

    TableMappings stored(config, options);
    stored.LoadByIdentity("850ACME");
    EXPECT_EQ(stored.MapName(), "Before");
    EXPECT_EQ(Describe(stored), (std::vector<std::string>{"BEG/BEG-1/1/0/1/0", "BEG/BEG-2/1/0/1/0"}));
}

// Stores that work on one map at the same time lose nothing of each other: a save keeps the stored fields it
// does not know and the stored flags it did not change itself, writes the flags it changed, appends its new
// fields and writes its counts. Here a run loads the map, the desktop's map view edits it and saves while the run
// goes on, another run adds a field, and the first run saves last.
TEST_F(MapStore, SaveMergesWithWhatOthersStoredMeanwhile) {
    {
        TableMappings first(config, options);
        first.LoadByIdentity("850ACME");
        for (const char *name : {"BEG-1", "BEG-2", "PO1-1", "PO1-2"})
            first.IsFieldUsed(std::string(name, 3), name);
        first.Save("Orders");
    }
    TableMappings run(config, options);
    run.LoadByIdentity("850ACME");

    TableMappings desktop(config, options);
    desktop.LoadByName("Orders");
    desktop.Field(0)->SetUsage(0);  // BEG-1 switched off
    desktop.Field(3)->SetRepeat(0); // PO1-2
    desktop.SetLoopFieldByCount(0); // loop flag on the first field, BEG-1
    desktop.Save();

    TableMappings other(config, options);
    other.LoadByIdentity("850ACME");
    other.IsFieldUsed("N1", "N1-1");
    other.Save();

    run.SetFieldUsage("PO1-1", 0); // an edit of the run's own store wins over the stored flag
    run.IsFieldUsed("PID", "PID-5");
    run.IncrementCurrentCount("BEG-2");
    run.Save();
    EXPECT_EQ(Describe(run), (std::vector<std::string>{"BEG/BEG-1/0/1/1/0", "BEG/BEG-2/1/0/1/1", "PO1/PO1-1/0/0/1/0",
                                                       "PO1/PO1-2/1/0/0/0", "PID/PID-5/1/0/1/0"}));

    TableMappings stored(config, options);
    stored.LoadByIdentity("850ACME");
    EXPECT_EQ(Describe(stored),
              (std::vector<std::string>{"BEG/BEG-1/0/1/1/0", "BEG/BEG-2/1/0/1/1", "N1/N1-1/1/0/1/0",
                                        "PID/PID-5/1/0/1/0", "PO1/PO1-1/0/0/1/0", "PO1/PO1-2/1/0/0/0"}));

    // A later save of the desktop's store writes only what it changes from then on.
    desktop.Field(3)->SetRepeat(1);
    desktop.Save();
    TableMappings again(config, options);
    again.LoadByIdentity("850ACME");
    EXPECT_EQ(Describe(again),
              (std::vector<std::string>{"BEG/BEG-1/0/1/1/0", "BEG/BEG-2/1/0/1/0", "N1/N1-1/1/0/1/0",
                                        "PID/PID-5/1/0/1/0", "PO1/PO1-1/0/0/1/0", "PO1/PO1-2/1/0/1/0"}));
}

// What another store removed or renamed after this one loaded stays so: the name is written only by the store
// that changed it; a field deleted meanwhile stays deleted and leaves the store, unless the run took values of it
// again (then it is a new field once more); a map deleted meanwhile comes back only with fields to write.
TEST_F(MapStore, SaveKeepsRenamesAndDeletesMadeMeanwhile) {
    {
        TableMappings first(config, options);
        first.LoadByIdentity("850ACME");
        for (const char *name : {"BEG-1", "BEG-2", "PO1-1", "PO1-2"})
            first.IsFieldUsed(std::string(name, 3), name);
        first.SetFieldUsage("BEG-2", 0);
        first.Save("Orders");
    }
    TableMappings run(config, options);
    run.LoadByIdentity("850ACME");
    run.ResetCurrentCounts();
    run.IncrementCurrentCount("BEG-2"); // a value taken again after its field's deletion below
    run.IncrementCurrentCount("PO1-1");

    TableMappings desktop(config, options);
    desktop.LoadByName("Orders");
    desktop.Save("Renamed by hand");
    Execute("DELETE FROM mappings WHERE fieldname IN ('BEG-1', 'BEG-2')");

    run.Save();
    EXPECT_EQ(run.MapName(), "Renamed by hand");
    EXPECT_EQ(Describe(run), (std::vector<std::string>{"BEG/BEG-2/1/0/1/1", "PO1/PO1-1/1/0/1/1", "PO1/PO1-2/1/0/1/0"}));
    TableMappings stored(config, options);
    stored.LoadByIdentity("850ACME");
    EXPECT_EQ(stored.MapName(), "Renamed by hand");
    EXPECT_EQ(Describe(stored),
              (std::vector<std::string>{"BEG/BEG-2/1/0/1/1", "PO1/PO1-1/1/0/1/1", "PO1/PO1-2/1/0/1/0"}));

    // This store's own rename is written.
    run.Save("Orders again");
    TableMappings renamed(config, options);
    renamed.LoadByIdentity("850ACME");
    EXPECT_EQ(renamed.MapName(), "Orders again");

    // A map deleted meanwhile stays deleted when a store that met none of its fields saves it.
    Execute("DELETE FROM mappings; DELETE FROM mapnames;");
    renamed.Field(0)->SetUsage(0);
    renamed.Save();
    EXPECT_EQ(renamed.FieldCount(), 0);
    nxsl::Connection connection(config);
    nxsl::Query rows(connection);
    rows.Prepare("SELECT (SELECT COUNT(*) FROM mapnames) + (SELECT COUNT(*) FROM mappings) AS total");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetInt("total"), 0);
}

// A map is found by its name as well as by its identity, so no save gives a map a name that another map has: a
// rename to such a name throws before anything is written and leaves the store as it was; a new map whose own
// name (its identity) another map took by a rename is stored as "name (2)", "name (3)", ... Names that two maps
// shared before are kept, and the first map of such a name is the one loaded by it.
TEST_F(MapStore, MapNamesStayUnique) {
    const auto saved = [&](const std::string &identity, const std::string &name) {
        auto store = std::make_unique<TableMappings>(config, options);
        store->LoadByIdentity(identity);
        store->IsFieldUsed("S", identity + "-1");
        store->Save(name);
        return store;
    };
    auto orders = saved("850ACME", "Orders");
    auto invoices = saved("810ACME", "Invoices");
    const auto names = [&] {
        std::vector<std::string> out;
        nxsl::Connection connection(config);
        nxsl::Query rows(connection);
        rows.Prepare("SELECT mapname, identity FROM mapnames ORDER BY mapid");
        while (rows.Step())
            out.push_back(std::string(rows.GetTextOrEmpty(0)) + "/" + rows.GetTextOrEmpty(1));
        return out;
    };

    // A rename to another map's name.
    invoices->IsFieldUsed("S", "new field");
    try {
        invoices->Save("Orders");
        ADD_FAILURE() << "renamed to a name in use";
    } catch (const nxedi::ExceptionEdi &refused) {
        EXPECT_EQ(refused.GetString(), "Another translation map is named \"Orders\"; choose another name.");
    }
    EXPECT_EQ(invoices->MapName(), "Invoices");
    EXPECT_TRUE(invoices->IsModified());
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders/850ACME", "Invoices/810ACME"}));
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mappings WHERE mapid = 2"), 1);
    // Names are told apart as a load by name tells them apart; the map's own name is no other map's.
    invoices->Save("orders");
    invoices->Save("orders");
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders/850ACME", "orders/810ACME"}));

    // A new map under an identity that another map carries as its name.
    orders->Save("850NEW");
    auto fresh = saved("850NEW", "850NEW");
    EXPECT_EQ(fresh->MapName(), "850NEW (2)");
    saved("850NEW (2)", "850NEW (2)");
    EXPECT_EQ(names(), (std::vector<std::string>{"850NEW/850ACME", "orders/810ACME", "850NEW (2)/850NEW",
                                                 "850NEW (2) (2)/850NEW (2)"}));
    TableMappings byName(config, options);
    byName.LoadByName("850NEW");
    EXPECT_EQ(byName.Identity(), "850ACME");
    TableMappings byIdentity(config, options);
    byIdentity.LoadByIdentity("850NEW");
    EXPECT_EQ(byIdentity.MapName(), "850NEW (2)");

    // Two maps that shared a name before: both keep it on their saves, the first answers a load by that name,
    // and the name is refused to a third map.
    Execute("UPDATE mapnames SET mapname = 'Shared' WHERE mapid IN (1, 2)");
    TableMappings first(config, options);
    first.LoadByName("Shared");
    EXPECT_EQ(first.Identity(), "850ACME");
    first.IsFieldUsed("S", "more");
    first.Save();
    invoices->Save();
    EXPECT_EQ(invoices->MapName(), "Shared");
    EXPECT_THROW(fresh->Save("Shared"), nxedi::ExceptionEdi);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames WHERE mapname = 'Shared'"), 2);
}

// Programs that rename maps at the same time cannot both give one name: the test and the rename are one
// transaction under the write lock, so of several maps renamed to one name at once exactly one gets it.
TEST_F(MapStore, ConcurrentRenamesToOneNameGiveItOnce) {
    constexpr int Maps = 8;
    std::vector<std::unique_ptr<TableMappings>> stores;
    for (int i = 0; i < Maps; ++i) {
        stores.push_back(std::make_unique<TableMappings>(config, options));
        stores.back()->LoadByIdentity("ID" + std::to_string(i));
        stores.back()->IsFieldUsed("S", "F");
        stores.back()->Save();
    }
    std::atomic<int> renamed = 0, refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < Maps; ++i) {
        threads.emplace_back([&, i] {
            try {
                stores[i]->Save("Wanted");
                ++renamed;
            } catch (const nxedi::ExceptionEdi &) {
                ++refused;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(refused, Maps - 1);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames WHERE mapname = 'Wanted'"), 1);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames"), Maps);
}

// Many runs saving maps into one config.db at once, on their own connections, new and existing identities mixed:
// every save succeeds (lock waits, no "database is locked"), every map exists once under its own number, and
// every map has each of its fields exactly once.
TEST_F(MapStore, ConcurrentSavesNeverInterleave) {
    constexpr int Threads = 8, SavesPerThread = 6, Identities = 8, FieldsPerMap = 40;
    const auto fillAndSave = [&](const std::string &identity, const std::string &name) {
        TableMappings store(config, options);
        store.LoadByIdentity(identity);
        for (int f = 0; f < FieldsPerMap; ++f)
            store.IsFieldUsed("S" + std::to_string(f % 5), "F" + std::to_string(f));
        store.Save(name);
    };
    for (int i = 0; i < Identities / 2; ++i) // half of the identities exist beforehand
        fillAndSave("ID" + std::to_string(i), "existing " + std::to_string(i));

    std::mutex failuresLock;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int s = 0; s < SavesPerThread; ++s) {
                try {
                    // Each identity has a name of its own: a name is never given to two maps.
                    const std::string identity = "ID" + std::to_string((t + s) % Identities);
                    fillAndSave(identity, "saved as " + identity);
                } catch (const nxsl::ExceptionSl &error) {
                    std::lock_guard lock(failuresLock);
                    failures.push_back(error.GetString());
                }
            }
        });
    }
    for (auto &thread : threads)
        thread.join();

    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mapnames"), Identities);
    EXPECT_EQ(ScalarInt(config, "SELECT count(DISTINCT identity) FROM mapnames"), Identities);
    EXPECT_EQ(ScalarInt(config, "SELECT count(DISTINCT mapid) FROM mapnames"), Identities);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mappings"), Identities * FieldsPerMap);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM (SELECT DISTINCT mapid, fieldname FROM mappings)"),
              Identities * FieldsPerMap);
    EXPECT_EQ(ScalarInt(config, "SELECT count(*) FROM mappings WHERE mapid NOT IN (SELECT mapid FROM mapnames)"), 0);
}

} // namespace
