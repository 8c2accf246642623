#include "batch/BatchRunner.h"

#include "batch/FolderRun.h"
#include "common/FileUtil.h"
#include "common/UserFolder.h"
#include "engine/run/ConsoleEventSink.h"
#include "engine/run/FailureText.h"
#include "storage/Connection.h"
#include "storage/TableMappings.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace nxbatch {

namespace {

// Every text the program prints of its own.
constexpr const char *kBanner = "Parvolin command line batch runner";
constexpr const char *kErrorPrefix = "ERROR: ";
constexpr const char *kMissingParameters = "Missing parameters";
constexpr const char *kInputMissing = "Input file parameter is missing";
constexpr const char *kOutputMissing = "Output file parameter is missing";
constexpr const char *kNoUserFolder = "unable to retrieve user directory";
constexpr const char *kUnexpected = "unexpected error";
constexpr const char *kBadOutputFactor = "-max-output= takes a whole number of times the input's size, such as "
                                         "-max-output=1000, or -max-output=0 for no limit";
constexpr const char *kProvisionHint = "Run ParvolinProvision once to prepare the per-user folder and its databases.";
constexpr const char *kUsage = "Usage: ParvolinBatch -input=FILE -output=FILE [switches]\n"
                               "       ParvolinBatch -input=FOLDER -output=FOLDER [switches]\n"
                               "  -input=FILE    the X12 or EDIFACT interchange file to translate\n"
                               "  -output=FILE   the file to write\n"
                               "  -map=NAME      the translation map to use (default: the map of the file's identity)\n"
                               "  -csv2          CSV without the line of column names\n"
                               "  -csv3          vertical CSV, one line per column\n"
                               "  -xml           XML (default: CSV with a line of column names)\n"
                               "  -json          the interchange as one JSON document, every value named\n"
                               "  -jsonl         JSON Lines, one object per message\n"
                               "  -validate      check the interchange envelopes and print the findings\n"
                               "  -structure     check each message against its structure and print the findings;\n"
                               "                 exit code 2 when a finding is an error\n"
                               "  -findings=FILE write every finding to FILE as CSV\n"
                               "  -qualifiers    also write qualifier and identifier fields\n"
                               "  -envelope      also translate the X12 envelope segments\n"
                               "  -repeats       repeated values in numbered columns\n"
                               "  -max-output=N  write at most N times the input's size and 16 MiB more\n"
                               "                 (default: 256; 0: no limit)\n"
                               "  -debug         print the detail messages of the run\n"
                               "  -split=PART    one output per interchange, group or message (PART), named\n"
                               "                 NAME.0001.csv, NAME.0002.csv, ... after the output's NAME.csv\n"
                               "With a folder as input, every interchange file in it, in name order, each into a\n"
                               "file of the same name in the output folder:\n"
                               "  -recursive     also the files of its subfolders\n"
                               "  -jobs=N        translate N files at once (default: one per core)\n"
                               "  -watch         keep translating the files that appear in the folder, moving\n"
                               "                 each into its done/ or failed/ subfolder; Ctrl+C ends it\n"
                               "  -shard=K/N     only every N-th file from the K-th (K from 1 to N), so that N\n"
                               "                 workers share one folder\n"
                               "  -maps=readonly use the maps as they are and save nothing; name the files\n"
                               "                 whose maps lack fields (also for one file)\n";

//! The exit code of a completed run whose structure check found an error.
constexpr int kFoundErrors = 2;

constexpr const char *kConfigDatabase = "config.db";
constexpr const char *kDictionaryDatabase = "edid.db";

//! A switch that matches only an argument equal to it.
struct WholeSwitch {
    std::string_view text;
    void (*apply)(BatchSettings &);
};

//! A switch that matches wherever its text occurs in an argument; its value is the rest of the argument.
struct ValueSwitch {
    std::string_view text;
    std::string BatchSettings::*value;
};

// The switches in the order in which each argument is tested against them: the whole-argument switches, then
// the value switches.
constexpr WholeSwitch kWholeSwitches[] = {
    {"-validate", [](BatchSettings &s) { s.options.SetValidate(true); }},
    {"-structure", [](BatchSettings &s) { s.options.SetStructure(true); }},
    {"-qualifiers", [](BatchSettings &s) { s.options.SetQualifiers(true); }},
    {"-envelope", [](BatchSettings &s) { s.options.SetEnvelope(true); }},
    {"-repeats", [](BatchSettings &s) { s.options.SetRepeats(true); }},
    {"-debug", [](BatchSettings &s) { s.debug = true; }},
    {"-recursive", [](BatchSettings &s) { s.recursive = true; }},
    {"-watch", [](BatchSettings &s) { s.watch = true; }},
    {"-csv2", [](BatchSettings &s) { s.format = nxedi::ReportRun::FormatCsvNoHeader; }},
    {"-csv3", [](BatchSettings &s) { s.format = nxedi::ReportRun::FormatCsvVertical; }},
    {"-xml", [](BatchSettings &s) { s.format = nxedi::ReportRun::FormatXml; }},
    {"-json", [](BatchSettings &s) { s.format = nxedi::ReportRun::FormatJson; }},
    {"-jsonl", [](BatchSettings &s) { s.format = nxedi::ReportRun::FormatJsonLines; }},
};
// clang-format off
constexpr ValueSwitch kValueSwitches[] = {
    {"-input=", &BatchSettings::inputPath},
    {"-output=", &BatchSettings::outputPath},
    {"-map=", &BatchSettings::mapName},
    {"-max-output=", &BatchSettings::maxOutput},
    {"-jobs=", &BatchSettings::jobs},
    {"-split=", &BatchSettings::split},
    {"-shard=", &BatchSettings::shard},
    {"-maps=", &BatchSettings::maps},
    {"-findings=", &BatchSettings::findingsPath},
};
// clang-format on

//! The factor of -max-output=: a decimal number of up to nine digits; none for any other text.
std::optional<int> OutputFactor(const std::string &text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

//! Prints "ERROR: " and the text as one line and gives exit code 1.
int Fail(const std::string &text) {
    std::cout << kErrorPrefix << text << '\n';
    return 1;
}

//! The batch runner reads the per-user folder but never creates anything in it. Opening a database creates a
//! missing file, and an empty file would then stand in the way of provisioning, so a missing database fails
//! here, as a connection failure on its path.
} // namespace

BatchSettings ParseArguments(int argc, const char *const *argv) {
    BatchSettings settings;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        for (const WholeSwitch &option : kWholeSwitches) {
            if (argument == option.text)
                option.apply(settings);
        }
        // Only the value switch that occurs first in an argument counts, and its value is never searched for
        // further switches: a file name that happens to hold "-output=" must not pick another output file.
        const ValueSwitch *first = nullptr;
        std::size_t firstAt = std::string_view::npos;
        for (const ValueSwitch &option : kValueSwitches) {
            if (const std::size_t at = argument.find(option.text); at < firstAt) {
                first = &option;
                firstAt = at;
            }
        }
        if (first != nullptr)
            settings.*first->value = std::string(argument.substr(firstAt + first->text.size()));
    }
    return settings;
}

