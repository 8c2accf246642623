/*
 * Turns one input file into one output, or into one output per part, and reports the result as a
 * FileOutcome. Translate prepares the output folder and the ReportRun, which it keeps for later
 * files, then calls TranslateOne directly or goes through TranslateParts, which calls it for each
 * part by way of a temporary file. Both helpers fill the same outcome, share one sink and signal
 * failure by throwing; Translate catches that and turns it into the failure text.
 */
#include "batch/FileTranslator.h"

#include "batch/FolderEventSink.h"
#include "batch/PathText.h"
#include "engine/run/FailureText.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/EdiFileReader.h"
#include "storage/ExceptionEdi.h"
#include "storage/TableMapField.h"
#include "storage/TableMappings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace nxbatch {

namespace {

constexpr const char *kErrorPrefix = "ERROR: ";
constexpr const char *kUnexpected = "unexpected error";
constexpr const char *kNoOutputFolder = "Unable to create the output folder ";
constexpr const char *kNoPartFolder = "Unable to make a temporary folder for the parts of the file.";
constexpr const char *kNoPartFile = "Unable to write a part of the file to the temporary folder.";

//! A fresh folder in the system's temporary folder for the parts of split files, removed with its content at the
//! end.
class PartFolder {
public:
    PartFolder() {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        // create_directory gives false without an error when the name is already taken, so another
        // random name is tried, up to 100 times; a real error ends the loop at once. The folder is
        // thus one that this object created itself, which matters because the destructor deletes
        // it with all its content.
        for (int attempt = 0; !error && attempt < 100 && path.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("parvolin-parts-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error))
                path = candidate;
        }
        if (path.empty())
            throw nxedi::ExceptionEdi(kNoPartFolder);
    }
    ~PartFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PartFolder(const PartFolder &) = delete;
    PartFolder &operator=(const PartFolder &) = delete;

    //! Writes `bytes` as the one part file and gives its path.
    std::string Write(const std::string &bytes) const {
        const std::string file = PathText::FromPath(path / "part.edi");
        // Each part goes to the same file name and trunc drops the one before, so a returned path
        // holds its part only until the next Write.
        std::ofstream out(path / "part.edi", std::ios::binary | std::ios::trunc);
        out << bytes;
        // Bytes may still sit in the stream's buffer; flushing before the test makes a full disk
        // show up here and not as a cut-off part in the translation.
        if (!out.flush())
            throw nxedi::ExceptionEdi(kNoPartFile);
        return file;
    }

private:
    std::filesystem::path path;
};

//! Makes the folder of `outputPath` when it is missing.
void MakeOutputFolder(const std::string &outputPath) {
    const std::filesystem::path folder = PathText::ToPath(outputPath).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error))
        return;
    // The result is left unread and the folder tested again, since another thread may create the
    // same folder in between; only its absence afterwards counts as a failure.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        throw nxedi::ExceptionEdi(kNoOutputFolder + PathText::FromPath(folder) + ".");
}

} // namespace

FileTranslator::FileTranslator(const BatchSettings &settings, const std::string &configPath,
                               const std::string &dictionaryPath)
    : settings(settings), configPath(configPath), dictionaryPath(dictionaryPath),
      split(InterchangeSplitter::LevelOf(settings.split)) {}

FileTranslator::~FileTranslator() = default;

std::string FileTranslator::PartName(const std::string &outputPath, int number) {
    // The number is padded to four digits but never cut: 7 gives ".0007" and 12345 gives ".12345".
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%04d", number);
    const std::size_t slash = outputPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = outputPath.rfind('.');
    // A dot in a folder name or at the start of the file name begins no extension, so "out.d/po"
    // gives "out.d/po.0001".
    if (dot == std::string::npos || dot <= nameStart)
        return outputPath + suffix;
    return outputPath.substr(0, dot) + suffix + outputPath.substr(dot);
}

FileOutcome FileTranslator::Translate(const FolderEntry &entry, const std::string &outputPath) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    outcome.relative = entry.relative;
    FolderEventSink sink(settings.debug);
    try {
        MakeOutputFolder(outputPath);
        if (!run) {
            auto loaded = std::make_unique<nxedi::ReportRun>();
            if (!dictionaryPath.empty())
                loaded->LoadDefinitions(dictionaryPath);
            run = std::move(loaded);
        }
        if (split)
            TranslateParts(entry, outputPath, sink, outcome);
        else
            TranslateOne(entry.path.c_str(), outputPath, sink, outcome);
        outcome.state = FileOutcome::State::Translated;
    } catch (...) {
        const nxedi::FailureReport failure = nxedi::CurrentFailure(kUnexpected);
        outcome.state = FileOutcome::State::Failed;
        outcome.failure = kErrorPrefix + failure.text + "\n";
        if (!failure.detail.empty())
            outcome.failure += failure.detail + "\n";
    }
    // Taken after the catch, so a failed file also keeps the messages that its run gave before
    // failing.
    outcome.log = sink.Lines();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

void FileTranslator::TranslateOne(const char *inputPath, const std::string &outputPath, FolderEventSink &sink,
                                  FileOutcome &outcome) {
    nxedi::TableMappings mappings(configPath, settings.options);
    run->Run(settings.format, inputPath, outputPath.c_str(), mappings, dictionaryPath, sink, settings.mapName);
    if (std::find(outcome.maps.begin(), outcome.maps.end(), mappings.MapName()) == outcome.maps.end())
        outcome.maps.push_back(mappings.MapName());
    // Assigned, not added, because the sink already sums over the parts of a file: parts of 3 and
    // 4 rows make it give 3, then 7, where adding would end at 10. The findings below are read
    // from the run after each part and are added.
    outcome.records = sink.Records();
    if (settings.options.GetStructure())
        outcome.findings += run->ErrorFindings();
    if (!settings.options.GetSaveMaps()) {
        for (int f = 0; f < mappings.FieldCount(); ++f)
            outcome.fieldsNotSaved += mappings.Field(f)->IsStored() ? 0 : 1;
    }
}

void FileTranslator::TranslateParts(const FolderEntry &entry, const std::string &outputPath, FolderEventSink &sink,
                                    FileOutcome &outcome) {
    // Only the part texts outlive the block below; the parsed document is freed before the first
    // part is translated.
    std::vector<std::string> parts;
    {
        // The file is read as its run would read it, so a file that cannot be read fails with the same text.
        const std::unique_ptr<nxedi::EdiDocument> document = nxedi::EdiFileReader().Read(entry.path.c_str());
        parts = InterchangeSplitter::Split(*document, *split);
    }
    PartFolder folder;
    std::vector<std::string> written;
    try {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const std::string target = PartName(outputPath, static_cast<int>(p) + 1);
            const std::string part = folder.Write(parts[p]);
            parts[p].clear();
            TranslateOne(part.c_str(), target, sink, outcome);
            // Noted only once the part's run has returned, so the cleanup below removes the
            // outputs of finished parts alone.
            written.push_back(target);
            ++outcome.parts;
        }
    } catch (...) {
        for (const std::string &target : written)
            std::remove(target.c_str());
        throw;
    }
}

} // namespace nxbatch
