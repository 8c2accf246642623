// The structure check of X12 transaction sets against the structures converted from the pyx12 maps into the
// build's dictionary.
#include "engine/structure/X12StructureCheck.h"

#include "engine/syntax/EdiTestSupport.h"
#include "engine/syntax/ValidationTestSupport.h"

#include "storage/Connection.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using nxedi::ValidationSeverity;
using nxst::Finding;
using nxst::FindingLevel;

// The dictionary is loaded on the first call and kept in a function-local static, so the tests of
// one run share a single load. The static owns the library until the program ends, which keeps the
// returned reference valid.
const nxst::StructureLibrary &Library() {
    static const auto library = nxst::StructureLibrary::Load(PARVOLIN_BUILT_DICTIONARY);
    return *library;
}

// Parses the text and returns the findings in the order the check reports them. The tests compare
// whole lists, so the order of reporting is part of what they pin down.
std::vector<Finding> Check(const std::string &text) {
    const auto document = parvolin::test::ParseText(text);
    std::vector<Finding> findings;
    // The callback appends to the local vector through a reference, so it must have run before
    // Check returns.
    nxst::X12StructureCheck(Library(), [&](const Finding &finding) { findings.push_back(finding); }).Check(*document);
    return findings;
}

//! A finding as a case expects it: severity, level, code, position, loop, element, component, reference, text.
struct Expected {
    ValidationSeverity severity;
    FindingLevel level;
    int code;
    // Segments are counted from 1 at ST. For something missing, this is the segment found in its
    // place: with AK1 taken out of the 997, AK2 stands at 2 and the finding says 2.
    int position;
    // The loop open at that point, empty for a segment outside any loop, such as AK1 or BHT.
    std::string loop;
    // Both count from 1, and 0 means the finding is not about one: element 0 for a whole segment,
    // component 0 for a whole element.
    int element, component;
    std::string reference, text;
};

// Both Describe overloads build their text here, so expected and actual findings can differ only
// in their values, never in layout. The severity goes in as its number. A missing AK1 ends in "3
// @2 [] e0 c0 : Mandatory segment AK1 is missing.", with nothing before the colon because the
// reference is empty.
std::string Line(ValidationSeverity severity, FindingLevel level, int code, int position, const std::string &loop,
                 int element, int component, const std::string &reference, const std::string &text) {
    return std::to_string(static_cast<int>(severity)) + " " + nxst::LevelName(level) + " " + std::to_string(code) +
           " @" + std::to_string(position) + " [" + loop + "] e" + std::to_string(element) + " c" +
           std::to_string(component) + " " + reference + ": " + text + "\n";
}

// Gives one line per finding and an empty string for none, which is how the tests state that a set
// is clean. The tag, control numbers, line, offset and segment text are left out;
// AFindingCarriesItsLocation compares those.
std::string Describe(const std::vector<Finding> &findings) {
    std::string text;
    for (const Finding &f : findings)
        text += Line(f.severity, f.level, f.code, f.position, f.loop, f.element, f.component, f.reference, f.text);
    return text;
}

// Same text for the expected side. Comparing the two strings also catches a missing, extra or
// reordered finding, and a failure prints both lists in readable form.
std::string Describe(const std::vector<Expected> &findings) {
    std::string text;
    for (const Expected &e : findings)
        text += Line(e.severity, e.level, e.code, e.position, e.loop, e.element, e.component, e.reference, e.text);
    return text;
}

//! An interchange of one group (functional identifier `group`, GS08 `version`) holding the set `body`.
std::string Interchange(const std::string &group, const std::string &version, const std::string &body,
                        const std::string &isaVersion = "00401", char repetition = 'U') {
    return "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240315*0930*" +
           std::string(1, repetition) + "*" + isaVersion + "*000000001*0*P*>~\nGS*" + group +
           "*SENDER*RECEIVER*20240315*0930*1*X*" + version + "~\n" + body + "GE*1*1~\nIEA*1*000000001~\n";
}

