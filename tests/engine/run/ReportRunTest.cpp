#include "engine/run/ReportRun.h"

#include "common/TempFolder.h"
#include "engine/sink/EventSink.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"
#include "storage/TableMappings.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using nxedi::ReportRun;

// Records every call a run makes, as "kind:detail" lines.
class RecordingSink : public nxedi::EventSink {
public:
    RecordingSink() : EventSink(true) {}

    void OnMessage(const std::string &text) override { events.push_back("message:" + text); }
    void OnDebugMessage(const std::string &text) override { events.push_back("debug:" + text); }
    void OnProgressStart(int total) override { events.push_back("start:" + std::to_string(total)); }
    void OnProgress(int position) override { events.push_back("progress:" + std::to_string(position)); }
    bool IsStopRequested() override {
        ++stopQueries;
        return stopAfter >= 0 && stopQueries > stopAfter;
    }
    void OnColumn(int, const std::string &, const std::string &name) override { events.push_back("column:" + name); }
    void OnCell(int, int row, const std::string &name, const char *value) override {
        if (onCell)
            onCell();
        events.push_back("cell:" + std::to_string(row) + ":" + name + "=" + (value ? value : "<null>"));
    }
    void BeginUpdate() override {}
    void EndUpdate() override {}

    //! The user messages only.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string &event : events)
            if (event.rfind("message:", 0) == 0)
                messages.push_back(event.substr(8));
        return messages;
    }
    int Count(const std::string &prefix) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const std::string &e) { return e.rfind(prefix, 0) == 0; }));
    }

    std::vector<std::string> events;
    //! IsStopRequested gives true from call stopAfter + 1 on; never when negative.
    int stopAfter = -1;
    int stopQueries = 0;
    std::function<void()> onCell;
};

// A provisioned per-user folder, an X12 850 input, and an output path that already holds an earlier output.
class ReportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        nxsl::ProvisionUserFolder(folder / "user");
        output = folder.Write("out.csv", "earlier output");
    }

    std::string Config() const { return folder / "user/config.db"; }
    std::string Dictionary() const { return folder / "user/edid.db"; }
    int SavedMaps() const {
        nxsl::Connection connection(Config());
        nxsl::Query query(connection);
        query.Prepare("SELECT COUNT(*) FROM mapnames");
        return query.Step() ? query.GetInt(0) : -1;
    }

    //! Runs the 850 fixture in `format` into `outputPath` and gives what the run threw, as text ("" when none).
    template <typename Exception = nxedi::ExceptionEdi>
    std::string RunExpectingFailure(int format, const std::string &outputPath) {
        nxedi::TableMappings mappings(Config(), options);
        try {
            run.Run(static_cast<ReportRun::ReportType>(format), input.c_str(), outputPath.c_str(), mappings,
                    Dictionary(), sink, "");
        } catch (const Exception &failure) {
            if constexpr (std::is_base_of_v<std::exception, Exception>)
                return "";
            else
                return failure.GetString();
        }
        ADD_FAILURE() << "the run did not fail";
        return "";
    }

    TempFolder folder;
    std::string input = std::string(PARVOLIN_FIXTURES) + "/x12/batch/po850.edi";
    std::string output;
    nxedi::TranslationOptions options;
    RecordingSink sink;
    ReportRun run;
};