int RunBatch(int argc, const char *const *argv) {
    std::cout << '\n' << kBanner << "\n\n";

    if (argc < 3) {
        Fail(kMissingParameters);
        std::cout << kUsage;
        return 1;
    }
    BatchSettings settings = ParseArguments(argc, argv);
    if (settings.inputPath.empty())
        return Fail(kInputMissing);
    if (settings.outputPath.empty())
        return Fail(kOutputMissing);
    if (!settings.maxOutput.empty()) {
        const std::optional<int> factor = OutputFactor(settings.maxOutput);
        if (!factor)
            return Fail(kBadOutputFactor);
        settings.options.SetMaxOutputFactor(*factor);
    }

    settings.options.SetFindingsPath(settings.findingsPath);

    const auto folder = nxco::UserFolder();
    if (!folder)
        return Fail(kNoUserFolder);
    const std::string configPath = *folder + "/" + kConfigDatabase;
    const std::string dictionaryPath = *folder + "/" + kDictionaryDatabase;
    if (nxco::FileUtil::FolderExists(settings.inputPath) || !settings.split.empty() || !settings.maps.empty() ||
        settings.watch)
        return FolderRun(settings, configPath, dictionaryPath, std::cout).Execute();

    int errorFindings = 0;
    try {
        nxedi::ConsoleEventSink sink(settings.debug);
        nxedi::TableMappings mappings(configPath, settings.options);
        nxedi::ReportRun run;
        // The dictionary gives the column names and code meanings that the desktop program uses, so maps
        // designed there apply here unchanged.
        nxsl::Connection::RequireExisting(configPath);
        nxsl::Connection::RequireExisting(dictionaryPath);
        // The file is read while the dictionary loads.
        run.ReadAhead(settings.inputPath.c_str(), settings.outputPath.c_str(), mappings, dictionaryPath);
        run.LoadDefinitions(dictionaryPath);
        run.Run(settings.format, settings.inputPath.c_str(), settings.outputPath.c_str(), mappings, dictionaryPath,
                sink, settings.mapName);
        errorFindings = run.ErrorFindings();
    } catch (...) {
        // A storage failure's fixed text leaves out which file SQLite refused and why; a line of its own says it.
        const nxedi::FailureReport failure = nxedi::CurrentFailure(kUnexpected);
        Fail(failure.text);
        if (!failure.detail.empty())
            std::cout << failure.detail << '\n';
        // The program never makes the folder or its databases; a user who has not yet run the provisioning
        // tool learns here which command does.
        if (!nxco::FileUtil::RegularFileExists(configPath) || !nxco::FileUtil::RegularFileExists(dictionaryPath))
            std::cout << kProvisionHint << '\n';
        return 1;
    }
    std::cout << '\n';
    // A run that completed with the structure check tells an error among its findings by its exit code.
    return settings.options.GetStructure() && errorFindings > 0 ? kFoundErrors : 0;
}

} // namespace nxbatch
