/*
 * Checks a dictionary of EDI names that is read from four database tables and then answers lookups
 * from what it loaded. The fixture writes a small database, a test may change its tables, and a
 * TransDefinitions object then reads them through its own connection. The helper functions turn a
 * lookup into an Answer value that holds both the result and the out-arguments, so one comparison
 * checks everything the call did. Row order matters throughout: when several rows fit a lookup,
 * the one loaded first must answer.
 */
#include "StorageTestSupport.h"

#include "storage/ExceptionSl.h"
#include "storage/TransDefinitions.h"

#include <gtest/gtest.h>

using nxedi::TransDefinitions;

namespace {

// Gives a test its own folder and a newly seeded edid.db. The dictionary object is not part of the
// fixture, so a test can alter the tables first and choose which loaders to run.
class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running. With an empty folder path, edid
        // would be "/edid.db", a file in the root directory.
        ASSERT_FALSE(folder.Path().empty());
        CreateDatabase(edid, nxsl::DictionarySchemaSql());
        nxsl::Connection connection(edid);
        // The rows include deliberate duplicates: element 1 of BEG and code 00 of element 353
        // occur twice, and the first of each must win. The element rows name their columns and
        // leave out stdid, so it stays NULL and they hold for both standards. Tests rely on the
        // totals of 2 segments, 3 elements, 2 sub-elements and 4 definitions.
        connection.Execute(
            "INSERT INTO ediSegments VALUES('Beginning Segment for Purchase Order', 'BEG', 2);"
            "INSERT INTO ediSegments VALUES('Beginning of message', 'BGM', 12);"
            "INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES('353', 'Transaction Set Purpose Code', "
            "'BEG', 1);"
            "INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES('999', 'Shadowed duplicate', 'BEG', 1);"
            "INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES('92', 'Purchase Order Type Code', "
            "'BEG', 2);"
            "INSERT INTO ediSubelements VALUES('C001', '355', 1);"
            "INSERT INTO ediSubelements VALUES('C001', '1018', 2);"
            "INSERT INTO ediDefinitions VALUES('353', 'Original', '00');"
            "INSERT INTO ediDefinitions VALUES('353', 'Shadowed', '00');"
            "INSERT INTO ediDefinitions VALUES('92', 'Stand-alone Order', 'SA');"
            "INSERT INTO ediDefinitions VALUES('92', NULL, 'XX');");
    }

    static void LoadAll(TransDefinitions &dictionary, nxsl::Connection &connection) {
        dictionary.LoadSegments(connection);
        dictionary.LoadElements(connection);
        dictionary.LoadSubElements(connection);
        dictionary.LoadCodeDefinitions(connection);
    }

    // Must stay declared before edid: members are initialised in declaration order, and edid
    // builds its path from this folder.
    ScratchFolder folder;
    const std::string edid = folder / "edid.db";
};

//! One lookup: its answer and its out-arguments after the call (out-arguments start as "-").
struct Answer {
    bool found;
    std::string first;
    std::string second;
    // Compares the flag and both texts, so a lookup that misses but still writes to an
    // out-argument fails its test.
    bool operator==(const Answer &) const = default;
};

// Lets GoogleTest print a readable value when a comparison fails, for example "found 353 |
// Transaction Set Purpose Code".
std::ostream &operator<<(std::ostream &out, const Answer &a) {
    return out << (a.found ? "found " : "missing ") << a.first << " | " << a.second;
}

// FindSegmentName has a single out-argument, so second keeps its "-" and expected answers must
// carry it too.
Answer Segment(const TransDefinitions &d, const char *id, int standard) {
    Answer a{false, "-", "-"};
    a.found = d.FindSegmentName(a.first, id, standard);
    return a;
}
// Standard 2 is X12 and 12 is EDIFACT. The default suits the seeded rows, which answer the same
// under either.
Answer Element(const TransDefinitions &d, const char *segment, int position, int standard = 2) {
    Answer a{false, "-", "-"};
    a.found = d.FindElement(a.first, a.second, segment, position, standard);
    return a;
}
Answer SubElement(const TransDefinitions &d, const char *element, int position) {
    Answer a{false, "-", "-"};
    a.found = d.FindSubElement(a.first, element, position);
    return a;
}
Answer Definition(const TransDefinitions &d, const char *element, const char *code) {
    Answer a{false, "-", "-"};
    a.found = d.FindDefinition(a.first, element, code);
    return a;
}

