#pragma once

#include "batch/BatchRunner.h"
#include "batch/FileOutcome.h"
#include "batch/FolderListing.h"

#include <memory>
#include <string>

namespace nxbatch {

//! Translates files of a folder one after the other, each with its own map store and sink, on the calling
//! thread; a folder run gives each of its threads one translator. The dictionary is loaded on the first file
//! and serves every later one. Never throws: every failure becomes the outcome of its file.
class FileTranslator {
public:
    //! `settings`, `configPath` and `dictionaryPath` must outlive the translator.
    FileTranslator(const BatchSettings &settings, const std::string &configPath, const std::string &dictionaryPath);
    ~FileTranslator();
    FileTranslator(const FileTranslator &) = delete;
    FileTranslator &operator=(const FileTranslator &) = delete;

    //! Translates `entry` into `outputPath`, creating the output's folder when it is missing. As with a
    //! single file, the output appears only when complete; a failed file leaves no output.
    FileOutcome Translate(const FolderEntry &entry, const std::string &outputPath);

private:
    const BatchSettings &settings;
    const std::string &configPath;
    const std::string &dictionaryPath;
    //! The run, with the dictionary once loaded; dropped after a failed load, so that the next file tries again.
    std::unique_ptr<nxedi::ReportRun> run;
};

} // namespace nxbatch
