/*
 * Looks up chosen facts in a converted dictionary database and compares them with literal expected
 * text. The suite fills one store from the file, small helpers turn each lookup into a single
 * string, and tables of cases report every mismatch by name. The last test bypasses the store and
 * counts rows with SQL, so it also reaches rows that no lookup asks for. Standard 2 goes with
 * element ids that start with X12: and standard 12 with ids that start with UN:.
 */
#include "storage/Connection.h"
#include "storage/Query.h"
#include "storage/TransDefinitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using nxedi::TransDefinitions;

namespace {

//! The dictionary that the build converts from data/ (target edid_dictionary), loaded once for all tests.
class BuiltDictionary : public ::testing::Test {
protected:
    // The file check comes before the connection because SQLite creates a missing file in an
    // existing folder; the failure would then show up as a missing table instead of naming the
    // path. The connection ends with this function, so later lookups are answered from what the
    // four loads put into the store.
    static void SetUpTestSuite() {
        ASSERT_TRUE(std::filesystem::is_regular_file(Path())) << Path();
        dictionary = new TransDefinitions;
        nxsl::Connection connection(Path());
        dictionary->LoadSegments(connection);
        dictionary->LoadElements(connection);
        dictionary->LoadSubElements(connection);
        dictionary->LoadCodeDefinitions(connection);
    }
    // Deleting a null pointer does nothing, so this also holds when set-up stopped at the file
    // check.
    static void TearDownTestSuite() {
        delete dictionary;
        dictionary = nullptr;
    }
    // The macro comes from the build and must expand to something a std::string can be made from;
    // without it this does not compile.
    static std::string Path() { return std::string(PARVOLIN_BUILT_DICTIONARY); }

    //! "id|name" of the element at a segment position, or "missing".
    static std::string Element(const char *tag, int position, int standard) {
        // The condition runs before the chosen branch, so id and name are filled by the time they
        // are joined: N1, position 1, standard 2 gives "X12:98|Entity Identifier Code".
        std::string id, name;
        return dictionary->FindElement(id, name, tag, position, standard) ? id + "|" + name : "missing";
    }
    static std::string Segment(const char *tag, int standard) {
        std::string name;
        return dictionary->FindSegmentName(name, tag, standard) ? name : "missing";
    }
    // No standard is passed, since the prefix of the composite id already tells UN:C002 from
    // X12:C040.
    static std::string Component(const char *composite, int position) {
        std::string id;
        return dictionary->FindSubElement(id, composite, position) ? id : "missing";
    }
    // The id may also be that of a composite, as in UN:C507 with code 137.
    static std::string Meaning(const char *element, const char *code) {
        std::string meaning;
        return dictionary->FindDefinition(meaning, element, code) ? meaning : "missing";
    }

