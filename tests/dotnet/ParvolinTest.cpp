#include "dotnet/Parvolin.h"
#include "common/TempFolder.h"
#include "dotnet/ParvolinRuntime.h"
#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using nxnet::Parvolin;
using Text = Parvolin::Text;
using Flag = Parvolin::Flag;

std::string Fixture(const std::string &name) {
    return std::string(PARVOLIN_FIXTURES) + "/" + name;
}

//! A golden output of the batch runner (tests/fixtures/batch/<name>): the component must write the same bytes
//! for the same input and options.
std::string BatchGolden(const std::string &name) {
    return TempFolder::Read(Fixture("batch/" + name));
}

//! A host's working folder with config.db and edid.db as provisioning makes them (the dictionary empty), and a
//! translator whose InputFile (the X12 850 fixture), OutputFile (out in the folder) and ConfigDBFile are set.
class Host {
public:
    Host() {
        nxsl::ProvisionUserFolder(folder / "db");
        translator.Set(Text::InputFile, Fixture("x12/batch/po850.edi"));
        translator.Set(Text::OutputFile, Output());
        translator.Set(Text::ConfigDBFile, ConfigDatabase());
    }

    std::string operator/(const std::string &name) const { return folder / name; }
    std::string Output() const { return folder / "out"; }
    std::string ConfigDatabase() const { return folder / "db/config.db"; }
    std::string DictionaryDatabase() const { return folder / "db/edid.db"; }

    //! Runs the statements of a fixture file on edid.db.
    void FillDictionary(const std::string &sqlFixture) const {
        const std::string sql = TempFolder::Read(Fixture(sqlFixture));
        ASSERT_FALSE(sql.empty()) << sqlFixture;
        nxsl::Connection(DictionaryDatabase()).Execute("%s", sql.c_str());
    }

    //! The map names stored in config.db, in row order.
    std::vector<std::string> MapNames() const {
        nxsl::Connection connection(ConfigDatabase());
        nxsl::Query query(connection);
        query.Prepare("SELECT mapName FROM mapnames ORDER BY rowid");
        std::vector<std::string> names;
        while (query.Step())
            names.push_back(query.GetText(0));
        return names;
    }

    TempFolder folder;
    Parvolin translator;
};

