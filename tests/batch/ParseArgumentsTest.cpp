#include "batch/BatchRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nxedi::ReportRun;

nxbatch::BatchSettings Parse(const std::vector<const char *> &arguments) {
    return nxbatch::ParseArguments(static_cast<int>(arguments.size()), arguments.data());
}

// Whole-argument switches match only their exact, case-sensitive text. Each argument is tested against every
// switch, and a later match overwrites an earlier one, so the last format switch wins.
TEST(BatchSwitches, WholeArgumentSwitchesMatchExactlyAndLaterWins) {
    struct Case {
        std::vector<const char *> arguments;
        ReportRun::ReportType format;
        bool validate, qualifiers, envelope, debug;
        bool repeats = false;
    };
    const Case cases[] = {
        {{"ParvolinBatch", "-input=a", "-output=b"}, ReportRun::FormatCsv, false, false, false, false},
        {{"ParvolinBatch", "-csv2"}, ReportRun::FormatCsvNoHeader, false, false, false, false},
        {{"ParvolinBatch", "-csv3"}, ReportRun::FormatCsvVertical, false, false, false, false},
        {{"ParvolinBatch", "-xml"}, ReportRun::FormatXml, false, false, false, false},
        {{"ParvolinBatch", "-csv2", "-xml"}, ReportRun::FormatXml, false, false, false, false},
        {{"ParvolinBatch", "-json"}, ReportRun::FormatJson, false, false, false, false},
        {{"ParvolinBatch", "-jsonl"}, ReportRun::FormatJsonLines, false, false, false, false},
        {{"ParvolinBatch", "-xml", "-csv2"}, ReportRun::FormatCsvNoHeader, false, false, false, false},
        {{"ParvolinBatch", "-XML", "-Csv2", "xml", "-xml ", "--xml"}, ReportRun::FormatCsv, false, false, false, false},
        {{"ParvolinBatch", "-validate", "-qualifiers", "-envelope", "-debug", "-repeats"},
         ReportRun::FormatCsv,
         true,
         true,
         true,
         true,
         true},
        {{"ParvolinBatch", "-repeats"}, ReportRun::FormatCsv, false, false, false, false, true},
        {{"ParvolinBatch", "-validate=yes", "x-debug", "-Envelope", "-Repeats", "-repeat", "-repeats=1"},
         ReportRun::FormatCsv,
         false,
         false,
         false,
         false},
        // The program's own path is an argument like any other.
        {{"-xml", "-debug"}, ReportRun::FormatXml, false, false, false, true},
    };
    for (const Case &c : cases) {
        const std::string label = ::testing::PrintToString(c.arguments);
        const nxbatch::BatchSettings settings = Parse(c.arguments);
        EXPECT_EQ(settings.format, c.format) << label;
        EXPECT_EQ(settings.options.GetValidate(), c.validate) << label;
        EXPECT_EQ(settings.options.GetQualifiers(), c.qualifiers) << label;
        EXPECT_EQ(settings.options.GetEnvelope(), c.envelope) << label;
        EXPECT_EQ(settings.options.GetRepeats(), c.repeats) << label;
        EXPECT_EQ(settings.debug, c.debug) << label;
    }
}