//! A clean 997 (base standard 004010): AK1 at position 2, AK2 3, AK5 4, AK9 5, SE 6.
const std::string k997 = "ST*997*0001~\nAK1*HC*117~\nAK2*837*0001~\nAK5*A~\nAK9*A*1*1*1~\nSE*6*0001~\n";
//! A clean 270 of the 004010X092A1 guide: the payer (2000A), the provider (2000B) and the subscriber (2000C)
//! levels, each with its name (2100A, 2100B, 2100C), the subscriber's eligibility inquiry (2110C).
const std::string k270 = "ST*270*0001~\nBHT*0022*13*10001234*20240315*1319~\nHL*1**20*1~\n"
                         "NM1*PR*2*PAYER*****PI*12345~\nHL*2*1*21*1~\nNM1*1P*2*PROVIDER*****XX*1234567893~\n"
                         "HL*3*2*22*0~\nNM1*IL*1*DOE*JOHN****MI*123456789~\nEQ*30~\nSE*10*0001~\n";

// Replaces the first occurrence only, so the pattern must be specific enough: "*20240315*1319~"
// hits BHT, whereas the date alone would hit GS first.
std::string Replace(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    // A pattern that is not found fails the test here, since otherwise a case would run on the
    // unchanged set. EXPECT lets the function go on, so the guard below keeps npos away from
    // std::string::replace, which would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Short names for the tables below; L is the element level, as E is taken by the severity.
constexpr auto E = ValidationSeverity::Error;
constexpr auto S = FindingLevel::Segment;
constexpr auto L = FindingLevel::Element;

// One changed interchange with its complete list of findings; an empty list means that none may
// come.
struct Case {
    const char *name;
    std::string interchange;
    std::vector<Expected> findings;
};

TEST(X12StructureCheck, TheExampleAndCleanSetsGiveNoError) {
    // An empty text would make the comparison below fail for an unrelated reason, so the fixture
    // is asserted to be there first.
    const std::string example = parvolin::test::ReadFixture("../../examples/x12-850-purchase-order.edi");
    ASSERT_FALSE(example.empty());
    // No 850 is converted: the example gets the Info finding and nothing else.
    EXPECT_EQ(Describe(Check(example)), Line(ValidationSeverity::Info, FindingLevel::Message, 0, 1, "", 0, 0, "",
                                             "No structure for 850 004010; its segments were not checked."));
    // An empty string rules out Info findings as well as errors.
    EXPECT_EQ(Describe(Check(Interchange("FA", "004010", k997))), "");
    EXPECT_EQ(Describe(Check(Interchange("HS", "004010X092A1", k270))), "");
}

// Each case departs from a clean set in one place, so its findings can be put down to that change.
// A code has a meaning only together with its level: 3 is a missing mandatory segment at segment
// level, but too many elements at element level. SE01 is left as it was when segments are added or
// removed, and no finding is expected for it.
TEST(X12StructureCheck, EachCheckGivesItsFinding) {
    const std::string clean997 = Interchange("FA", "004010", k997);
    const std::string clean270 = Interchange("HS", "004010X092A1", k270);
    // An extra NM1 after 2100A counts against the parent, so it is reported in 2000A at position
    // 5. NM1*IL under the provider level stays in 2100B as a wrong code rather than opening 2100C.
    // HL*1*1 gives two findings: the element is not used in the guide, and its "1" is the
    // segment's own HL01, which is not an earlier one. AK4 is known to the 997 but misplaced,
    // hence code 2, where the unknown ZZZ gets 1.
    const std::vector<Case> cases = {
        {"no structure for the set",
         Interchange("PO", "004010", "ST*850*0001~\nBEG*00*SA*1**20240315~\nSE*3*0001~\n"),
         {{ValidationSeverity::Info, FindingLevel::Message, 0, 1, "", 0, 0, "",
           "No structure for 850 004010; its segments were not checked."}}},
        {"a guide without the set falls back to its base standard", Interchange("FA", "004010X098A1", k997), {}},
        {"unknown tag",
         Replace(clean997, "AK2*", "ZZZ*1~\nAK2*"),
         {{E, S, 1, 3, "", 0, 0, "", "Segment ZZZ is not defined in 997 004010."}}},
        {"not allowed where it stands",
         Replace(clean997, "AK2*", "AK4*1**1~\nAK2*"),
         {{E, S, 2, 3, "", 0, 0, "", "Segment AK4 is not allowed here in 997 004010."}}},
        {"out of sequence",
         Replace(clean997, "AK9*", "AK1*HC*118~\nAK9*"),
         {{E, S, 7, 5, "AK2", 0, 0, "", "Segment AK1 is out of sequence in 997 004010."}}},
        {"mandatory segment missing",
         Replace(clean997, "AK1*HC*117~\n", ""),
         {{E, S, 3, 2, "", 0, 0, "", "Mandatory segment AK1 is missing."}}},
        {"segment repeated beyond its maximum",
         Replace(clean997, "AK2*", "AK1*HC*118~\nAK2*"),
         {{E, S, 5, 3, "", 0, 0, "", "Segment AK1 is repeated 2 times; at most 1 are allowed."}}},
        {"mandatory loop missing",
         Replace(clean270, "HL*3*2*22*0~\nNM1*IL*1*DOE*JOHN****MI*123456789~\nEQ*30~\n", ""),
         {{E, S, 3, 7, "2000B", 0, 0, "", "Mandatory loop 2000C (HL) is missing."}}},
        {"loop repeated beyond its maximum",
         Replace(clean270, "HL*2*", "NM1*PR*2*PAYER*****PI*12345~\nHL*2*"),
         {{E, S, 4, 5, "2000A", 0, 0, "", "Loop 2100A (NM1) is repeated 2 times; at most 1 are allowed."}}},
        {"the qualifier chooses the loop",
         Replace(clean270, "NM1*1P*", "NM1*IL*"),
         {{E, L, 7, 6, "2100B", 1, 0, "98",
           "NM101 Entity Identifier Code (element 98, type ID): \"IL\" is not a code of its list."}}},
        {"HL02 names no earlier HL01",
         Replace(clean270, "HL*3*2*", "HL*3*7*"),
         {{E, L, 7, 7, "2000C", 2, 0, "734",
           "HL02 Hierarchical Parent ID Number (element 734): \"7\" names no earlier HL01 of this transaction set."}}},
        {"element not used in the guide",
         Replace(clean270, "HL*1**", "HL*1*1*"),
         {{E, L, 10, 3, "2000A", 2, 0, "734",
           "HL02 Hierarchical Parent ID Number (element 734, type AN): \"1\" is not used in this guide."},
          {E, L, 7, 3, "2000A", 2, 0, "734",
           "HL02 Hierarchical Parent ID Number (element 734): \"1\" names no earlier HL01 of this transaction set."}}},
        {"too many elements",
         Replace(clean997, "AK1*HC*117~", "AK1*HC*117*X~"),
         {{E, L, 3, 2, "", 3, 0, "", "Segment AK1 has 3 elements; at most 2 are allowed."}}},
        {"mandatory element missing",
         Replace(clean997, "AK1*HC*117~", "AK1**117~"),
         {{E, L, 1, 2, "", 1, 0, "479", "AK101 Functional Identifier Code (element 479) is mandatory and missing."}}},
        {"not a number",
         Replace(clean997, "AK1*HC*117~", "AK1*HC*abc~"),
         {{E, L, 6, 2, "", 2, 0, "28", "AK102 Group Control Number (element 28, type N0): \"abc\" is not a number."}}},
        {"too long",
         Replace(clean997, "AK1*HC*117~", "AK1*HC*1234567890~"),
         {{E, L, 5, 2, "", 2, 0, "28",
           "AK102 Group Control Number (element 28, type N0): \"1234567890\" is 10 characters long; at most 9 are "
           "allowed."}}},
        {"too short",
         Replace(clean997, "AK2*837*0001~", "AK2*837*001~"),
         {{E, L, 4, 3, "AK2", 2, 0, "329",
           "AK202 Transaction Set Control Number (element 329, type AN): \"001\" is 3 characters long; at least 4 "
           "are required."}}},
        {"not a code of its list",
         Replace(clean997, "AK5*A~", "AK5*Z~"),
         {{E, L, 7, 4, "AK2", 1, 0, "717",
           "AK501 Transaction Set Acknowledgment Code (element 717, type ID): \"Z\" is not a code of its list."}}},
        {"components in a simple element",
         Replace(clean997, "AK5*A~", "AK5*A>B~"),
         {{E, L, 13, 4, "AK2", 1, 2, "717", "AK501 (element 717) has 2 components; it is a simple element."}}},
        {"not a date",
         Replace(clean270, "*20240315*1319~", "*20240230*1319~"),
         {{E, L, 8, 2, "", 4, 0, "373",
           "BHT04 Transaction Set Creation Date (element 373, type DT): \"20240230\" is not a date."}}},
        {"not a time",
         Replace(clean270, "*20240315*1319~", "*20240315*2460~"),
         {{E, L, 9, 2, "", 5, 0, "337",
           "BHT05 Transaction Set Creation Time (element 337, type TM): \"2460\" is not a time."}}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the name tells
    // which one failed.
    for (const Case &c : cases)
        EXPECT_EQ(Describe(Check(c.interchange)), Describe(c.findings)) << c.name;
}

// Type R: a sign and one decimal point may stand in a number and do not count towards its length. The 830's
// detail is a loop that starts with a loop.
TEST(X12StructureCheck, RealNumbers) {
    // QUANTITY is a placeholder for FST01. FST is the sixth segment, which gives the position in
    // the findings below.
    const std::string set = "ST*830*0001~\nBFR*05**R1*DL*A*20240301*20240331*20240315~\nN1*SU*SUPPLIER~\n"
                            "LIN**BP*PART1~\nUIT*EA~\nFST*QUANTITY*C*D*20240320~\nSHP*01*100*011~\nSE*8*0001~\n";
    // The replacement may hold more than a number: text with separators and terminators in it adds
    // whole segments, which the second LIN loop below relies on.
    const auto check = [&](const std::string &quantity) {
        return Describe(Check(Interchange("PS", "004010", Replace(set, "QUANTITY", quantity))));
    };
    EXPECT_EQ(check("-12.5"), "");
    // A loop that starts with a loop (830's DETAIL with LIN_LOOP) repeats that one from within.
    EXPECT_EQ(check("1*C*D*20240320~\nSHP*01*100*011~\nLIN**BP*PART2~\nUIT*EA~\nFST*2"), "");
    // 17 characters, but 15 digits once the sign and the point are left out: exactly the maximum.
    EXPECT_EQ(check("-123456789012.345"), "");
    const std::string lead = "FST01 Quantity (element 380, type R): ";
    EXPECT_EQ(check("abc"), Line(E, L, 6, 6, "LIN_LOOP", 1, 0, "380", lead + "\"abc\" is not a number."));
    EXPECT_EQ(check("1.2.3"), Line(E, L, 6, 6, "LIN_LOOP", 1, 0, "380", lead + "\"1.2.3\" is not a number."));
    // 13 digits before the point and 3 after make 16, one too many; the message gives this count,
    // not the 17 characters of the value.
    EXPECT_EQ(check("1234567890123.456"),
              Line(E, L, 5, 6, "LIN_LOOP", 1, 0, "380",
                   lead + "\"1234567890123.456\" is 16 characters long; at most 15 are allowed."));
}

// From version 00402 on ISA11 separates repetitions, and the first repetition is checked; before it, ISA11 is a
// standards identifier and the value is checked whole.
TEST(X12StructureCheck, RepetitionsFromVersion00402On) {
    const std::string set = "ST*997*0001~\nAK1*HC*117~\nAK2*837*0001~\nAK5*A^Z~\nAK9*A*1*1*1~\nSE*6*0001~\n";
    // With ^ as the separator the value splits into A and Z. A is a code of the list, and Z, which
    // is not, goes unreported as the second repetition.
    EXPECT_EQ(Describe(Check(Interchange("FA", "004010", set, "00501", '^'))), "");
    // Here ISA11 is the default U, so ^ is ordinary data. The three characters break both the
    // maximum length and the code list, and both findings are expected.
    EXPECT_EQ(Describe(Check(Interchange("FA", "004010", set))),
              Line(E, L, 5, 4, "AK2", 1, 0, "717",
                   "AK501 Transaction Set Acknowledgment Code (element 717, type ID): \"A^Z\" is 3 characters long; "
                   "at most 1 are allowed.") +
                  Line(E, L, 7, 4, "AK2", 1, 0, "717",
                       "AK501 Transaction Set Acknowledgment Code (element 717, type ID): \"A^Z\" is not a code of its "
                       "list."));
}

// X094A1 has a 278 map per purpose: the set's BHT02 chooses it (13 request, 11 response), and neither purpose
// is a wrong code of the other's map.
TEST(X12StructureCheck, BhtChoosesTheMapOfItsPurpose) {
    // ZZZ is there to draw a finding whose text names the chosen map, such as 278/13.
    for (const std::string purpose : {"13", "11"}) {
        const std::vector<Finding> findings = Check(Interchange(
            "HI", "004010X094A1", "ST*278*0001~\nBHT*0078*" + purpose + "*1*20240315*1200~\nZZZ*1~\nSE*4*0001~\n"));
        // Stops before front() is called on an empty vector.
        ASSERT_FALSE(findings.empty()) << purpose;
        EXPECT_EQ(findings.front().text, "Segment ZZZ is not defined in 278/" + purpose + " 004010X094A1.")
            << Describe(findings);
        // Further findings on this short set are accepted, as long as none is about BHT: one there
        // would mean that the purpose was held against the wrong map.
        for (const Finding &f : findings)
            EXPECT_NE(f.tag, "BHT") << Describe(findings);
    }
}

// A dictionary of the version before the X12 structures: its structure tables lack the X12 columns, and its
// EDIFACT structures still load.
TEST(X12StructureCheck, StructureTablesWithoutTheX12ColumnsStillLoad) {
    const std::string path = ::testing::TempDir() + "/edifact-structures.db";
    // A run that stopped at an ASSERT below never reaches the removal at the end, and CREATE TABLE
    // would fail on the tables it left behind.
    std::remove(path.c_str());
    {
        // The block destroys the connection before the library loads the same file.
        nxsl::Connection connection(path);
        // The SQL is passed as an argument to "%s", so nothing in it is read as a format.
        connection.Execute("%s", "CREATE TABLE structMessages (stdid INTEGER, directory TEXT, messageType TEXT, "
                                 "countId INTEGER, depth INTEGER, segmId TEXT, groupNumber INTEGER, status TEXT, "
                                 "maxUse INTEGER, position TEXT);"
                                 "CREATE TABLE structSegments (stdid INTEGER, directory TEXT, segmId TEXT, countId "
                                 "INTEGER, elemId TEXT, status TEXT, repeats INTEGER, type TEXT, minLength INTEGER, "
                                 "maxLength INTEGER);"
                                 "CREATE TABLE structComponents (stdid INTEGER, directory TEXT, elemId TEXT, countId "
                                 "INTEGER, subelemId TEXT, status TEXT, type TEXT, minLength INTEGER, maxLength "
                                 "INTEGER);"
                                 "CREATE TABLE structCodes (stdid INTEGER, directory TEXT, elemId TEXT, code TEXT);"
                                 "INSERT INTO structMessages VALUES (12, 'D.96A', 'ORDERS', 1, 0, 'UNH', NULL, 'M', "
                                 "1, '0010');"
                                 "INSERT INTO structSegments VALUES (12, 'D.96A', 'BGM', 1, '1004', 'C', 1, 'an', 1, "
                                 "35);"
                                 "INSERT INTO structCodes VALUES (12, 'D.96A', '1225', '9');");
    }
    const auto library = nxst::StructureLibrary::Load(path);
    // The pointers are asserted before the next check goes through the second one; 35 is the
    // maximum length inserted for BGM above.
    ASSERT_NE(library->Find("D.96A", "ORDERS"), nullptr);
    ASSERT_NE(library->Segment("D.96A", "BGM"), nullptr);
    EXPECT_EQ(library->Segment("D.96A", "BGM")->elements.front().maxLength, 35);
    std::remove(path.c_str());
}

// Compares the fields that Describe leaves out. The control numbers come from the envelope and set
// header: ISA13, GS06 and ST02.
TEST(X12StructureCheck, AFindingCarriesItsLocation) {
    const std::string text = Interchange("FA", "004010", Replace(k997, "AK1*HC*117~", "AK1*HC*abc~"));
    const std::vector<Finding> findings = Check(text);
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    const Finding &f = findings.front();
    EXPECT_EQ(f.interchange, "000000001");
    EXPECT_EQ(f.group, "1");
    EXPECT_EQ(f.message, "0001");
    EXPECT_EQ(f.tag, "AK1");
    // A value that is not repeated counts as repetition 1, not 0.
    EXPECT_EQ(f.repetition, 1);
    EXPECT_EQ(f.line, 4);
    // The offset counts from the start of the whole interchange and points at the first character
    // of the tag.
    EXPECT_EQ(f.offset, text.find("AK1*HC*abc"));
    // The segment text stops before the terminator.
    EXPECT_EQ(f.segmentText, "AK1*HC*abc");
}

} // namespace