// A fresh translator: every string property null (not empty), every switch false. Null and empty stay apart
// through the C interface too, and unknown property numbers are refused without effect.
TEST(ParvolinProperties, InitialValuesAndNullThroughTheCInterface) {
    Parvolin translator;
    for (int p = 0; p < Parvolin::TextCount; ++p)
        EXPECT_EQ(translator.Get(static_cast<Text>(p)), std::nullopt) << p;
    for (int p = 0; p < Parvolin::FlagCount; ++p)
        EXPECT_FALSE(translator.Get(static_cast<Flag>(p))) << p;
    EXPECT_EQ(translator.Get(Parvolin::Number::MaxOutputFactor), 256);

    std::unique_ptr<ParvolinHandle, void (*)(ParvolinHandle *)> handle(parvolin_create(), parvolin_destroy);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(parvolin_get_text(handle.get(), PARVOLIN_MAP_NAME), nullptr);
    EXPECT_EQ(parvolin_set_text(handle.get(), PARVOLIN_MAP_NAME, ""), 0);
    ASSERT_NE(parvolin_get_text(handle.get(), PARVOLIN_MAP_NAME), nullptr);
    EXPECT_STREQ(parvolin_get_text(handle.get(), PARVOLIN_MAP_NAME), "");
    EXPECT_EQ(parvolin_set_text(handle.get(), PARVOLIN_MAP_NAME, nullptr), 0);
    EXPECT_EQ(parvolin_get_text(handle.get(), PARVOLIN_MAP_NAME), nullptr);
    EXPECT_EQ(parvolin_set_text(handle.get(), PARVOLIN_INPUT_FILE, "b\xC3\xA9stellung.edi"), 0);
    EXPECT_STREQ(parvolin_get_text(handle.get(), PARVOLIN_INPUT_FILE), "b\xC3\xA9stellung.edi");

    EXPECT_EQ(parvolin_set_flag(handle.get(), PARVOLIN_DEBUG, 7), 0);
    EXPECT_EQ(parvolin_get_flag(handle.get(), PARVOLIN_DEBUG), 1);
    EXPECT_EQ(parvolin_get_flag(handle.get(), PARVOLIN_VALIDATE), 0);
    EXPECT_EQ(parvolin_set_flag(handle.get(), PARVOLIN_REPEATS, 1), 0);
    EXPECT_EQ(parvolin_get_flag(handle.get(), PARVOLIN_REPEATS), 1);
    EXPECT_EQ(parvolin_get_flag(handle.get(), PARVOLIN_STRUCTURE), 0);
    EXPECT_EQ(parvolin_set_flag(handle.get(), PARVOLIN_STRUCTURE, 1), 0);
    EXPECT_EQ(parvolin_get_flag(handle.get(), PARVOLIN_STRUCTURE), 1);
    EXPECT_EQ(parvolin_set_text(handle.get(), PARVOLIN_FINDINGS_FILE, "findings.csv"), 0);
    EXPECT_STREQ(parvolin_get_text(handle.get(), PARVOLIN_FINDINGS_FILE), "findings.csv");

    for (int bad : {-1, PARVOLIN_FINDINGS_FILE + 1}) {
        EXPECT_EQ(parvolin_set_text(handle.get(), bad, "x"), -1);
        EXPECT_EQ(parvolin_get_text(handle.get(), bad), nullptr);
    }
    // The numbers between Repeats and Structure name no switch.
    for (int bad : {-1, PARVOLIN_REPEATS + 1, 6, PARVOLIN_STRUCTURE - 1, PARVOLIN_STRUCTURE + 1}) {
        EXPECT_EQ(parvolin_set_flag(handle.get(), bad, 1), -1);
        EXPECT_EQ(parvolin_get_flag(handle.get(), bad), -1);
    }
    // A number property takes 0 and more; a negative value leaves it as it was.
    EXPECT_EQ(parvolin_get_number(handle.get(), PARVOLIN_MAX_OUTPUT_FACTOR), 256);
    EXPECT_EQ(parvolin_set_number(handle.get(), PARVOLIN_MAX_OUTPUT_FACTOR, 0), 0);
    EXPECT_EQ(parvolin_set_number(handle.get(), PARVOLIN_MAX_OUTPUT_FACTOR, -5), -1);
    EXPECT_EQ(parvolin_get_number(handle.get(), PARVOLIN_MAX_OUTPUT_FACTOR), 0);
    for (int bad : {-1, PARVOLIN_MAX_OUTPUT_FACTOR + 1}) {
        EXPECT_EQ(parvolin_set_number(handle.get(), bad, 1), -1);
        EXPECT_EQ(parvolin_get_number(handle.get(), bad), -1);
    }
    EXPECT_EQ(parvolin_get_number(nullptr, PARVOLIN_MAX_OUTPUT_FACTOR), -1);
    EXPECT_EQ(parvolin_set_text(nullptr, PARVOLIN_INPUT_FILE, "x"), -1);
    EXPECT_EQ(parvolin_execute(nullptr), 1);
    EXPECT_EQ(parvolin_execute_folder(nullptr), 1);
    parvolin_destroy(nullptr);
}