// A complete run reports, in order: the start time, the transfer's detail lines, "Detected looping.", the
// summary, "Writing output...", then every column and cell of the table, "COMPLETE" and progress 0. Format 5
// builds and reports the whole table but leaves an empty output file (an earlier output does not survive).
TEST_F(ReportRunTest, CompleteRunReportsInOrderAndFormatNoneLeavesAnEmptyFile) {
    nxedi::TableMappings mappings(Config(), options);
    EXPECT_TRUE(run.Run(ReportRun::FormatNone, input.c_str(), output.c_str(), mappings, Dictionary(), sink, ""));

    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_TRUE(messages[0].rfind("Processing started at: ", 0) == 0) << messages[0];
    EXPECT_EQ(messages[1], "Map: [ 850 - BLUEHERON ]. Total  segments: [ 11 ]. Total output blocks or lines: [ 2 ].");
    EXPECT_EQ(messages[2], "Writing output...");
    EXPECT_EQ(messages[3], "COMPLETE");

    const auto at = [&](const std::string &event) {
        return std::find(sink.events.begin(), sink.events.end(), event) - sink.events.begin();
    };
    EXPECT_LT(at("debug:Before load map."), at("debug:After load map."));
    EXPECT_LT(at("debug:After load map."), at("debug:Detected looping."));
    EXPECT_LT(at("debug:Detected looping."), at("message:Writing output..."));
    EXPECT_LT(at("message:Writing output..."), at("column:BEG_11"));
    EXPECT_EQ(sink.Count("column:"), 17);
    EXPECT_EQ(sink.Count("cell:"), 34);
    EXPECT_EQ(sink.events[sink.events.size() - 3], "cell:1:PO1_77=XYZ-9");
    EXPECT_EQ(sink.events[sink.events.size() - 2], "message:COMPLETE");
    EXPECT_EQ(sink.events.back(), "progress:0");

    EXPECT_EQ(TempFolder::Read(output), "");
    EXPECT_EQ(SavedMaps(), 1);
}

// Every failure ends the same way: progress 0, the failure's text, "ERROR" (or "STOP" when a stop was asked
// for), and the exception itself reaches the caller.
TEST_F(ReportRunTest, UnknownFormatFailsAfterTheMapIsSavedWithoutTouchingTheOutput) {
    const std::string missing = folder / "never.csv";
    EXPECT_EQ(RunExpectingFailure(3, missing), "Unknown format.");
    const std::vector<std::string> tail(sink.events.end() - 3, sink.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"progress:0", "message:Unknown format.", "message:ERROR"}));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(SavedMaps(), 1);
}

// A stop that is asked for only after the last progress point of the translation pass (here the file is too
// short to have any) is still a stop: the map is not saved, no summary is sent, the output file is not
// touched, and the run fails with "Processing stopped." and "STOP" instead of completing.
TEST_F(ReportRunTest, StopSeenOnlyBeforeWritingEndsTheRunAsAStop) {
    sink.stopAfter = 0;
    EXPECT_EQ(RunExpectingFailure(ReportRun::FormatCsv, output), "Processing stopped.");
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "Processing stopped.");
    EXPECT_EQ(messages[2], "STOP");
    EXPECT_EQ(sink.Count("column:"), 0);
    EXPECT_EQ(TempFolder::Read(output), "earlier output");
    EXPECT_EQ(SavedMaps(), 0);
}

// JSON and JSON Lines are written from the interchange itself: no map is loaded or saved and the table is not
// reported; the run still ends with "COMPLETE". A stop asked for during the walk ends the run as a stop, with the
// earlier output left as it was.
TEST_F(ReportRunTest, JsonRunsWalkTheInterchangeWithoutAMap) {
    for (const ReportRun::ReportType format : {ReportRun::FormatJson, ReportRun::FormatJsonLines}) {
        SCOPED_TRACE(static_cast<int>(format));
        nxedi::TableMappings mappings(Config(), options);
        const std::string json = folder / "out.json";
        EXPECT_TRUE(run.Run(format, input.c_str(), json.c_str(), mappings, Dictionary(), sink, ""));
        const std::string text = TempFolder::Read(json);
        EXPECT_NE(text.find("{\"tag\":\"BEG\""), std::string::npos) << text;
        EXPECT_EQ(text.rfind(format == ReportRun::FormatJson ? "{\"format\":\"parvolin-edi\"" : "{\"interchange\":", 0),
                  0u);
        EXPECT_EQ(sink.Messages().back(), "COMPLETE");
        EXPECT_EQ(sink.Count("column:"), 0);
        EXPECT_EQ(SavedMaps(), 0);
    }

    std::string large;
    for (int item = 0; item < 100; ++item)
        large += "PO1*" + std::to_string(item) + "*1*EA*1**VP*X~";
    std::string text = TempFolder::Read(input);
    text.insert(text.find("CTT"), large);
    const std::string bigger = folder.Write("bigger.edi", text);
    input = bigger;
    sink.stopAfter = 1;
    EXPECT_EQ(RunExpectingFailure(ReportRun::FormatJson, output), "Processing stopped.");
    EXPECT_EQ(sink.Messages().back(), "STOP");
    EXPECT_EQ(TempFolder::Read(output), "earlier output");
}