// Lookups compare exactly, the first row in load order wins, and a miss leaves the out-arguments alone.
TEST_F(Dictionary, LookupsGiveTheFirstExactMatch) {
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    LoadAll(dictionary, connection);

    const Answer missing{false, "-", "-"};
    const struct {
        const char *what;
        Answer actual;
        Answer expected;
    } cases[] = {
        {"segment", Segment(dictionary, "BEG", 2), {true, "Beginning Segment for Purchase Order", "-"}},
        {"X12 segment under EDIFACT", Segment(dictionary, "BEG", 12), missing},
        {"EDIFACT segment", Segment(dictionary, "BGM", 12), {true, "Beginning of message", "-"}},
        {"segment tag case", Segment(dictionary, "beg", 2), missing},
        {"first of two elements", Element(dictionary, "BEG", 1), {true, "353", "Transaction Set Purpose Code"}},
        {"element", Element(dictionary, "BEG", 2), {true, "92", "Purchase Order Type Code"}},
        {"element past the end", Element(dictionary, "BEG", 3), missing},
        {"sub-element", SubElement(dictionary, "C001", 2), {true, "1018", "-"}},
        {"sub-element position 0", SubElement(dictionary, "C001", 0), missing},
        {"first of two definitions", Definition(dictionary, "353", "00"), {true, "Original", "-"}},
        {"code case", Definition(dictionary, "92", "sa"), missing},
        {"code of another element", Definition(dictionary, "353", "SA"), missing},
        {"code with a trailing blank", Definition(dictionary, "92", "SA "), missing},
        {"NULL definition reads as empty", Definition(dictionary, "92", "XX"), {true, "", "-"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(Dictionary, EmptyDictionaryFindsNothing) {
    const TransDefinitions dictionary;
    const Answer missing{false, "-", "-"};
    EXPECT_EQ(Segment(dictionary, "BEG", 2), missing);
    EXPECT_EQ(Element(dictionary, "BEG", 1), missing);
    EXPECT_EQ(SubElement(dictionary, "C001", 1), missing);
    EXPECT_EQ(Definition(dictionary, "353", "00"), missing);
}

// Loading appends: a second load doubles the records and changes no answer.
TEST_F(Dictionary, LoadingTwiceAppendsWithoutChangingAnswers) {
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    LoadAll(dictionary, connection);
    LoadAll(dictionary, connection);
    // Twice the seeded rows: 2 segments, 3 elements, 2 sub-elements and 4 definitions. Duplicate
    // keys are counted as well, since loading keeps them.
    EXPECT_EQ(dictionary.SegmentCount(), 4u);
    EXPECT_EQ(dictionary.ElementCount(), 6u);
    EXPECT_EQ(dictionary.SubElementCount(), 4u);
    EXPECT_EQ(dictionary.CodeDefinitionCount(), 8u);
    EXPECT_EQ(Definition(dictionary, "353", "00"), (Answer{true, "Original", "-"}));
    EXPECT_EQ(Element(dictionary, "BEG", 1), (Answer{true, "353", "Transaction Set Purpose Code"}));
}

// The first row of a key keeps answering however many rows follow it.
TEST_F(Dictionary, FirstRowWinsInALargeDictionary) {
    {
        nxsl::Connection connection(edid);
        // Makes 2000 rows, i = 0 to 1999, over 250 element ids, so each id gets 8 rows with the
        // same code. E7, for example, gets 'row 7', 'row 257', 'row 507' and so on, and must
        // answer 'row 7'. The percent sign is doubled because Execute treats its text as a printf
        // format.
        connection.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                           "INSERT INTO ediDefinitions SELECT 'E' || (i %% 250), 'row ' || i, 'C' FROM n");
    }
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    dictionary.LoadCodeDefinitions(connection);
    for (int element = 0; element < 250; ++element) {
        const std::string id = "E" + std::to_string(element);
        // Stops at the first wrong element instead of reporting up to 250 failures of the same
        // kind.
        ASSERT_EQ(Definition(dictionary, id.c_str(), "C"), (Answer{true, "row " + std::to_string(element), "-"}));
    }
}

// A missing table fails its loader; what the earlier loaders read stays.
TEST_F(Dictionary, MissingTableFailsItsLoaderOnly) {
    {
        nxsl::Connection connection(edid);
        connection.Execute("DROP TABLE ediSubelements");
    }
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    dictionary.LoadSegments(connection);
    dictionary.LoadElements(connection);
    try {
        dictionary.LoadSubElements(connection);
        // FAIL returns from the test and throws nothing, so the handler below cannot mistake it
        // for the expected error.
        FAIL() << "no exception";
    } catch (const nxsl::ExceptionSl &error) {
        // The message quotes the loader's statement in full, so a change to that SELECT has to be
        // repeated here.
        EXPECT_EQ(error.GetString(), "Error: 1,. SQL: SELECT elemId, subelemId, countId FROM ediSubelements");
    }
    EXPECT_EQ(dictionary.SegmentCount(), 2u);
    EXPECT_EQ(Element(dictionary, "BEG", 2), (Answer{true, "92", "Purchase Order Type Code"}));
}

// Tags such as DTM exist in both standards with different elements: a row names its standard in stdid, or holds
// NULL for both, and a lookup takes the first row of its own standard or of both, in load order.
TEST_F(Dictionary, ElementRowsBelongToTheirStandard) {
    {
        nxsl::Connection connection(edid);
        // Each position of DTM sets up one case. Position 1 has a row per standard and position 2
        // an X12 row only. At position 3 the shared row comes first and hides both later ones. At
        // position 4 the X12 row comes first, so X12 gets 'Time Code' while EDIFACT skips it and
        // reaches the shared row. Reordering the rows changes the expected answers.
        connection.Execute("INSERT INTO ediElements VALUES ('X12:374', 'Date/Time Qualifier', 'DTM', 1, 2),"
                           " ('UN:C507', 'DATE/TIME/PERIOD', 'DTM', 1, 12), ('X12:373', 'Date', 'DTM', 2, 2),"
                           " ('any', 'Shared', 'DTM', 3, NULL), ('X12:337', 'Time', 'DTM', 3, 2),"
                           " ('UN:late', 'Behind a shared row', 'DTM', 3, 12), ('X12:623', 'Time Code', 'DTM', 4, 2),"
                           " ('late', 'Shared behind a row of X12', 'DTM', 4, NULL)");
    }
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    dictionary.LoadElements(connection);
    const Answer missing{false, "-", "-"};
    const struct {
        const char *what;
        Answer actual;
        Answer expected;
    } cases[] = {
        {"X12 row", Element(dictionary, "DTM", 1, 2), {true, "X12:374", "Date/Time Qualifier"}},
        {"EDIFACT row after an X12 one", Element(dictionary, "DTM", 1, 12), {true, "UN:C507", "DATE/TIME/PERIOD"}},
        {"position only the other standard has", Element(dictionary, "DTM", 2, 12), missing},
        {"shared row first, X12", Element(dictionary, "DTM", 3, 2), {true, "any", "Shared"}},
        {"shared row first, EDIFACT", Element(dictionary, "DTM", 3, 12), {true, "any", "Shared"}},
        {"own row before a shared one", Element(dictionary, "DTM", 4, 2), {true, "X12:623", "Time Code"}},
        {"shared row behind the other standard's",
         Element(dictionary, "DTM", 4, 12),
         {true, "late", "Shared behind a row of X12"}},
        {"rows without stdid hold for both",
         Element(dictionary, "BEG", 1, 12),
         {true, "353", "Transaction Set Purpose Code"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A dictionary made before ediElements had its stdid column still loads; every row holds for both standards.
TEST_F(Dictionary, ElementsWithoutAStandardColumnHoldForBoth) {
    {
        nxsl::Connection connection(edid);
        // Dropping the table also removes the seeded elements, leaving the DTM row as the only
        // one. The new table has no stdid, so the loader has to manage without that column.
        connection.Execute("DROP TABLE ediElements;"
                           "CREATE TABLE ediElements (elemId TEXT, elemName TEXT, segmId TEXT, countId INTEGER);"
                           "INSERT INTO ediElements VALUES ('374', 'Date/Time Qualifier', 'DTM', 1)");
    }
    TransDefinitions dictionary;
    nxsl::Connection connection(edid);
    dictionary.LoadElements(connection);
    EXPECT_EQ(Element(dictionary, "DTM", 1, 2), (Answer{true, "374", "Date/Time Qualifier"}));
    EXPECT_EQ(Element(dictionary, "DTM", 1, 12), (Answer{true, "374", "Date/Time Qualifier"}));
}

} // namespace
