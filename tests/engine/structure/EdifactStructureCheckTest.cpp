// The structure check of EDIFACT messages against the structures converted into the build's dictionary.
#include "engine/structure/EdifactStructureCheck.h"

#include "engine/structure/EdifactPartsCheck.h"

#include "engine/syntax/EdiTestSupport.h"
#include "engine/syntax/ValidationTestSupport.h"

#include "storage/Connection.h"
#include "storage/Query.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <tuple>
#include <vector>

namespace {

using nxedi::ValidationSeverity;
using nxst::Finding;
using nxst::FindingLevel;

// The library is loaded on the first call and held by a function-local static, so the tests share
// one load and the returned reference stays valid until the program ends.
const nxst::StructureLibrary &Library() {
    static const auto library = nxst::StructureLibrary::Load(PARVOLIN_BUILT_DICTIONARY);
    return *library;
}

// Parses `text`, runs the one-pass check over it and gathers what the callback receives, so the
// result keeps the order in which the check reports. The document stays alive until the check has
// returned.
std::vector<Finding> Check(const std::string &text) {
    const auto document = parvolin::test::ParseText(text);
    std::vector<Finding> findings;
    nxst::EdifactStructureCheck(Library(), [&](const Finding &finding) {
        findings.push_back(finding);
    }).Check(*document);
    return findings;
}

// Writes one line per finding, so two lists can be compared as one string and a mismatch shows
// both in full. No findings give "", which is what a clean interchange is compared with.
// Interchange, group, message, repetition, line, offset and segment text are left out;
// AFindingCarriesItsLocation checks those.
std::string Describe(const std::vector<Finding> &findings) {
    std::string text;
    for (const Finding &f : findings) {
        text += std::to_string(static_cast<int>(f.severity)) + " " + nxst::LevelName(f.level) + " " +
                std::to_string(f.code) + " @" + std::to_string(f.position) + " " + f.tag + " " + f.loop + " e" +
                std::to_string(f.element) + " c" + std::to_string(f.component) + " " + f.reference + ": " + f.text +
                "\n";
    }
    return text;
}

TEST(EdifactStructureCheck, TheExamplesAreClean) {
    const std::string example = parvolin::test::ReadFixture("../../examples/edifact-orders.edi");
    // An empty text could yield no findings and let the next expectation pass without a segment
    // having been checked.
    ASSERT_FALSE(example.empty());
    EXPECT_EQ(Describe(Check(example)), "");
}

//! An interchange of one message: the service string advice `una`, UNB, UNH with `identifier`, the segments
//! of `body` (each ended by its terminator), UNT and UNZ.
std::string Interchange(const std::string &identifier, const std::string &body, const std::string &una = "UNA:+.? '") {
    return una + "\nUNB+UNOC:3+SENDER+RECEIVER+240315:0930+REF1'\nUNH+1+" + identifier + "'\n" + body +
           "UNT+99+1'\nUNZ+1+REF1'\n";
}

// The second element of UNH: message type, version, release and agency. Cases vary the last two,
// or append further elements: kOrders + "++1:9" leaves UNH03 empty and makes UNH04 the composite
// 1:9, whose second component is 9.
const std::string kOrders = "ORDERS:D:96A:UN";
//! A clean ORDERS body: BGM at position 2, DTM 3, NAD (SG2) 4, LIN (SG25) 5, QTY 6, UNS 7; UNT is 8.
const std::string kBody = "BGM+220+PO1+9'\nDTM+137:20240315:102'\nNAD+BY+5412345000013::9'\n"
                          "LIN+1++4000862141404:EN'\nQTY+21:24'\nUNS+S'\n";

// Changes the first occurrence only. A `from` that does not occur fails the test and returns the
// text unchanged, so a case cannot silently run on an unmodified interchange.
std::string Replace(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

//! A finding as a case expects it: severity, level, code, position, element, component, reference, text.
struct Expected {
    ValidationSeverity severity;
    FindingLevel level;
    int code;
    // Position counts segments within the message, with UNH at 1 and UNB at 0. Elements count from
    // 1 after the tag and components from 1 within the element; 0 means that the finding concerns
    // the whole segment or the whole element.
    int position, element, component;
    std::string reference, text;
};

// Turns the expected rows into findings so that both sides of a comparison go through the same
// formatting. Tag and loop are not set here, which is why the actual findings must pass through
// Keep first.
std::string Describe(const std::vector<Expected> &findings) {
    std::vector<Finding> records;
    for (const Expected &e : findings) {
        Finding f;
        f.severity = e.severity;
        f.level = e.level;
        f.code = e.code;
        f.position = e.position;
        f.element = e.element;
        f.component = e.component;
        f.reference = e.reference;
        f.text = e.text;
        records.push_back(f);
    }
    // `records` holds Finding objects, so this calls the overload above and does not recurse.
    return Describe(records);
}

//! The fields Expected names; the rest is checked by the location test.
std::vector<Finding> Keep(std::vector<Finding> findings) {
    // The list was taken by value, so clearing these two fields leaves the caller's findings as
    // they were.
    for (Finding &f : findings) {
        f.tag.clear();
        f.loop.clear();
    }
    return findings;
}

// With these short names, a row that starts with E, S is an error on a segment, and one that
// starts with E, L an error on an element.
constexpr auto E = ValidationSeverity::Error;
constexpr auto S = FindingLevel::Segment;
constexpr auto L = FindingLevel::Element;

struct Case {
    const char *name;
    std::string interchange;
    // In the order the check reports them, since the lists are compared as text. An empty list
    // means the interchange must be clean.
    std::vector<Expected> findings;
};

TEST(EdifactStructureCheck, EachCheckGivesItsFinding) {
    // Most cases change one spot of this text, so the expected finding can be traced to that
    // change alone.
    const std::string clean = Interchange(kOrders, kBody);
    std::string elevenGroups;
    // Put before NAD, the eleven RFF segments take positions 4 to 14. The limit is 10 groups, so
    // the finding stands at the eleventh, position 14.
    for (int i = 0; i < 11; ++i)
        elevenGroups += "RFF+ON:" + std::to_string(i) + "'\n";
    // Positions are those after the change: ZZZ put before DTM takes 3. A missing segment is
    // reported where its absence shows: without BGM, DTM stands at 2; without UNT, the message's
    // last segment is UNS at 7. Lengths count data characters: 33 X and "?+Y" make 35, since the
    // release character is not counted, while -123456789012345.5 makes 16 digits, without sign and
    // mark. "QTY+:24" lacks one component (component 1), "QTY+" the whole composite (component 0).
    const std::vector<Case> cases = {
        {"no structure for the version",
         Interchange("ORDERS:D:95B:UN", kBody),
         {{ValidationSeverity::Info, FindingLevel::Message, 3, 1, 0, 0, "",
           "No structure for ORDERS D:95B; its segments were not checked."}}},
        {"no structure for the agency",
         Interchange("ORDERS:D:96A:XX", kBody),
         {{ValidationSeverity::Info, FindingLevel::Message, 3, 1, 0, 0, "",
           "No structure for ORDERS D:96A:XX; its segments were not checked."}}},
        {"unknown tag",
         Replace(clean, "DTM+137", "ZZZ+1'\nDTM+137"),
         {{E, S, 15, 3, 0, 0, "", "Segment ZZZ is not defined in directory D.96A."}}},
        {"not allowed where it stands",
         Replace(clean, "DTM+137", "ADR'\nDTM+137"),
         {{E, S, 15, 3, 0, 0, "", "Segment ADR is not allowed here in ORDERS."}}},
        {"out of sequence",
         Replace(clean, "QTY+21:24'\n", "QTY+21:24'\nBGM+220+PO1+9'\n"),
         {{E, S, 15, 7, 0, 0, "", "Segment BGM is out of sequence in ORDERS."}}},
        {"mandatory segment missing",
         Replace(clean, "BGM+220+PO1+9'\n", ""),
         {{E, S, 13, 2, 0, 0, "", "Mandatory segment BGM is missing."}}},
        {"mandatory trailer missing",
         Replace(clean, "UNT+99+1'\n", ""),
         {{E, S, 13, 7, 0, 0, "", "Mandatory segment UNT is missing."}}},
        {"too many repeats",
         Replace(clean, "DTM+137", "BGM+220+PO1+9'\nDTM+137"),
         {{E, S, 35, 3, 0, 0, "", "Segment BGM is repeated 2 times; at most 1 are allowed."}}},
        {"segment group repeated beyond its maximum",
         Replace(clean, "NAD+BY", elevenGroups + "NAD+BY"),
         {{E, S, 36, 14, 0, 0, "", "Segment group 1 (RFF) is repeated 11 times; at most 10 are allowed."}}},
        {"mandatory element missing",
         Replace(clean, "NAD+BY+5412345000013::9'", "NAD++5412345000013::9'"),
         {{E, L, 13, 4, 1, 0, "3035", "NAD01 (element 3035) is mandatory and missing."}}},
        {"mandatory element missing at the end",
         Replace(clean, "NAD+BY+5412345000013::9'", "NAD'"),
         {{E, L, 13, 4, 1, 0, "3035", "NAD01 (element 3035) is mandatory and missing."}}},
        {"mandatory component missing",
         Replace(clean, "QTY+21:24", "QTY+:24"),
         {{E, L, 13, 6, 1, 1, "6063", "QTY01:01 (element 6063) is mandatory and missing."}}},
        {"mandatory composite missing",
         Replace(clean, "QTY+21:24", "QTY+"),
         {{E, L, 13, 6, 1, 0, "C186", "QTY01 (composite C186) is mandatory and missing."}}},
        {"too many elements",
         Replace(clean, "BGM+220+PO1+9", "BGM+220+PO1+9+AB+X"),
         {{E, L, 8, 2, 5, 0, "", "Segment BGM has 5 elements; at most 4 are allowed."}}},
        {"too many components",
         Replace(clean, "DTM+137:20240315:102", "DTM+137:20240315:102:X"),
         {{E, L, 16, 3, 1, 4, "C507", "DTM01 (composite C507) has 4 components; at most 3 are allowed."}}},
        {"components in a simple element",
         Replace(clean, "BGM+220+PO1+9", "BGM+220+PO1:2+9"),
         {{E, L, 16, 2, 2, 2, "1004", "BGM02 (element 1004) has 2 components; it is a simple element."}}},
        {"too long",
         Replace(clean, "PO1", std::string(36, 'X')),
         {{E, L, 39, 2, 2, 0, "1004",
           "BGM02 (element 1004, type an..35): \"" + std::string(36, 'X') +
               "\" is 36 characters long; at most 35 are allowed."}}},
        {"a released separator counts once", Replace(clean, "PO1", std::string(33, 'X') + "?+Y"), {}},
        {"a number's sign and decimal mark do not count",
         Replace(clean, "QTY+21:24", "QTY+21:-123456789012345.5"),
         {{E, L, 39, 6, 1, 2, "6060",
           "QTY01:02 (element 6060, type n..15): \"-123456789012345.5\" is 16 characters long; at most 15 are "
           "allowed."}}},
        {"not a number",
         Replace(clean, "QTY+21:24", "QTY+21:abc"),
         {{E, L, 37, 6, 1, 2, "6060", "QTY01:02 (element 6060, type n..15): \"abc\" is not a number."}}},
        {"the interchange's decimal mark",
         Replace(Interchange(kOrders, kBody, "UNA:+,? '"), "QTY+21:24", "QTY+21:2,5"),
         {}},
        {"another decimal mark",
         Replace(Interchange(kOrders, kBody, "UNA:+,? '"), "QTY+21:24", "QTY+21:2.5"),
         {{E, L, 37, 6, 1, 2, "6060", "QTY01:02 (element 6060, type n..15): \"2.5\" is not a number."}}},
        {"a digit in an alphabetic element",
         Interchange(kOrders + "++1:9", kBody),
         {{E, L, 37, 1, 4, 2, "0073", "UNH04:02 (element 0073, type a1): \"9\" holds a digit."}}},
        {"code not in its list",
         Replace(clean, "BGM+220+PO1+9", "BGM+220+PO1+99"),
         {{E, L, 12, 2, 3, 0, "1225", "BGM03 (element 1225, type an..3): \"99\" is not a code of its list."}}},
        {"too short",
         Interchange("COPINO:D:96A:UN", "BGM+220+1'\nTDT+20'\nNAD+CF'\nGID+1'\nDGS++++12'\nEQD+CN'\nCNT+16:1'\n"),
         {{E, L, 40, 6, 4, 1, "7106",
           "DGS04:01 (element 7106, type n3): \"12\" is 2 characters long; at least 3 are required."}}},
        {"a service segment's element",
         Replace(clean, "240315:0930", "2403151:0930"),
         {{E, L, 39, 0, 4, 1, "0017",
           "UNB04:01 (element 0017, type n6): \"2403151\" is 7 characters long; at most 6 are allowed."}}},
        {"service segments of syntax version 4 are left to the envelope validation",
         Replace(Replace(clean, "UNOC:3", "UNOC:4"), "240315:0930", "20240315:0930"),
         {}},
        {"mandatory segment group missing",
         Interchange("INVOIC:D:96A:UN", "BGM+380+1'\nDTM+137:20240315:102'\nUNS+S'\n"),
         {{E, S, 13, 5, 0, 0, "", "Mandatory segment group 48 (MOA) is missing."}}},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the case name tells which one
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(Describe(Keep(Check(c.interchange))), Describe(c.findings)) << c.name;
}

TEST(EdifactStructureCheck, AFindingCarriesItsLocation) {
    const std::string text = Interchange(kOrders, Replace(kBody, "QTY+21:24", "QTY+21:abc"));
    const std::vector<Finding> findings = Check(text);
    // front() on an empty list is undefined, so the test must stop here unless there is exactly
    // one finding.
    ASSERT_EQ(findings.size(), 1u);
    const Finding &f = findings.front();
    EXPECT_EQ(f.interchange, "REF1");
    // The interchange has no UNG segment, so there is no group reference to carry.
    EXPECT_EQ(f.group, "");
    EXPECT_EQ(f.message, "1");
    EXPECT_EQ(f.position, 6);
    EXPECT_EQ(f.tag, "QTY");
    EXPECT_EQ(f.loop, "SG25");
    EXPECT_EQ(f.repetition, 1);
    EXPECT_EQ(f.line, 8);
    // The offset counts from the start of the whole text, not of the message, and points at the
    // tag. The segment text below ends before the terminator.
    EXPECT_EQ(f.offset, text.find("QTY+21:abc"));
    EXPECT_EQ(f.segmentText, "QTY+21:abc");
}

TEST(EdifactStructureCheck, ADictionaryWithoutStructuresGivesAnEmptyLibrary) {
    const std::string path = ::testing::TempDir() + "/no-structures.db";
    // A file left by an interrupted run would already hold the table, and CREATE TABLE would fail
    // on it.
    std::remove(path.c_str());
    {
        // The inner block closes this connection before the library opens the same file.
        nxsl::Connection connection(path);
        // Exists serves here to execute the statement; its result is not used. The database then
        // has a dictionary table but no structures.
        nxsl::Query(connection).Exists("CREATE TABLE ediSegments (segmName TEXT, segmId TEXT, stdid INTEGER)");
    }
    EXPECT_TRUE(nxst::StructureLibrary::Load(path)->IsEmpty());
    // Shows that the build's dictionary does hold structures, so an empty result elsewhere does
    // not come from an empty library.
    EXPECT_FALSE(Library().IsEmpty());
    std::remove(path.c_str());
}

// A large document is checked in parts at once; the findings are those of the check in one pass, field for field
// and in the same order: the control references of interchanges and groups that began in an earlier part, the
// lines counted over the whole file. Every message has findings, so later parts fill their share ahead of their
// turn and wait.
TEST(EdifactStructureCheck, InPartsAsInOnePass) {
    constexpr int kMessages = 34000; // three interchanges of this many make more than 12 MiB, three parts
    std::string text = "UNA:+.? '\n";
    for (int interchange = 1; interchange <= 3; ++interchange) {
        text += "UNB+UNOC:3+SENDER+RECEIVER+240315:0930+IC" + std::to_string(interchange) + "'\n";
        text += "UNG+ORDERS+SENDER+RECEIVER+240315:0930+G" + std::to_string(interchange) + "+UN+D:96A'\n";
        for (int message = 1; message <= kMessages; ++message) {
            // A message with a five-digit number takes 135 bytes, so three times 34000 messages
            // come to about 13.6 million bytes, above the 12 MiB (12582912 bytes) asserted below.
            // The message number also goes into the QTY value and so into that finding's text,
            // which makes a finding delivered out of turn differ from its counterpart.
            text += "UNH+" + std::to_string(message) + "+ORDERS:D:96A:UN'\nBGM+220+PO" + std::to_string(message) +
                    "+9'\nZZZ+1'\nDTM+137:20240315:102'\nLIN+1++4000862141404:EN'\nQTY+21:a" + std::to_string(message) +
                    "'\nUNS+S'\nUNT+8+" + std::to_string(message) + "'\n";
        }
        text += "UNE+" + std::to_string(kMessages) + "+G" + std::to_string(interchange) + "'\nUNZ+1+IC" +
                std::to_string(interchange) + "'\n";
    }
    ASSERT_GT(text.size(), std::size_t{12} << 20);
    const auto document = parvolin::test::ParseText(text);
    std::vector<Finding> onePass, inParts;
    nxst::EdifactStructureCheck(Library(), [&](const Finding &f) { onePass.push_back(f); }).Check(*document);
    // The callback appends without a lock, so the findings have to arrive one at a time, in
    // document order.
    nxst::CheckEdifactInParts(Library(), *document, [&](const Finding &f) { inParts.push_back(f); });
    // Each message gives two findings, the undefined segment ZZZ and the quantity that is not a
    // number: 3 * 2 * 34000 = 204000.
    ASSERT_EQ(onePass.size(), std::size_t{3 * 2 * kMessages});
    // The loop indexes both lists by the same number, so their sizes must agree first.
    ASSERT_EQ(inParts.size(), onePass.size());
    for (std::size_t i = 0; i < onePass.size(); ++i) {
        const Finding &a = onePass[i], &b = inParts[i];
        // ASSERT stops at the first difference instead of printing up to 204000 of them. Line and
        // offset show whether a part counts from the start of the file, interchange and group
        // whether it knows references opened before it began.
        ASSERT_EQ(std::tie(a.interchange, a.group, a.message, a.position, a.line, a.offset, a.text, a.loop),
                  std::tie(b.interchange, b.group, b.message, b.position, b.line, b.offset, b.text, b.loop))
            << i;
    }
    // The comparison above would also accept references that are missing on both sides; the last
    // finding must name the third interchange and its group.
    EXPECT_EQ(onePass.back().interchange, "IC3");
    EXPECT_EQ(onePass.back().group, "G3");
}

} // namespace
