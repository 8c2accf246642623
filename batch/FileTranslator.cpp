#include "batch/FileTranslator.h"

#include "batch/FolderEventSink.h"
#include "engine/run/FailureText.h"
#include "storage/ExceptionEdi.h"
#include "storage/TableMappings.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace nxbatch {

namespace {

constexpr const char *kErrorPrefix = "ERROR: ";
constexpr const char *kUnexpected = "unexpected error";
constexpr const char *kNoOutputFolder = "Unable to create the output folder ";

} // namespace

FileTranslator::FileTranslator(const BatchSettings &settings, const std::string &configPath,
                               const std::string &dictionaryPath)
    : settings(settings), configPath(configPath), dictionaryPath(dictionaryPath) {}

FileTranslator::~FileTranslator() = default;

FileOutcome FileTranslator::Translate(const FolderEntry &entry, const std::string &outputPath) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    outcome.relative = entry.relative;
    FolderEventSink sink(settings.debug);
    try {
        const std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
            std::filesystem::create_directories(folder, error);
            if (!std::filesystem::is_directory(folder, error))
                throw nxedi::ExceptionEdi(kNoOutputFolder + folder.string() + ".");
        }
        if (!run) {
            auto loaded = std::make_unique<nxedi::ReportRun>();
            loaded->LoadDefinitions(dictionaryPath);
            run = std::move(loaded);
        }
        nxedi::TableMappings mappings(configPath, settings.options);
        run->Run(settings.format, entry.path.c_str(), outputPath.c_str(), mappings, dictionaryPath, sink,
                 settings.mapName);
        outcome.state = FileOutcome::State::Translated;
        outcome.mapName = mappings.MapName();
        outcome.records = sink.Records();
    } catch (...) {
        const nxedi::FailureReport failure = nxedi::CurrentFailure(kUnexpected);
        outcome.state = FileOutcome::State::Failed;
        outcome.failure = kErrorPrefix + failure.text + "\n";
        if (!failure.detail.empty())
            outcome.failure += failure.detail + "\n";
    }
    outcome.log = sink.Lines();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

} // namespace nxbatch