// ReportType chooses the output by exact, case-sensitive equality with "csv2", "csv3", "xml", "json" or "jsonl";
// anything else, null and empty included, is CSV with a line of column names. No text gives the empty output. The bytes
// equal what the batch runner writes for the same file and format on a first start (a fresh map database: a stored map
// may order its columns differently).
TEST(ParvolinExecute, ReportTypeChoosesTheFormat) {
    struct Case {
        std::optional<std::string> reportType;
        const char *golden;
    };
    const Case cases[] = {
        {std::nullopt, "x12-format1.csv"}, {"", "x12-format1.csv"},     {"csv", "x12-format1.csv"},
        {"XML", "x12-format1.csv"},        {"Xml", "x12-format1.csv"},  {"xml ", "x12-format1.csv"},
        {"CSV2", "x12-format1.csv"},       {"csv1", "x12-format1.csv"}, {"csv2", "x12-format2.csv"},
        {"csv3", "x12-format4.csv"},       {"xml", "x12-format10.xml"}, {"json", "x12-format11.json"},
        {"jsonl", "x12-format12.jsonl"},   {"JSON", "x12-format1.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reportType.value_or("(null)"));
        Host host;
        host.translator.Set(Text::ReportType, c.reportType);
        ASSERT_EQ(host.translator.Execute(), 0) << host.translator.Get(Text::ErrorMessage).value_or("");
        EXPECT_EQ(TempFolder::Read(host.Output()), BatchGolden(c.golden));
        EXPECT_EQ(host.translator.Get(Text::ErrorMessage), std::nullopt);
    }
}

// Each switch sets its own option of the run, and only that one.
TEST(ParvolinExecute, EachSwitchSetsItsOption) {
    struct Case {
        Flag flag;
        bool validate, qualifiers, envelope, repeats, structure = false;
    };
    const Case cases[] = {
        {Flag::Validate, true, false, false, false}, {Flag::Qualifiers, false, true, false, false},
        {Flag::Envelope, false, false, true, false}, {Flag::Repeats, false, false, false, true},
        {Flag::Debug, false, false, false, false},   {Flag::Structure, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        Parvolin translator;
        translator.Set(c.flag, true);
        const nxedi::TranslationOptions options = translator.Options();
        EXPECT_EQ(options.GetValidate(), c.validate);
        EXPECT_EQ(options.GetQualifiers(), c.qualifiers);
        EXPECT_EQ(options.GetEnvelope(), c.envelope);
        EXPECT_EQ(options.GetRepeats(), c.repeats);
        EXPECT_EQ(options.GetStructure(), c.structure);
        EXPECT_EQ(options.GetFindingsPath(), "");
    }
}

// Structure checks each message against the structures of EDIDBFile as -structure does, and FindingsFile
// receives the findings as -findings= writes them; an Error among them is no failure of Execute. Without
// Structure, FindingsFile still receives the envelope findings of Validate.
TEST(ParvolinExecute, StructureWritesItsFindingsToTheFindingsFile) {
    Host host;
    ASSERT_TRUE(nxsl::ProvisionUserFolder(host / "built", std::string(PARVOLIN_BUILT_DICTIONARY)).dictionaryCopied);
    const std::string findings = host / "findings.csv";
    host.translator.Set(Text::InputFile, Fixture("edifact/structure/orders-faults.edi"));
    host.translator.Set(Text::EDIDBFile, host / "built/edid.db");
    host.translator.Set(Text::FindingsFile, findings);
    host.translator.Set(Flag::Structure, true);
    ASSERT_EQ(host.translator.Execute(), 0) << host.translator.Get(Text::ErrorMessage).value_or("");
    const std::string header = "severity,level,code,interchange,group,message,position,tag,loop,element,component,"
                               "repetition,reference,line,offset,text\r\n";
    EXPECT_EQ(TempFolder::Read(findings),
              header +
                  "Error,segment,15,ORD000117,,1,4,ZZZ,,,,,,6,154,Segment ZZZ is not defined in directory D.96A.\r\n"
                  "Error,element,37,ORD000117,,1,12,QTY,SG25,1,2,1,6060,14,411,\"QTY01:02 (element 6060, type "
                  "n..15): \"\"a,bc\"\" is not a number.\"\r\n");
    EXPECT_TRUE(std::filesystem::exists(host.Output()));

    host.translator.Set(Flag::Structure, false);
    host.translator.Set(Flag::Validate, true);
    ASSERT_EQ(host.translator.Execute(), 0) << host.translator.Get(Text::ErrorMessage).value_or("");
    EXPECT_EQ(TempFolder::Read(findings), header + "Error,segment,,,,,,UNT,,,,,,30,714,Segment count is wrong.\r\n");
}

// MaxOutputFactor bounds the output as -max-output= does: a table of rows times columns far beyond its file's size
// fails with the engine's text and writes nothing; 0 lifts the limit.
TEST(ParvolinExecute, MaxOutputFactorBoundsTheOutput) {
    Host host;
    std::string wide = "UNB+UNOC:3+WIDESENDER+RECEIVER+240101:1200+1'UNH+1+ORDERS:D:01B:UN'HDR";
    for (int c = 0; c < 500; ++c)
        wide += "+" + std::string(30, 'v');
    wide += "'";
    for (int r = 0; r < 2000; ++r)
        wide += "KEY+" + std::to_string(r) + "'";
    std::ofstream(host / "wide.edi", std::ios::binary) << wide;
    host.translator.Set(Text::InputFile, host / "wide.edi");
    EXPECT_EQ(host.translator.Execute(), 1);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage).value_or("").rfind("The output would have ", 0), 0u)
        << host.translator.Get(Text::ErrorMessage).value_or("");
    EXPECT_FALSE(std::filesystem::exists(host.Output()));
    host.translator.Set(Parvolin::Number::MaxOutputFactor, 0);
    ASSERT_EQ(host.translator.Execute(), 0) << host.translator.Get(Text::ErrorMessage).value_or("");
    EXPECT_GT(std::filesystem::file_size(host.Output()), std::uintmax_t{30} << 20);
}

