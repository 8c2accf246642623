#include "BatchTestSupport.h"
#include "support/Platform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kBanner = "\nParvolin command line batch runner\n\n";
// The line after a failure that a missing per-user folder or database caused: the command that makes them.
const std::string kProvisionHint = "Run ParvolinProvision once to prepare the per-user folder and its databases.\n";

// One translation per case, each by a fresh user: the console text (start time masked), the exit code and the
// bytes of the output file are those of the golden files <name>.console and <name>.<extension>.
struct TranslationCase {
    const char *name;
    const char *input;
    std::vector<std::string> switches;
    const char *extension;
    //! Dictionary rows to load into edid.db first, or null.
    const char *dictionary = nullptr;
};

void ExpectTranslation(const TranslationCase &c) {
    SCOPED_TRACE(c.name);
    BatchHome home;
    if (c.dictionary)
        home.FillDictionary(c.dictionary);
    const std::string output = home / (std::string("out.") + c.extension);
    std::vector<std::string> arguments = {"-input=" + Fixture(c.input), "-output=" + output};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

    const BatchResult result = home.Run(arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    ExpectGolden(std::string(c.name) + ".console", home.Masked(result.console));
    ExpectGolden(std::string(c.name) + "." + c.extension, TempFolder::Read(output));
}

// Every output format the command line can choose: CSV with a line of column names (no switch), CSV without it
// (-csv2), vertical CSV (-csv3) and XML (-xml), for an X12 850 and an EDIFACT ORDERS file. The X12 file has a
// composite element, and a name with a double quote, an ampersand and angle brackets, which CSV doubles and
// XML escapes; the EDIFACT file has a released "+". Column names come from tags and positions, since the
// provisioned dictionary is empty.
TEST(BatchTranslation, EachFormat) {
    const TranslationCase cases[] = {
        {"x12-format1", "x12/batch/po850.edi", {}, "csv"},
        {"x12-format2", "x12/batch/po850.edi", {"-csv2"}, "csv"},
        {"x12-format4", "x12/batch/po850.edi", {"-csv3"}, "csv"},
        {"x12-format10", "x12/batch/po850.edi", {"-xml"}, "xml"},
        {"edifact-format1", "edifact/batch/orders.edi", {}, "csv"},
        {"edifact-format10", "edifact/batch/orders.edi", {"-xml"}, "xml"},
    };
    for (const TranslationCase &c : cases)
        ExpectTranslation(c);
}

// The interchange itself as JSON (-json) and JSON Lines (-jsonl), for small files of each standard: an X12 file of
// two interchanges, an 856 whose hierarchical levels nest by parent (one naming a parent that is not open) and an
// 837 with a composite and repeated composites (5010 repetition separator); an EDIFACT ORDERS in ISO 8859-1
// (UNOC) with released separators, a repeated element and composites, CR LF after each segment. The dictionary
// names segments and elements and gives code meanings for the X12 850.
TEST(BatchTranslation, Json) {
    const TranslationCase cases[] = {
        {"x12-json", "x12/json/asn856-claims837.edi", {"-json"}, "json"},
        {"x12-jsonl", "x12/json/asn856-claims837.edi", {"-jsonl"}, "jsonl"},
        {"edifact-json", "edifact/json/orders-unoc.edi", {"-json"}, "json"},
        {"edifact-jsonl", "edifact/json/orders-unoc.edi", {"-jsonl"}, "jsonl"},
        {"x12-dictionary-json", "x12/batch/po850.edi", {"-json"}, "json", "batch/dictionary.sql"},
        {"x12-format11", "x12/batch/po850.edi", {"-json"}, "json"},
        {"x12-format12", "x12/batch/po850.edi", {"-jsonl"}, "jsonl"},
    };
    for (const TranslationCase &c : cases)
        ExpectTranslation(c);
}

// The switches that change what is translated and shown: -debug prints the run's detail lines; -envelope adds
// the X12 envelope segments (ISA, GS, ST, SE, GE, IEA) as columns; the dictionary of edid.db names columns and
// translates coded values (labels from code meanings, "Ship To"); the element named "... ID Qualifier" is left
// out unless -qualifiers is given.
TEST(BatchTranslation, Switches) {
    const TranslationCase cases[] = {
        {"x12-debug", "x12/batch/po850.edi", {"-debug"}, "csv"},
        {"x12-envelope", "x12/batch/po850.edi", {"-envelope"}, "csv"},
        {"x12-dictionary", "x12/batch/po850.edi", {}, "csv", "batch/dictionary.sql"},
        {"x12-dictionary-qualifiers", "x12/batch/po850.edi", {"-qualifiers"}, "csv", "batch/dictionary.sql"},
    };
    for (const TranslationCase &c : cases)
        ExpectTranslation(c);
}

// Two different REF values of the order's header and two PID descriptions of one line item. By default a column
// keeps the first value of its record and the run says how many it left out; with -repeats the second goes to an
// occurrence column, "name (2)", written right after its first column in every layout (its name made valid for
// XML like any other), and nothing is left out. The map made without -repeats serves a run with it.
TEST(BatchTranslation, RepeatedValues) {
    const TranslationCase cases[] = {
        {"x12-repeats-off", "x12/batch/po850-repeated-values.edi", {}, "csv"},
        {"x12-repeats-format1", "x12/batch/po850-repeated-values.edi", {"-repeats"}, "csv"},
        {"x12-repeats-format4", "x12/batch/po850-repeated-values.edi", {"-repeats", "-csv3"}, "csv"},
        {"x12-repeats-format10", "x12/batch/po850-repeated-values.edi", {"-repeats", "-xml"}, "xml"},
    };
    for (const TranslationCase &c : cases)
        ExpectTranslation(c);

    BatchHome home;
    const std::string input = "-input=" + Fixture("x12/batch/po850-repeated-values.edi");
    home.Run({input, "-output=" + (home / "off.csv")});
    const BatchResult result = home.Run({input, "-output=" + (home / "on.csv"), "-repeats"});
    EXPECT_EQ(result.console.find("Values not written"), std::string::npos) << result.console;
    ExpectGolden("x12-repeats-format1.csv", TempFolder::Read(home / "on.csv"));
}

// -validate prints the envelope findings after the start line; they never fail the run. A file with correct
// envelopes prints nothing more than a run without the switch, and its output is the same.
TEST(BatchTranslation, Validate) {
    BatchHome plain, validating;
    const BatchResult expected =
        plain.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (plain / "out.csv")});
    const BatchResult result = validating.Run(
        {"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (validating / "out.csv"), "-validate"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(validating.Masked(result.console), plain.Masked(expected.console));
    EXPECT_EQ(TempFolder::Read(validating / "out.csv"), TempFolder::Read(plain / "out.csv"));

    // A wrong segment count in SE and a group control number in GE that differs from GS.
    ExpectTranslation({"x12-validate-findings", "x12/batch/po850-bad-envelope.edi", {"-validate"}, "csv"});
}

// The console and the output are UTF-8 whatever the interchange holds: a sender with a byte beyond U+10FFFF's
// forms (quoted in the summary line) and such a value are read byte by byte as ISO-8859-1, as in every output.
TEST(BatchTranslation, ConsoleAndOutputAreUtf8) {
    BatchHome home;
    const std::string input = home / "in.edi";
    std::ofstream(input, std::ios::binary)
        << "ISA*00*          *00*          *ZZ*S\xF5             *ZZ*RECEIVER       *101127*1719*U*00400*000000001*0*"
           "P*:~GS*PO*S*R*20101127*1719*1*X*004010~ST*850*0001~BEG*00*SA*PO1~N9*a\xF5\x80\x80\x80z~"
           "SE*4*0001~GE*1*1~IEA*1*000000001~";
    const BatchResult result = home.Run({"-input=" + input, "-output=" + (home / "out.csv")});
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_NE(result.console.find("Map: [ 850 - S\u00F5 ]"), std::string::npos) << result.console;
    EXPECT_NE(TempFolder::Read(home / "out.csv").find("\"a\u00F5\u0080\u0080\u0080z\""), std::string::npos);
}

// Switch rules seen from outside: a value switch inside a longer argument still counts, a later format switch
// wins, and a switch in another letter case is ignored.
TEST(BatchTranslation, SwitchRulesEndToEnd) {
    struct Case {
        std::vector<std::string> switches;
        const char *golden; // output golden of the expected format
        const char *map;    // map name in the summary line
    };
    const Case cases[] = {
        {{"-XML"}, "x12-format1.csv", "850 - BLUEHERON"},
        {{"-xml", "-csv2"}, "x12-format2.csv", "850 - BLUEHERON"},
        {{"-csv2", "-xml"}, "x12-format10.xml", "850 - BLUEHERON"},
        {{"x-map=ABC"}, "x12-format1.csv", "ABC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        BatchHome home;
        std::vector<std::string> arguments = {"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "out")};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        const BatchResult result = home.Run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.console.find(std::string("Map: [ ") + c.map + " ]"), std::string::npos) << result.console;
        ExpectGolden(c.golden, TempFolder::Read(home / "out"));
    }
}

// Without enough switches the program says what is missing and ends with 1 before it looks at the per-user
// folder; after "Missing parameters" it lists its switches.
TEST(BatchErrors, CommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{"-input=a.edi"}, "ERROR: Missing parameters\n"},
        {{"-input=a.edi", "-debug"}, "ERROR: Output file parameter is missing\n"},
        {{"-input=", "-output=o.csv"}, "ERROR: Input file parameter is missing\n"},
        {{"-output=o.csv", "-xml"}, "ERROR: Input file parameter is missing\n"},
    };
    for (const Case &c : cases) {
        BatchHome home(false);
        const BatchResult result = home.Run(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.expected;
        EXPECT_EQ(result.console.substr(0, kBanner.size() + c.expected.size()), kBanner + c.expected);
    }
    BatchHome home(false);
    const BatchResult result = home.Run({});
    EXPECT_EQ(result.exitCode, 1);
    ExpectGolden("missing-parameters.console", result.console);
}

// Failures outside the run: no per-user folder can be named, the folder or one of its databases is missing
// (the batch runner creates none of them), the dictionary cannot be read.
TEST(BatchErrors, PerUserFolder) {
    const std::string input = "-input=" + Fixture("x12/batch/po850.edi");
    // The data folder as the program names it: on Windows as the shell gives it, with the system's separator.
    const std::string userFolder = RunsOnWindows() ? "$HOME\\data\\ParvolinGui" : "$HOME/data/ParvolinGui";
    {
        BatchHome home;
        const BatchResult result = home.Run({input, "-output=" + (home / "o.csv")}, false);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.console, kBanner + "ERROR: unable to retrieve user directory\n");
    }
    {
        BatchHome home(false);
        const BatchResult result = home.Run({input, "-output=" + (home / "o.csv")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(home.Masked(result.console), kBanner + "ERROR: Error: 14,Connection failed.. SQL: " + userFolder +
                                                   "/config.db\n" + userFolder +
                                                   "/config.db: unable to open database file\n" + kProvisionHint);
        EXPECT_FALSE(std::filesystem::exists(home.UserFolder()));
    }
    {
        BatchHome home;
        std::filesystem::remove(home.DictionaryDatabase());
        const BatchResult result = home.Run({input, "-output=" + (home / "o.csv")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(home.Masked(result.console), kBanner + "ERROR: Error: 14,Connection failed.. SQL: " + userFolder +
                                                   "/edid.db\n" + userFolder +
                                                   "/edid.db: unable to open database file\n" + kProvisionHint);
        EXPECT_FALSE(std::filesystem::exists(home.DictionaryDatabase()));
        EXPECT_FALSE(std::filesystem::exists(home / "o.csv"));
    }
    {
        // A dictionary database without its tables: the storage layer reports a failed prepare without a message;
        // the next line gives the file and SQLite's own words.
        BatchHome home;
        std::filesystem::remove(home.DictionaryDatabase());
        nxsl::Connection(home.DictionaryDatabase()).Execute("CREATE TABLE unrelated (x)");
        const BatchResult result = home.Run({input, "-output=" + (home / "o.csv")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(home.Masked(result.console), kBanner +
                                                   "ERROR: Error: 1,. SQL: SELECT segmName, segmId, stdid FROM "
                                                   "ediSegments\n" +
                                                   userFolder + "/edid.db: no such table: ediSegments\n");
    }
}

// Failures of the run itself: the run reports the text and "ERROR" through the console sink, then the program
// prints the same text after "ERROR: " and ends with 1. An output file that cannot be created (missing folder)
// or written to the end (a full device) is such a failure.
TEST(BatchErrors, FailedRuns) {
    struct Case {
        const char *name;
        std::string input;
        std::string output; // relative to the home folder unless absolute
        bool brokenConfig = false;
    };
    std::vector<Case> cases = {
        {"missing-input", "no-such-file.edi", "o.csv"},
        {"not-edi", Fixture("batch/dictionary.sql"), "o.csv"},
        {"output-folder-missing", Fixture("x12/batch/po850.edi"), "no-such-folder/o.csv"},
        {"output-device-full", Fixture("x12/batch/po850.edi"), "/dev/full"},
        {"config-without-tables", Fixture("x12/batch/po850.edi"), "o.csv", true},
    };
    // Windows has no device that is always full.
    if (RunsOnWindows())
        std::erase_if(cases, [](const Case &c) { return c.output == "/dev/full"; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        if (c.brokenConfig) {
            std::filesystem::remove(home.ConfigDatabase());
            nxsl::Connection(home.ConfigDatabase()).Execute("CREATE TABLE unrelated (x)");
        }
        const auto inHome = [&](const std::string &path) {
            return std::filesystem::path(path).is_absolute() ? path : home / path;
        };
        const std::string input = inHome(c.input);
        const std::string output = inHome(c.output);
        const BatchResult result = home.Run({"-input=" + input, "-output=" + output});
        EXPECT_EQ(result.exitCode, 1);
        // The per-user folder in one spelling on both systems (Windows names it with its own separator).
        std::string console = home.Masked(result.console);
        for (std::size_t at; (at = console.find("$HOME\\data\\ParvolinGui")) != std::string::npos;)
            console.replace(at, 22, "$HOME/data/ParvolinGui");
        ExpectGolden(std::string(c.name) + ".console", console);
    }
}

// A storage failure prints the storage layer's fixed text after "ERROR: ", and on the next line the database file
// and SQLite's own description of the failure, which the fixed text leaves out: a config.db locked by another
// program for longer than the busy timeout, and one that is not a database at all. The file stays as it was.
TEST(BatchErrors, StorageFailureNamesTheFileAndSqlitesDescription) {
    const std::string userFolder = RunsOnWindows() ? "$HOME\\data\\ParvolinGui" : "$HOME/data/ParvolinGui";
    const std::string select = "SELECT * FROM mapnames WHERE identity = '850 - BLUEHERON'";
    const struct {
        const char *name;
        bool locked;
        std::string lines;
    } cases[] = {
        {"locked", true, "ERROR: Error: 5,. SQL: " + select + "\n" + userFolder + "/config.db: database is locked\n"},
        {"not a database", false,
         "ERROR: Error: 26,. SQL: " + select + "\n" + userFolder + "/config.db: file is not a database\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        std::unique_ptr<nxsl::Connection> lock;
        std::string damaged;
        if (c.locked) {
            lock = std::make_unique<nxsl::Connection>(home.ConfigDatabase());
            lock->Execute("BEGIN EXCLUSIVE");
        } else {
            for (int i = 0; i < 8192; ++i)
                damaged += static_cast<char>((i * 7919 + 13) % 251);
            std::ofstream(home.ConfigDatabase(), std::ios::binary | std::ios::trunc) << damaged;
        }
        const BatchResult result =
            home.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "o.csv")});
        EXPECT_EQ(result.exitCode, 1);
        const std::string console = home.Masked(result.console);
        EXPECT_NE(console.find("\nERROR\n" + c.lines), std::string::npos) << console;
        EXPECT_EQ(console.substr(console.size() - std::min(console.size(), c.lines.size())), c.lines) << console;
        if (lock) {
            lock->Execute("ROLLBACK");
            EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 0);
        } else {
            EXPECT_EQ(TempFolder::Read(home.ConfigDatabase()), damaged);
        }
    }
}

} // namespace