    // Static because GoogleTest makes a new fixture object for each test, while the loaded store
    // has to outlast them; the suite's set-up and tear-down own it.
    static TransDefinitions *dictionary;
};

TransDefinitions *BuiltDictionary::dictionary = nullptr;

// X12 facts keep their first source: stupidedi 004010 with the corrections other sources confirm, then OBOE's
// rules and envelope code lists, then pyx12's maps, then 005010 for what 004010 lacks.
TEST_F(BuiltDictionary, HoldsTheX12Sources) {
    // The lookups run while this array is initialised, inside the test body, when the store is
    // already loaded; at namespace scope they would go through a null pointer. The last row
    // compares two lookups, because component 1 of X12:C040 is X12:128 and its codes must answer
    // under both ids.
    const struct {
        const char *what;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"N1 position 1", Element("N1", 1, 2), "X12:98|Entity Identifier Code"},
        {"entity code", Meaning("X12:98", "ST"), "Ship To"},
        {"segment name", Segment("BEG", 2), "Beginning Segment for Purchase Order"},
        {"composite component", Component("X12:C040", 1), "X12:128"},
        {"renumbered SAC02", Element("SAC", 2, 2), "X12:1300|Service, Promotion, Allowance, or Charge Code"},
        {"codes moved with SAC02", Meaning("X12:1300", "A310"), "Air Express Charge"},
        {"BIG01 is a date", Element("BIG", 1, 2), "X12:373|Date"},
        {"PO102", Element("PO1", 2, 2), "X12:330|Quantity Ordered"},
        {"misspelt name mended", Element("HL", 1, 2), "X12:628|Hierarchical ID Number"},
        {"OBOE segment", Segment("FOB", 2), "F.O.B. Related Instructions"},
        {"OBOE envelope code list, blanks trimmed", Meaning("X12:I01", "01"), "UCS Communications ID"},
        {"OBOE 850 code", Meaning("X12:563", "SP"), "Ship Partial, Balance Cancel"},
        {"pyx12 position", Element("AAA", 1, 2), "X12:1073|Yes/No Condition or Response Code"},
        {"005010 segment 004010 lacks", Segment("AAA", 2), "Request Validation"},
        {"first component's codes under the composite", Meaning("X12:C040", "DP"), Meaning("X12:128", "DP")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The UN/EDIFACT directory as published: segment and composite names in its upper case, element names in mixed
// case, entries marked for deletion, names and code meanings continued on a second line, accented letters.
TEST_F(BuiltDictionary, HoldsTheEdifactDirectory) {
    // A segment position holds either a simple element or a composite, and the composite's own id
    // leads on to its components: UNH position 2 gives UN:S009, whose component 1 is UN:0065.
    const struct {
        const char *what;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"NAD position 1", Element("NAD", 1, 12), "UN:3035|Party function code qualifier"},
        {"party code", Meaning("UN:3035", "BY"), "Buyer"},
        {"segment name", Segment("NAD", 12), "NAME AND ADDRESS"},
        {"composite position", Element("NAD", 2, 12), "UN:C082|PARTY IDENTIFICATION DETAILS"},
        {"C002 component 1", Component("UN:C002", 1), "UN:1001"},
        {"first component's codes under the composite", Meaning("UN:C002", "220"), "Order"},
        {"DTM qualifier under C507", Meaning("UN:C507", "137"), "Document/message date/time"},
        {"segment marked for deletion", Segment("PAT", 12), "PAYMENT TERMS BASIS"},
        {"position line continued", Element("CDI", 1, 12), "UN:7001|Physical or logical state type code qualifier"},
        {"code meaning continued", Meaning("UN:1001", "48"),
         "Written instructions in conformance with ADR article number 10385"},
        {"accented letters", Meaning("UN:3055", "275"), "ES, Banco de Espa\u00f1a"},
        {"service segment", Segment("UNH", 12), "Message Header"},
        {"service composite", Element("UNH", 2, 12), "UN:S009|MESSAGE IDENTIFIER"},
        {"service component", Component("UN:S009", 1), "UN:0065"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Tags in both standards are named from the standard that asks.
TEST_F(BuiltDictionary, SharedTagsAnswerPerStandard) {
    EXPECT_EQ(Element("DTM", 1, 2), "X12:374|Date/Time Qualifier");
    EXPECT_EQ(Element("DTM", 1, 12), "UN:C507|DATE/TIME/PERIOD");
    // Position 2 under standard 12 has to come back missing instead of borrowing an entry of the
    // X12 segment with the same tag.
    EXPECT_EQ(Element("DTM", 2, 12), "missing");
    EXPECT_EQ(Segment("DTM", 2), "Date/Time Reference");
    EXPECT_EQ(Segment("DTM", 12), "DATE/TIME/PERIOD");
}

// Every id carries its standard's prefix, no row holds the unknown-element id "--", and every element row names
// its standard; the counts show that no part of a source was skipped.
TEST_F(BuiltDictionary, IdsAreNamespacedAndNothingIsMissing) {
    nxsl::Connection connection(Path());
    nxsl::Query query(connection);
    // The SQL is passed as an argument of "%s" because Prepare formats its first parameter, and
    // the % in LIKE 'X12:%' would be taken for a directive. Finalize ends the statement before the
    // shared query is prepared again.
    const auto count = [&](const char *sql) {
        query.Prepare("%s", sql);
        EXPECT_TRUE(query.Step()) << sql;
        const int n = query.GetInt(0);
        query.Finalize();
        return n;
    };
    // Each comparison yields 0 or 1, so <> acts as an exclusive or: stdid 12 with X12:98 gives 0
    // <> 1 and is counted, stdid 2 with X12:98 gives 1 <> 1 and is not. A NULL stdid needs its own
    // test, since comparing it gives NULL, which WHERE drops.
    EXPECT_EQ(count("SELECT count(*) FROM ediElements WHERE NOT (elemId LIKE 'X12:%' OR elemId LIKE 'UN:%')"
                    " OR stdid IS NULL OR (stdid = 2) <> (elemId LIKE 'X12:%')"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM ediSubelements WHERE NOT (elemId LIKE 'X12:%' OR elemId LIKE 'UN:%')"
                    " OR NOT (subelemId LIKE 'X12:%' OR subelemId LIKE 'UN:%')"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM ediDefinitions WHERE NOT (elemId LIKE 'X12:%' OR elemId LIKE 'UN:%')"
                    " OR code = '' OR definition = ''"),
              0);
    // These totals are exact, so a change in the source data that adds or removes rows has to be
    // matched here.
    EXPECT_EQ(count("SELECT count(*) FROM ediSegments WHERE stdid = 12"), 158 + 7); // directory + service
    EXPECT_EQ(count("SELECT count(*) FROM ediElements WHERE stdid = 12"), 586 + 30);
    EXPECT_EQ(count("SELECT count(*) FROM ediSubelements WHERE elemId LIKE 'UN:%'"), 768 + 26);
    // GLOB offers character classes, which LIKE does not: the pattern takes UN:3035 but leaves out
    // composites such as UN:C507, so codes listed under those do not count. This line notices a
    // lost code list, the next one lost codes within a list.
    EXPECT_EQ(count("SELECT count(DISTINCT elemId) FROM ediDefinitions WHERE elemId GLOB 'UN:[0-9]*'"), 268);
    EXPECT_EQ(count("SELECT count(*) FROM ediDefinitions WHERE elemId GLOB 'UN:[0-9]*'"), 10228);
}

} // namespace