// The switches reach the run as the batch runner's switches do, and a non-empty EDIDBFile loads the dictionary
// first, so column names and code meanings match the batch runner's (which always loads it). An EDIFACT file
// takes the same road.
TEST(ParvolinExecute, SwitchesAndDictionaryMatchTheBatchRunner) {
    struct Case {
        const char *golden;
        std::vector<Flag> flags;
        bool dictionary;
        const char *input = "x12/batch/po850.edi";
        const char *reportType = nullptr;
    };
    const Case cases[] = {
        {"x12-envelope.csv", {Flag::Envelope}, false},
        {"x12-format1.csv", {Flag::Validate}, false},
        {"x12-dictionary.csv", {}, true},
        {"x12-dictionary-qualifiers.csv", {Flag::Qualifiers}, true},
        {"edifact-format10.xml", {}, false, "edifact/batch/orders.edi", "xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        Host host;
        for (Flag flag : c.flags)
            host.translator.Set(flag, true);
        if (c.dictionary) {
            host.FillDictionary("batch/dictionary.sql");
            host.translator.Set(Text::EDIDBFile, host.DictionaryDatabase());
        }
        host.translator.Set(Text::InputFile, Fixture(c.input));
        if (c.reportType)
            host.translator.Set(Text::ReportType, c.reportType);
        ASSERT_EQ(host.translator.Execute(), 0) << host.translator.Get(Text::ErrorMessage).value_or("");
        EXPECT_EQ(TempFolder::Read(host.Output()), BatchGolden(c.golden));
    }
}

// The two paths a run needs are checked before anything is opened: the input first, so that an empty input
// gives its message even when the output is missing too. Null counts as empty. Nothing is written.
TEST(ParvolinExecute, MissingParameters) {
    const std::string input = "ERROR: Input file parameter is missing";
    const std::string output = "ERROR: Output file parameter is missing";
    struct Case {
        std::optional<std::string> inputFile;
        std::optional<std::string> outputFile;
        const std::string &expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, input}, {"", "", input},        {std::nullopt, "out", input},
        {"in.edi", std::nullopt, output},    {"in.edi", "", output},
    };
    for (const Case &c : cases) {
        Parvolin translator;
        translator.Set(Text::InputFile, c.inputFile);
        translator.Set(Text::OutputFile, c.outputFile);
        EXPECT_EQ(translator.Execute(), 1) << c.expected;
        EXPECT_EQ(translator.Get(Text::ErrorMessage), c.expected);
        EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

// Failures of the run end in 1 with the failure's own text: the engine's message (a missing file or one that is
// no interchange gives the reader's separator message; an output that cannot be written is a failure of the
// engine too), or the storage layer's composed text for a map database or a dictionary that cannot be used.
// A database path that names no file is refused before SQLite would create an empty file there.
TEST(ParvolinExecute, FailuresGiveTheirText) {
    const std::string notEdi =
        "Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.";
    enum class Break { None, ConfigWithoutTables, DictionaryWithoutTables };
    struct Case {
        const char *name;
        std::string input;                     // relative to the host's folder unless absolute
        std::string output;                    // relative to the host's folder unless absolute
        std::optional<std::string> config;     // relative to the host's folder; unset: the provisioned one
        std::optional<std::string> dictionary; // relative to the host's folder
        Break broken;
        std::string expected; // "$F" stands for the host's folder
    };
    const std::string po850 = Fixture("x12/batch/po850.edi");
    std::vector<Case> cases = {
        {"missing input", "no-such.edi", "out", {}, {}, Break::None, notEdi},
        {"not an interchange", Fixture("batch/dictionary.sql"), "out", {}, {}, Break::None, notEdi},
        {"output folder missing", po850, "no-such-folder/out", {}, {}, Break::None, "Unable to write output file."},
        {"output device full", po850, "/dev/full", {}, {}, Break::None, "Unable to write output file."},
        {"config missing",
         po850,
         "out",
         "none.db",
         {},
         Break::None,
         "Error: 14,Connection failed.. SQL: $F/none.db\n$F/none.db: unable to open database file"},
        {"config unset",
         po850,
         "out",
         "",
         {},
         Break::None,
         "Error: 14,Connection failed.. SQL: \nunable to open database file"},
        {"config without tables",
         po850,
         "out",
         {},
         {},
         Break::ConfigWithoutTables,
         "Error: 1,. SQL: SELECT * FROM mapnames WHERE identity = '850 - BLUEHERON'\n$F/db/config.db: no such table: "
         "mapnames"},
        {"dictionary missing",
         po850,
         "out",
         {},
         "none.db",
         Break::None,
         "Error: 14,Connection failed.. SQL: $F/none.db\n$F/none.db: unable to open database file"},
        {"dictionary without tables",
         po850,
         "out",
         {},
         "db/edid.db",
         Break::DictionaryWithoutTables,
         "Error: 1,. SQL: SELECT segmName, segmId, stdid FROM ediSegments\n$F/db/edid.db: no such table: "
         "ediSegments"},
    };
    // Windows has no device that is always full.
    if (RunsOnWindows())
        std::erase_if(cases, [](const Case &c) { return c.output == "/dev/full"; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        const auto inFolder = [&](const std::string &path) {
            return std::filesystem::path(path).is_absolute() ? path : host / path;
        };
        if (c.broken == Break::ConfigWithoutTables) {
            std::filesystem::remove(host.ConfigDatabase());
            nxsl::Connection(host.ConfigDatabase()).Execute("CREATE TABLE unrelated (x)");
        }
        if (c.broken == Break::DictionaryWithoutTables) {
            std::filesystem::remove(host.DictionaryDatabase());
            nxsl::Connection(host.DictionaryDatabase()).Execute("CREATE TABLE unrelated (x)");
        }
        host.translator.Set(Text::InputFile, inFolder(c.input));
        host.translator.Set(Text::OutputFile, inFolder(c.output));
        if (c.config)
            host.translator.Set(Text::ConfigDBFile, c.config->empty() ? "" : host / *c.config);
        if (c.dictionary)
            host.translator.Set(Text::EDIDBFile, host / *c.dictionary);

        EXPECT_EQ(host.translator.Execute(), 1);
        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find("$F")) != std::string::npos;)
            expected.replace(at, 2, host.folder.Path());
        EXPECT_EQ(host.translator.Get(Text::ErrorMessage).value_or("(null)"), expected);
        EXPECT_FALSE(std::filesystem::exists(host / "none.db"));
    }
}

// The component reaches the same run as the batch runner, so an output path that names the input file, a
// database the host named or a file SQLite keeps beside it is refused the same way, and that file stays as it was.
TEST(ParvolinExecute, OutputThatNamesTheInputOrADatabaseIsRefused) {
    const struct {
        const char *output; // in the host's folder
        const char *text;
    } cases[] = {
        {"po.edi", "The output file is the input file; choose another output file."},
        {"db/config.db", "The output file is the map database config.db; choose another output file."},
        {"db/../db/edid.db", "The output file is the dictionary database edid.db; choose another output file."},
        {"db/config.db-shm", "The output file belongs to the map database config.db; choose another output file."},
        {"db/edid.db-wal", "The output file belongs to the dictionary database edid.db; choose another output file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        Host host;
        const std::string input = host.folder.Write("po.edi", TempFolder::Read(Fixture("x12/batch/po850.edi")));
        host.translator.Set(Text::InputFile, input);
        host.translator.Set(Text::OutputFile, host / c.output);
        host.translator.Set(Text::EDIDBFile, host.DictionaryDatabase());
        const std::string before = TempFolder::Read(host / c.output);
        EXPECT_EQ(host.translator.Execute(), 1);
        EXPECT_EQ(host.translator.Get(Text::ErrorMessage).value_or("(null)"), c.text);
        EXPECT_EQ(TempFolder::Read(host / c.output), before);
        EXPECT_TRUE(host.MapNames().empty());
    }
}

// ErrorMessage is written only on failure: a later success keeps the earlier text, and a host may clear it.
// MapName is never written: empty finds (and here creates) the map of the file's identity and stays empty; a
// name is used as given.
TEST(ParvolinExecute, ErrorMessageAndMapNameAcrossCalls) {
    Host host;
    host.translator.Set(Text::InputFile, host / "missing.edi");
    ASSERT_EQ(host.translator.Execute(), 1);
    const std::optional<std::string> failure = host.translator.Get(Text::ErrorMessage);
    ASSERT_TRUE(failure);

    host.translator.Set(Text::InputFile, Fixture("x12/batch/po850.edi"));
    host.translator.Set(Text::MapName, "");
    EXPECT_EQ(host.translator.Execute(), 0);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage), failure);
    EXPECT_EQ(host.translator.Get(Text::MapName), "");

    host.translator.Set(Text::ErrorMessage, std::nullopt);
    host.translator.Set(Text::MapName, std::nullopt);
    EXPECT_EQ(host.translator.Execute(), 0);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage), std::nullopt);
    EXPECT_EQ(host.translator.Get(Text::MapName), std::nullopt);

    host.translator.Set(Text::MapName, "Purchase orders");
    EXPECT_EQ(host.translator.Execute(), 0);
    EXPECT_EQ(host.translator.Get(Text::MapName), "Purchase orders");
    EXPECT_EQ(host.MapNames(), (std::vector<std::string>{"850 - BLUEHERON", "Purchase orders"}));
}

