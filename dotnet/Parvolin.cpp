#include "dotnet/Parvolin.h"

#include "dotnet/EmptyEventSink.h"
#include "engine/run/FailureText.h"
#include "storage/Connection.h"
#include "storage/TableMappings.h"

namespace nxnet {

namespace {

// Every text the component gives of its own.
constexpr const char *kInputMissing = "ERROR: Input file parameter is missing";
constexpr const char *kOutputMissing = "ERROR: Output file parameter is missing";
constexpr const char *kUnexpected = "ERROR: unexpected error";

//! Opening a database creates a missing file, and an empty file at a path the host named would then stand in the
//! way of provisioning. The component reads databases the host made and creates none, so a missing database
//! fails here, as a connection failure on its path.
} // namespace

nxedi::ReportRun::ReportType Parvolin::FormatOf(const std::string &reportType) {
    if (reportType == "csv2")
        return nxedi::ReportRun::FormatCsvNoHeader;
    if (reportType == "csv3")
        return nxedi::ReportRun::FormatCsvVertical;
    if (reportType == "xml")
        return nxedi::ReportRun::FormatXml;
    if (reportType == "json")
        return nxedi::ReportRun::FormatJson;
    if (reportType == "jsonl")
        return nxedi::ReportRun::FormatJsonLines;
    return nxedi::ReportRun::FormatCsv;
}

const std::string &Parvolin::TextOf(Text property) const {
    static const std::string empty;
    const std::optional<std::string> &value = Get(property);
    return value ? *value : empty;
}

int Parvolin::Fail(std::string text) noexcept {
    try {
        Set(Text::ErrorMessage, std::move(text));
    } catch (...) {
        // Out of memory for the text itself: the result still tells the host that the call failed.
    }
    return 1;
}

nxedi::TranslationOptions Parvolin::Options() const {
    nxedi::TranslationOptions options;
    options.SetValidate(Get(Flag::Validate));
    options.SetQualifiers(Get(Flag::Qualifiers));
    options.SetEnvelope(Get(Flag::Envelope));
    options.SetRepeats(Get(Flag::Repeats));
    options.SetMaxOutputFactor(Get(Number::MaxOutputFactor));
    options.SetStructure(Get(Flag::Structure));
    options.SetFindingsPath(TextOf(Text::FindingsFile));
    return options;
}

int Parvolin::Execute() noexcept {
    try {
        // 1) Options and the debug flag.
        const nxedi::TranslationOptions options = Options();
        const bool debug = Get(Flag::Debug);

        // 2), 3) Paths, map name and format.
        const std::string &inputPath = TextOf(Text::InputFile);
        const std::string &outputPath = TextOf(Text::OutputFile);
        const std::string &mapName = TextOf(Text::MapName);
        const nxedi::ReportRun::ReportType format = FormatOf(TextOf(Text::ReportType));

        // 4), 5) The two paths a run cannot do without.
        if (inputPath.empty())
            return Fail(kInputMissing);
        if (outputPath.empty())
            return Fail(kOutputMissing);

        // 6), 7) Databases, map store, sink and run. The dictionary gives the column names and code meanings that
        // the desktop program and the batch runner use, so their maps apply here unchanged.
        const std::string &dictionaryPath = TextOf(Text::EDIDBFile);
        const std::string &configPath = TextOf(Text::ConfigDBFile);
        nxedi::TableMappings mappings(configPath, options);
        nxedi::EmptyEventSink sink(debug);
        nxedi::ReportRun run;
        nxsl::Connection::RequireExisting(configPath);
        if (!dictionaryPath.empty()) {
            nxsl::Connection::RequireExisting(dictionaryPath);
            // The file is read while the dictionary loads.
            run.ReadAhead(inputPath.c_str(), outputPath.c_str(), mappings, dictionaryPath);
            run.LoadDefinitions(dictionaryPath);
        }

        // 8) The run. Its result is always true; failures arrive as exceptions after the sink has dropped them.
        run.Run(format, inputPath.c_str(), outputPath.c_str(), mappings, dictionaryPath, sink, mapName);
        return 0;
    } catch (...) {
        // A storage failure's second line names the file and SQLite's description of the failure.
        return Fail(nxedi::CurrentFailureLines(kUnexpected));
    }
}

} // namespace nxnet
