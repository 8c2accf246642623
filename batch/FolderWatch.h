#pragma once

#include "batch/FolderListing.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nxbatch {

class FolderRun;

//! A folder run that goes on: it looks at the input folder a few times a second and translates every file that
//! has appeared, once the file is complete (its size and time unchanged since the last look and a second old),
//! and moves each translated input into the folder's done/ subfolder, each failed or skipped one into failed/.
//! A file is first claimed by moving it into working/, so that two watchers of one folder never translate it
//! twice. An interrupt ends the watch after the files in progress (StopOnInterrupt); files not yet claimed stay
//! where they are.
class FolderWatch {
public:
    //! Watches with the settings, output folder and totals of `run`, on `jobs` threads.
    FolderWatch(FolderRun &run, unsigned jobs);

    //! Watches until interrupted, then prints the totals. Gives the exit code as a folder run does.
    int Execute();

    //! Whether `relative` belongs to watcher `index` (from 0) of `count`: by a hash of the name, since the files
    //! of a watched folder come and go and their places in the sorted list change.
    static bool InShard(const std::string &relative, std::size_t index, std::size_t count);

private:
    //! What a look saw of a file.
    struct Stamp {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp &) const = default;
    };

    //! The files of this watcher's shard that are complete now; remembers what it saw for the next look.
    std::vector<FolderEntry> CompleteFiles();
    //! Translates `entries` and puts them away.
    void Translate(const std::vector<FolderEntry> &entries);

    FolderRun &run;
    unsigned jobs;
    //! The files of the last look, by relative name.
    std::map<std::string, Stamp> seen;
};

} // namespace nxbatch
