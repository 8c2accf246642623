#include "batch/FolderWatch.h"

#include "batch/Console.h"
#include "batch/FolderRun.h"
#include "batch/PathText.h"
#include "common/Utf8.h"

#include <ostream>
#include <system_error>
#include <thread>

namespace nxbatch {

namespace {

constexpr const char *kWatching = "Watching ";
constexpr const char *kHowToEnd = " for interchange files; Ctrl+C or SIGTERM ends the watch after the files in "
                                  "progress.";
constexpr const char *kEnding = "Ending the watch.";
//! The subfolders of a watched folder that the watch makes and never reads.
const std::vector<std::string> kOwnFolders = {"done", "failed", "working"};
constexpr const char *kWorkingFolder = "working";

//! How often the folder is looked at, and how often a stop request is looked for meanwhile.
constexpr auto kLookEvery = std::chrono::milliseconds(250);
constexpr auto kStopCheckEvery = std::chrono::milliseconds(25);
//! How long a file must have been left alone before it is taken as complete.
constexpr auto kQuietFor = std::chrono::seconds(1);

} // namespace

FolderWatch::FolderWatch(FolderRun &run, unsigned jobs) : run(run), jobs(jobs) {}

bool FolderWatch::InShard(const std::string &relative, std::size_t index, std::size_t count) {
    // FNV-1a: the same on every platform and in every process.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : relative) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash % count == index;
}

int FolderWatch::Execute() {
    const auto start = std::chrono::steady_clock::now();
    StopOnInterrupt();
    run.out << kWatching << nxco::Utf8::From(run.settings.inputPath) << kHowToEnd << std::endl;
    while (!StopRequested()) {
        const std::vector<FolderEntry> complete = CompleteFiles();
        if (!complete.empty())
            Translate(complete);
        for (auto waited = std::chrono::milliseconds(0); waited < kLookEvery && !StopRequested();
             waited += kStopCheckEvery)
            std::this_thread::sleep_for(kStopCheckEvery);
    }
    run.out << kEnding << '\n';
    run.PrintTotals(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return run.failed > 0 ? 1 : (run.findings > 0 ? 2 : 0);
}

std::vector<FolderEntry> FolderWatch::CompleteFiles() {
    std::vector<FolderEntry> entries;
    // A folder that cannot be read now may be readable at the next look.
    FolderListing::List(run.settings.inputPath, run.settings.recursive, kOwnFolders, entries);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::map<std::string, Stamp> looked;
    std::vector<FolderEntry> complete;
    for (FolderEntry &entry : entries) {
        if (!InShard(entry.relative, run.shardIndex, run.shardCount))
            continue;
        std::error_code error;
        const std::filesystem::path path = PathText::ToPath(entry.path);
        const Stamp stamp{std::filesystem::file_size(path, error), std::filesystem::last_write_time(path, error)};
        if (error)
            continue;
        const auto before = seen.find(entry.relative);
        if (before != seen.end() && before->second == stamp && now - stamp.time >= kQuietFor)
            complete.push_back(std::move(entry));
        else
            looked.emplace(entry.relative, stamp);
    }
    seen = std::move(looked);
    return complete;
}

void FolderWatch::Translate(const std::vector<FolderEntry> &entries) {
    std::vector<FolderRun::Task> tasks = run.Plan(entries);
    for (FolderRun::Task &task : tasks) {
        task.claimFrom = task.entry.path;
        task.watchedFolder = run.settings.inputPath;
        task.entry.path = PathText::FromPath(PathText::ToPath(run.settings.inputPath) / kWorkingFolder /
                                             PathText::ToPath(task.entry.relative));
    }
    run.TranslateAll(tasks, jobs);
}

} // namespace nxbatch
