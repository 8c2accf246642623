#pragma once

#include "batch/BatchRunner.h"
#include "batch/FileOutcome.h"
#include "batch/FolderListing.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nxbatch {

//! One call of the batch runner on a folder: every interchange file of the input folder (in name order) into a
//! file of the same name with the format's extension in the output folder, on several threads, each file with
//! its own run, map store and sink; all of them share config.db, whose saves merge. Prints one summary line per
//! file in input order, as soon as the files before it are done, and then a line of totals.
class FolderRun {
    friend class FolderWatch;

public:
    //! `settings` must name a folder as input. The paths are those of the databases; an empty dictionary path
    //! translates without a dictionary. Everything is printed to `out`.
    FolderRun(BatchSettings settings, std::string configPath, std::string dictionaryPath, std::ostream &out);

    //! Runs and prints. Gives the exit code: 1 when the switches or the folders are refused or any file failed,
    //! 2 when the structure check found errors in a file, else 0 (skipped files are no failure).
    int Execute();

    //! After Execute: the summary line of each failed file followed by its failure's lines, each line with its
    //! line end; empty when no file failed.
    const std::string &Failures() const { return failures; }

    //! The extension of the output files of `format` (".csv", ".xml").
    static std::string OutputExtension(nxedi::ReportRun::ReportType format);

private:
    //! One file to translate, or the outcome it already has (skipped, or refused before its run).
    struct Task {
        FolderEntry entry;
        std::string outputPath;
        std::optional<FileOutcome> decided;
        //! While watching: where the file lies until it is claimed by moving it to `entry.path`; after its
        //! translation it goes on into the done or failed subfolder of `watchedFolder`. Empty otherwise.
        std::string claimFrom;
        std::string watchedFolder;
    };

    //! Reads -jobs=, -split=, -shard= and -maps= into the settings; the error text, or empty.
    std::string TakeSwitches(unsigned &jobs);
    //! Checks the output folder against the input folder and makes it when missing; the error text, or empty.
    std::string PrepareOutputFolder() const;
    //! The tasks of the listed files: outputs named, non-interchange files and clashing output names decided.
    std::vector<Task> Plan(const std::vector<FolderEntry> &entries) const;
    //! Translates the tasks on `jobs` threads and prints each outcome in task order, counting them. While
    //! watching, a task is first claimed (a task whose file another watcher claimed is left out) and no task is
    //! started after a stop was requested.
    void TranslateAll(std::vector<Task> &tasks, unsigned jobs);
    //! Claims the file of a watched task; false when it is gone.
    static bool Claim(const Task &task);
    //! Moves the file of a watched task into the done or failed subfolder; adds a failure line when it cannot.
    static void PutAway(const Task &task, FileOutcome &outcome);
    //! Prints the summary line of one file (after its log with debug, before its failure lines) and counts it.
    void Print(const FileOutcome &outcome);
    //! Prints the line of totals.
    void PrintTotals(double seconds) const;

    BatchSettings settings;
    std::ostream &out;
    //! The shard taken: every `shardCount`-th task from the `shardIndex`-th (from 0).
    std::size_t shardIndex = 0, shardCount = 1;
    std::string configPath;
    std::string dictionaryPath;

    //! See Failures.
    std::string failures;
    //! Totals of the printed outcomes.
    long long files = 0, translated = 0, failed = 0, skipped = 0, records = 0, findings = 0;
};

} // namespace nxbatch
