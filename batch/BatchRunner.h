#pragma once

#include "engine/run/ReportRun.h"
#include "storage/TranslationOptions.h"

#include <string>

namespace nxbatch {

//! What the command line asks for.
struct BatchSettings {
    std::string inputPath;
    std::string outputPath;
    //! Empty: the map is found by the file's interchange identity.
    std::string mapName;
    nxedi::ReportRun::ReportType format = nxedi::ReportRun::FormatCsv;
    nxedi::TranslationOptions options;
    bool debug = false;
    //! The text of -max-output=, the most output as a multiple of the input's size; empty: the default.
    std::string maxOutput;
    //! The text of -findings=, the file every finding is written to as CSV; empty: none.
    std::string findingsPath;
    //! With a folder as input: also the files of its subfolders.
    bool recursive = false;
    //! With a folder as input: keep translating the files that appear in it, until interrupted.
    bool watch = false;
    //! The text of -jobs=, how many files of a folder are translated at once; empty: one per core.
    std::string jobs;
    //! The text of -split= ("interchange", "group", "message"): one output per part of that kind; empty: one
    //! output per file.
    std::string split;
    //! The text of -shard= ("K/N"): of a folder's sorted files only every N-th from the K-th; empty: all.
    std::string shard;
    //! The text of -maps= ("readonly": the map store is read, never written); empty: runs save their maps.
    std::string maps;
};

//! Reads the switches. Every argument, the program's own path included, is tested against every switch in turn,
//! so one argument may set several settings and a later match overwrites an earlier one. Whole-argument switches
//! match only the exact, case-sensitive text; a value switch ("-input=", "-output=", "-map=", "-max-output=",
//! "-findings=", "-jobs=", "-split=", "-shard=", "-maps=") matches wherever its text occurs in an argument and
//! takes everything after its first occurrence. In each argument only the value switch that occurs first counts:
//! its value is never searched for further switches. Anything else is ignored.
BatchSettings ParseArguments(int argc, const char *const *argv);

//! The console program: checks the switches, loads the dictionary of the per-user folder, translates one file
//! (or every interchange file of a folder, see FolderRun) and prints everything to standard output. Gives the
//! exit code: 0 when the run completed, 2 when it completed with -structure and found at least one Error, 1 after
//! any line that starts with "ERROR: ".
int RunBatch(int argc, const char *const *argv);

} // namespace nxbatch