// The run is silent: with Debug on, standard output receives exactly the run's detail lines (those of the batch
// runner's -debug console between its start line and its summary line), and no user message; with Debug off,
// nothing at all, whether the run completes or fails.
TEST(ParvolinExecute, DebugPrintsOnlyDetailMessages) {
    const std::string console = BatchGolden("x12-debug.console");
    const std::size_t start = console.find('\n', console.find("Processing started at: ")) + 1;
    const std::string detail = console.substr(start, console.find("Map: [") - start);
    ASSERT_NE(detail.find("Before load map.\n"), std::string::npos);

    Host host;
    host.translator.Set(Flag::Debug, true);
    testing::internal::CaptureStdout();
    const int result = host.translator.Execute();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), detail);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TempFolder::Read(host.Output()), BatchGolden("x12-debug.csv"));

    host.translator.Set(Flag::Debug, false);
    for (const std::string &input : {Fixture("x12/batch/po850.edi"), host / "missing.edi"}) {
        host.translator.Set(Text::InputFile, input);
        testing::internal::CaptureStdout();
        host.translator.Execute();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << input;
    }
}

// Translators share nothing: several run at the same time on their own threads, each with its own input copy,
// output and format, all on one config.db, and every one completes. The map of the shared identity exists
// before they start, so each output equals what one translator alone writes with that map.
TEST(ParvolinConcurrency, TranslatorsOnSeparateThreadsShareOneMapDatabase) {
    const char *const reportTypes[] = {"xml", "csv2", "csv3", "", "xml", "csv2"};
    constexpr int kJobs = sizeof reportTypes / sizeof reportTypes[0];
    constexpr int kRounds = 3;

    Host shared;
    ASSERT_EQ(shared.translator.Execute(), 0); // stores the map
    std::vector<std::unique_ptr<Parvolin>> translators;
    std::vector<std::string> expected;
    for (int i = 0; i < kJobs; ++i) {
        const std::string input = shared / ("in" + std::to_string(i) + ".edi");
        std::filesystem::copy_file(Fixture("x12/batch/po850.edi"), input);
        auto translator = std::make_unique<Parvolin>();
        translator->Set(Text::InputFile, input);
        translator->Set(Text::OutputFile, shared / ("out" + std::to_string(i)));
        translator->Set(Text::ReportType, std::string(reportTypes[i]));
        translator->Set(Text::ConfigDBFile, shared.ConfigDatabase());
        translator->Set(Text::EDIDBFile, shared.DictionaryDatabase());
        translators.push_back(std::move(translator));

        shared.translator.Set(Text::ReportType, std::string(reportTypes[i]));
        ASSERT_EQ(shared.translator.Execute(), 0);
        expected.push_back(TempFolder::Read(shared.Output()));
    }
    std::vector<int> results(kJobs * kRounds, -1);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kJobs; ++i) {
            threads.emplace_back([&, i] {
                for (int round = 0; round < kRounds; ++round)
                    results[round * kJobs + i] = translators[i]->Execute();
            });
        }
    }
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE(i);
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(results[round * kJobs + i], 0);
        EXPECT_EQ(translators[i]->Get(Text::ErrorMessage), std::nullopt);
        EXPECT_EQ(TempFolder::Read(shared / ("out" + std::to_string(i))), expected[i]);
    }
    EXPECT_EQ(shared.MapNames(), std::vector<std::string>{"850 - BLUEHERON"});
}