// An output file that cannot be created, or whose bytes cannot all be written (a full device, seen only when the
// adapter is closed), fails the run instead of completing it.
TEST_F(ReportRunTest, OutputThatCannotBeWrittenFailsTheRun) {
    std::vector<std::string> paths = {folder / "missing/out.csv", std::string(), "/dev/full"};
    if (RunsOnWindows())
        paths.pop_back(); // Windows has no device that is always full
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        sink.events.clear();
        EXPECT_EQ(RunExpectingFailure(ReportRun::FormatXml, path), "Unable to write output file.");
        const std::vector<std::string> messages = sink.Messages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[messages.size() - 2], "Unable to write output file.");
        EXPECT_EQ(messages.back(), "ERROR");
    }
}

// The output file appears only when complete. A run that fails while the table is written (here the sink fails
// at the first cell, after the adapter has received every byte) or that is stopped at its last stop query
// leaves the earlier output as it was and no other file beside it.
TEST_F(ReportRunTest, FailedOrStoppedRunLeavesTheEarlierOutputAndNoPartialFile) {
    const auto filesInFolder = [&] {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = filesInFolder();

    sink.onCell = [] { throw std::runtime_error("killed while writing"); };
    EXPECT_EQ(RunExpectingFailure<std::runtime_error>(ReportRun::FormatCsv, output), "");
    EXPECT_EQ(sink.Messages().back(), "ERROR");
    EXPECT_EQ(TempFolder::Read(output), "earlier output");
    EXPECT_EQ(filesInFolder(), before);

    const std::string fresh = folder / "fresh.csv";
    EXPECT_EQ(RunExpectingFailure<std::runtime_error>(ReportRun::FormatXml, fresh), "");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(filesInFolder(), before);

    sink.onCell = nullptr;
    sink.stopAfter = sink.stopQueries + 1; // the transfer asks once more, then the run before it writes
    EXPECT_EQ(RunExpectingFailure(ReportRun::FormatCsv, output), "Processing stopped.");
    EXPECT_EQ(TempFolder::Read(output), "earlier output");
    EXPECT_EQ(filesInFolder(), before);
}

// An output path that names the input file, config.db or edid.db, or a file SQLite keeps beside a database, is
// refused before anything is read, so none of them is touched and no map is saved.
TEST_F(ReportRunTest, OutputThatNamesTheInputOrADatabaseIsRefused) {
    const std::string copy = folder.Write("po.edi", TempFolder::Read(input));
    input = copy;
    const struct {
        std::string output;
        const char *text;
    } cases[] = {
        {copy, "The output file is the input file; choose another output file."},
        {folder / "user/../user/config.db",
         "The output file is the map database config.db; choose another output file."},
        {Dictionary(), "The output file is the dictionary database edid.db; choose another output file."},
        {folder / "user/config.db-wal",
         "The output file belongs to the map database config.db; choose another output file."},
        {Dictionary() + "-journal",
         "The output file belongs to the dictionary database edid.db; choose another output file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        sink.events.clear();
        const std::string bytes = TempFolder::Read(c.output);
        EXPECT_EQ(RunExpectingFailure(ReportRun::FormatCsv, c.output), c.text);
        EXPECT_EQ(sink.Messages().back(), "ERROR");
        EXPECT_EQ(TempFolder::Read(c.output), bytes);
        EXPECT_EQ(SavedMaps(), 0);
    }
}

// Failures of the storage layer and failures of any other kind are reported and rethrown unchanged; the latter
// with a fixed text.
TEST_F(ReportRunTest, StorageAndOtherFailuresAreReportedAndRethrown) {
    std::filesystem::remove(Config());
    nxsl::Connection(Config()).Execute("CREATE TABLE unrelated (x)");
    const std::string text = RunExpectingFailure<nxsl::ExceptionSl>(ReportRun::FormatCsv, output);
    EXPECT_EQ(text, "Error: 1,. SQL: SELECT * FROM mapnames WHERE identity = '850 - BLUEHERON'");
    EXPECT_EQ(sink.Messages().back(), "ERROR");
    EXPECT_EQ(sink.Messages()[sink.Messages().size() - 2], text);

    std::filesystem::remove(Config());
    nxsl::ProvisionUserFolder(folder / "user");
    sink.events.clear();
    sink.onCell = [] { throw std::runtime_error("sink failed"); };
    nxedi::TableMappings mappings(Config(), options);
    EXPECT_THROW(run.Run(ReportRun::FormatCsv, input.c_str(), output.c_str(), mappings, Dictionary(), sink, ""),
                 std::runtime_error);
    const std::vector<std::string> tail(sink.events.end() - 3, sink.events.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  "progress:0", "message:Error during processing. Make sure input file and output directories exist.",
                  "message:ERROR"}));
}

