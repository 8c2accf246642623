#pragma once

#include "batch/BatchRunner.h"
#include "batch/FileOutcome.h"
#include "batch/FolderListing.h"
#include "batch/InterchangeSplitter.h"

#include <memory>
#include <optional>
#include <string>

namespace nxbatch {

class FolderEventSink;

//! Translates files of a folder one after the other, each with its own map store and sink, on the calling
//! thread; a folder run gives each of its threads one translator. The dictionary (none for an empty path) is loaded on
//! the first file and serves every later one. Never throws: every failure becomes the outcome of its file.
class FileTranslator {
public:
    //! `settings`, `configPath` and `dictionaryPath` must outlive the translator.
    FileTranslator(const BatchSettings &settings, const std::string &configPath, const std::string &dictionaryPath);
    ~FileTranslator();
    FileTranslator(const FileTranslator &) = delete;
    FileTranslator &operator=(const FileTranslator &) = delete;

    //! Translates `entry` into `outputPath`, creating the output's folder when it is missing. As with a
    //! single file, the output appears only when complete; a failed file leaves no output. With a split level,
    //! each part goes into an output of its own (PartName), and a part that fails takes the outputs of the file's
    //! earlier parts with it.
    FileOutcome Translate(const FolderEntry &entry, const std::string &outputPath);

    //! The output of part `number` (from 1) of a split file whose output would be `outputPath`: "out/po.csv"
    //! gives "out/po.0001.csv".
    static std::string PartName(const std::string &outputPath, int number);

private:
    //! Translates one file or part into `outputPath` and adds its map and records to `outcome`.
    void TranslateOne(const char *inputPath, const std::string &outputPath, FolderEventSink &sink,
                      FileOutcome &outcome);
    //! Splits `entry` and translates every part.
    void TranslateParts(const FolderEntry &entry, const std::string &outputPath, FolderEventSink &sink,
                        FileOutcome &outcome);

    const BatchSettings &settings;
    const std::string &configPath;
    const std::string &dictionaryPath;
    //! The run, with the dictionary once loaded; dropped after a failed load, so that the next file tries again.
    std::unique_ptr<nxedi::ReportRun> run;
    //! The split level of the settings, if any.
    std::optional<SplitLevel> split;
};

} // namespace nxbatch