//! `text` with every time of a folder call's lines ("0.012 s") written as "<t> s": they differ from run to run.
std::string WithoutTimes(const std::string &text) {
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    std::string masked;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (digit(end))
            ++end;
        if (end > i && end + 6 <= text.size() && text[end] == '.' && digit(end + 1) && digit(end + 2) &&
            digit(end + 3) && text.compare(end + 4, 2, " s") == 0) {
            masked += "<t> s";
            i = end + 6;
        } else if (end > i) {
            masked.append(text, i, end - i);
            i = end;
        } else {
            masked += text[i++];
        }
    }
    return masked;
}

// ExecuteFolder does what the batch runner's folder call does: every file of the folder in name order, each into
// an output of its name with the format's extension and the bytes Execute writes for it, files that are no
// interchange skipped, a failed file no stop for the others. FolderReport holds the lines; ErrorMessage those of
// the failed files. Through the C interface, as the managed class calls it.
TEST(ParvolinFolder, TranslatesEveryFileOfAFolder) {
    Host host;
    const std::string in = host / "in";
    std::filesystem::create_directories(in);
    std::filesystem::copy_file(Fixture("x12/batch/po850.edi"), in + "/po 1.edi");
    std::filesystem::copy_file(Fixture("edifact/batch/orders.edi"), in + "/orders.edi");
    std::ofstream(in + "/notes.txt") << "not an interchange\n";
    std::ofstream(in + "/broken.edi") << "ISA*broken";

    std::unique_ptr<ParvolinHandle, void (*)(ParvolinHandle *)> handle(parvolin_create(), parvolin_destroy);
    parvolin_set_text(handle.get(), PARVOLIN_INPUT_FILE, in.c_str());
    parvolin_set_text(handle.get(), PARVOLIN_OUTPUT_FILE, (host / "out").c_str());
    parvolin_set_text(handle.get(), PARVOLIN_CONFIG_DB_FILE, host.ConfigDatabase().c_str());
    parvolin_set_text(handle.get(), PARVOLIN_REPORT_TYPE, "xml");
    EXPECT_EQ(parvolin_execute_folder(handle.get()), 1);
    const auto masked = [](const char *text) { return WithoutTimes(text ? text : "(null)"); };
    EXPECT_EQ(masked(parvolin_get_text(handle.get(), PARVOLIN_ERROR_MESSAGE)),
              "broken.edi: FAILED, <t> s\n"
              "ERROR: Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.");
    EXPECT_EQ(masked(parvolin_get_text(handle.get(), PARVOLIN_FOLDER_REPORT)),
              "broken.edi: FAILED, <t> s\n"
              "ERROR: Invalid  file. Unable to detect message separators. Check User's Manual on invalid  files.\n"
              "notes.txt: skipped, not an interchange file\n"
              "orders.edi: map \"ORDERS:D:96A:UN - 5412345000013:14\", 2 records, 0 findings, <t> s\n"
              "po 1.edi: map \"850 - BLUEHERON\", 2 records, 0 findings, <t> s\n"
              "Total: 4 files, 2 translated, 1 failed, 1 skipped, 4 records, 0 findings, <t> s");

    Host single;
    single.translator.Set(Text::ReportType, std::string("xml"));
    ASSERT_EQ(single.translator.Execute(), 0);
    EXPECT_EQ(TempFolder::Read(host / "out/po 1.xml"), TempFolder::Read(single.Output()));
    EXPECT_FALSE(std::filesystem::exists(host / "out/broken.xml"));
}

// What ExecuteFolder refuses: an input that is no folder, and the batch runner's refusals with their texts.
TEST(ParvolinFolder, RefusedCalls) {
    Host host;
    host.translator.Set(Text::InputFile, Fixture("x12/batch/po850.edi"));
    EXPECT_EQ(host.translator.ExecuteFolder(), 1);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage), std::string("ERROR: InputFile names no folder"));
    host.translator.Set(Text::InputFile, host / "db");
    host.translator.Set(Text::OutputFile, host / "db");
    EXPECT_EQ(host.translator.ExecuteFolder(), 1);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage),
              std::string("ERROR: The output folder is the input folder: the outputs would lie among the files they "
                          "come from"));
    host.translator.Set(Text::OutputFile, std::nullopt);
    EXPECT_EQ(host.translator.ExecuteFolder(), 1);
    EXPECT_EQ(host.translator.Get(Text::ErrorMessage), std::string("ERROR: Output file parameter is missing"));
}

} // namespace