// A file read ahead while the dictionary loads leaves the run as it is when the run reads the file itself: the same
// events, failure and output, whether the file read ahead is the run's, another one (dropped), one that cannot be
// read, or the run's own input where the run refuses the output path.
TEST_F(ReportRunTest, FileReadAheadRunsAsIfTheRunReadIt) {
    const std::string other = std::string(PARVOLIN_FIXTURES) + "/x12/batch/po850-grown.edi";
    const std::string missing = folder / "missing.edi";
    struct Case {
        std::string readAhead;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {input, input, output},   {other, input, output}, {missing, missing, output},
        {input, missing, output}, {input, input, input},
    };
    // The events of a run from a fresh map store (the time it started left out), what it threw, and its output.
    const auto runOnce = [&](const Case &c, bool ahead) {
        std::filesystem::remove(Config());
        nxsl::ProvisionUserFolder(folder / "user");
        std::filesystem::remove(output);
        sink.events.clear();
        nxedi::TableMappings mappings(Config(), options);
        ReportRun fresh;
        if (ahead)
            fresh.ReadAhead(c.readAhead.c_str(), c.output.c_str(), mappings, Dictionary());
        fresh.LoadDefinitions(Dictionary());
        std::string failure;
        try {
            fresh.Run(ReportRun::FormatCsv, c.input.c_str(), c.output.c_str(), mappings, Dictionary(), sink, "");
        } catch (const nxedi::ExceptionEdi &e) {
            failure = e.GetString();
        }
        std::vector<std::string> events = sink.events;
        if (!events.empty() && events.front().rfind("message:Processing started at: ", 0) == 0)
            events.front() = "message:Processing started at: ";
        events.push_back("threw:" + failure);
        events.push_back("output:" + (std::filesystem::exists(output) ? TempFolder::Read(output) : "<none>"));
        return events;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readAhead + " read ahead, " + c.input + " run into " + c.output);
        EXPECT_EQ(runOnce(c, true), runOnce(c, false));
    }
    // The cases ran what they were meant to: a complete run, and the failures of reading and of the output path.
    EXPECT_EQ(runOnce(cases[0], true).back().rfind("output:\"BEG", 0), 0u);
    EXPECT_EQ(runOnce(cases[2], true).end()[-2], "threw:Invalid  file. Unable to detect message separators. Check "
                                                 "User's Manual on invalid  files.");
    EXPECT_EQ(runOnce(cases[4], true).end()[-2],
              "threw:The output file is the input file; choose another output file.");
}

// LoadDefinitions reads the four dictionary tables and appends to what the object holds; a database without
// them fails with the storage layer's exception.
TEST_F(ReportRunTest, LoadDefinitionsAppendsTheDictionary) {
    {
        nxsl::Connection connection(Dictionary());
        connection.Execute("INSERT INTO ediSegments VALUES ('Name', 'N1', 2);"
                           "INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES ('98', 'Entity "
                           "Identifier Code', 'N1', 1);"
                           "INSERT INTO ediSubelements VALUES ('C040', '128', 1);"
                           "INSERT INTO ediDefinitions VALUES ('98', 'Ship To', 'ST');");
    }
    run.LoadDefinitions(Dictionary());
    run.LoadDefinitions(Dictionary());
    EXPECT_EQ(run.Definitions().SegmentCount(), 2u);
    EXPECT_EQ(run.Definitions().ElementCount(), 2u);
    EXPECT_EQ(run.Definitions().SubElementCount(), 2u);
    EXPECT_EQ(run.Definitions().CodeDefinitionCount(), 2u);

    const std::string empty = folder / "empty.db";
    nxsl::Connection(empty).Execute("CREATE TABLE unrelated (x)");
    EXPECT_THROW(run.LoadDefinitions(empty), nxsl::ExceptionSl);
}

} // namespace