// A value switch matches wherever its text occurs in an argument; its value is everything after the first
// occurrence, possibly empty, and a later argument overwrites an earlier value. Only the switch that occurs first
// in an argument counts: its value may hold the text of another switch without setting it, so a file name never
// picks the output file (or the input, or the map).
TEST(BatchSwitches, ValueSwitchesAreFoundAnywhereInAnArgument) {
    struct Case {
        std::vector<const char *> arguments;
        const char *input, *output, *map;
        const char *maxOutput = "";
    };
    const Case cases[] = {
        {{"ParvolinBatch", "-input=in.edi", "-output=out.csv", "-map=ORDERS"}, "in.edi", "out.csv", "ORDERS"},
        {{"ParvolinBatch", "x-map=ABC"}, "", "", "ABC"},
        {{"ParvolinBatch", "-input=in-output=o.csv"}, "in-output=o.csv", "", ""},
        {{"ParvolinBatch", "-input=po-output=victim", "-output=o.csv"}, "po-output=victim", "o.csv", ""},
        {{"ParvolinBatch", "-output=o.csv", "-input=po-output=victim"}, "po-output=victim", "o.csv", ""},
        {{"ParvolinBatch", "-map=M-input=x-output=y"}, "", "", "M-input=x-output=y"},
        {{"ParvolinBatch", "x-output=o-map=m"}, "", "o-map=m", ""},
        {{"ParvolinBatch", "dir/-map=a-input=i"}, "", "", "a-input=i"},
        {{"ParvolinBatch", "-input=a-input=b"}, "a-input=b", "", ""},
        {{"ParvolinBatch", "-input=", "-output=o"}, "", "o", ""},
        {{"ParvolinBatch", "-input=first", "-input=second"}, "second", "", ""},
        {{"ParvolinBatch", "-input=first", "-input="}, "", "", ""},
        {{"ParvolinBatch", "-map=a b=c"}, "", "", "a b=c"},
        {{"ParvolinBatch", "-Input=x", "-input", "input=x"}, "", "", ""},
        {{"/opt/-output=/tmp/p", "-input=i"}, "i", "/tmp/p", ""},
        // -max-output= holds the text of -output=, which comes later in the argument and so does not count.
        {{"ParvolinBatch", "-max-output=10", "-output=o"}, "", "o", "", "10"},
        {{"ParvolinBatch", "-output=o", "-max-output=0"}, "", "o", "", "0"},
        {{"ParvolinBatch", "-output=a-max-output=5"}, "", "a-max-output=5", ""},
    };
    for (const Case &c : cases) {
        const std::string label = ::testing::PrintToString(c.arguments);
        const nxbatch::BatchSettings settings = Parse(c.arguments);
        EXPECT_EQ(settings.inputPath, c.input) << label;
        EXPECT_EQ(settings.outputPath, c.output) << label;
        EXPECT_EQ(settings.mapName, c.map) << label;
        EXPECT_EQ(settings.maxOutput, c.maxOutput) << label;
    }
}

// -structure matches only its exact text, as the other whole-argument switches; -findings= takes the rest of its
// argument, and a -findings= that holds "-output=" later on names a findings file, not the output.
TEST(BatchSwitches, StructureAndFindings) {
    EXPECT_TRUE(Parse({"ParvolinBatch", "-structure"}).options.GetStructure());
    EXPECT_FALSE(Parse({"ParvolinBatch", "-Structure", "-structure=1", "structure"}).options.GetStructure());
    const nxbatch::BatchSettings settings = Parse({"ParvolinBatch", "-findings=f-output=x.csv", "-output=o"});
    EXPECT_EQ(settings.findingsPath, "f-output=x.csv");
    EXPECT_EQ(settings.outputPath, "o");
    EXPECT_FALSE(settings.options.GetStructure());
}

// The switches of folder calls read like the others: -recursive as a whole argument, the rest as value
// switches, of which only the first in an argument counts. "-maps=" is not "-map=".
TEST(BatchSwitches, FolderSwitches) {
    const char *const argv[] = {"ParvolinBatch", "-recursive",     "-jobs=4",         "-split=message",
                                "-shard=2/4",    "-maps=readonly", "-input=in-jobs=9"};
    const nxbatch::BatchSettings settings = nxbatch::ParseArguments(7, argv);
    EXPECT_TRUE(settings.recursive);
    EXPECT_EQ(settings.jobs, "4");
    EXPECT_EQ(settings.split, "message");
    EXPECT_EQ(settings.shard, "2/4");
    EXPECT_EQ(settings.maps, "readonly");
    EXPECT_EQ(settings.mapName, "");
    EXPECT_EQ(settings.inputPath, "in-jobs=9");

    const char *const others[] = {"ParvolinBatch", "-Recursive", "-recursive=yes"};
    EXPECT_FALSE(nxbatch::ParseArguments(3, others).recursive);
}

} // namespace
