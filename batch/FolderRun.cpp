#include "batch/FolderRun.h"

#include "batch/Console.h"
#include "batch/FileTranslator.h"
#include "batch/FolderWatch.h"
#include "batch/InterchangeSplitter.h"
#include "batch/PathText.h"
#include "common/FileUtil.h"
#include "common/Utf8.h"
#include "engine/run/FailureText.h"
#include "storage/Connection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace nxbatch {

namespace {

// Every text the folder run prints of its own.
constexpr const char *kErrorPrefix = "ERROR: ";
constexpr const char *kUnexpected = "unexpected error";
constexpr const char *kBadJobs = "-jobs= takes the number of files to translate at once, such as -jobs=4";
constexpr const char *kOutputIsFile = "-output= names a file; with a folder as input it must name a folder";
constexpr const char *kOutputIsInput =
    "The output folder is the input folder: the outputs would lie among the files they come from";
constexpr const char *kOutputInsideInput =
    "The output folder lies inside the input folder, whose subfolders -recursive reads";
constexpr const char *kNoOutputFolder = "Unable to create the output folder";
constexpr const char *kUnreadableFolder = "Unable to read the input folder";
constexpr const char *kNotInterchange = "skipped, not an interchange file";
constexpr const char *kSameOutput = "Another file of the folder has the same output name: ";
constexpr const char *kBadSplit = "-split= takes interchange, group or message";
constexpr const char *kBadShard = "-shard= takes K/N, the K-th of N workers, with K from 1 to N, such as -shard=1/4";
constexpr const char *kBadMaps = "-maps= takes readonly";
constexpr const char *kOneFindingsFile =
    "-findings= names one file for one run: it cannot be given with a folder, -split=, -maps= or -watch";
constexpr const char *kReadOnlyMaps = "readonly";
constexpr const char *kFieldsNotSaved = " fields not in the map (not saved)";
constexpr const char *kWatchNeedsFolder = "-watch takes a folder as input";
constexpr const char *kNotPutAway = "Unable to move the file into ";
constexpr const char *kDoneFolder = "done";
constexpr const char *kFailedFolder = "failed";
constexpr const char *kProvisionHint = "Run ParvolinProvision once to prepare the per-user folder and its databases.";

//! The most files one run translates at once.
constexpr unsigned kMaxJobs = 1024;
//! How many files the threads may be ahead of the first file not yet printed, per thread: outcomes wait to be
//! printed in input order, and this bounds how many wait.
constexpr std::size_t kAheadPerJob = 4;

//! The number of -jobs=: 1 to kMaxJobs; none for any other text.
std::optional<unsigned> Jobs(const std::string &text) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned jobs = static_cast<unsigned>(std::stoul(text));
    if (jobs < 1 || jobs > kMaxJobs)
        return std::nullopt;
    return jobs;
}

//! K and N of -shard=K/N (1 <= K <= N, up to six digits each); none for any other text.
std::optional<std::pair<std::size_t, std::size_t>> Shard(const std::string &text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    for (const std::string &number : {k, n}) {
        if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
    }
    const std::size_t index = std::stoul(k), count = std::stoul(n);
    if (index < 1 || index > count)
        return std::nullopt;
    return std::pair{index, count};
}

//! A name as the console shows it.
std::string Shown(const std::string &name) {
    return nxco::Utf8::From(name);
}

//! Seconds with three decimals.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

//! `name` with ASCII letters in lower case: two outputs whose names differ only so are one file on Windows.
std::string Folded(std::string name) {
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

//! `path` made absolute, with its links resolved as far as it exists, "." and ".." taken out and one separator at
//! its end: two names of one folder give the same text.
std::filesystem::path Normal(const std::filesystem::path &path) {
    std::error_code error;
    std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
    if (error)
        normal = std::filesystem::absolute(path, error);
    return (normal / "").lexically_normal();
}

//! Whether `inner` is `outer` or lies inside it (both Normal).
bool Inside(const std::filesystem::path &inner, const std::filesystem::path &outer) {
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() || (o->empty() && std::next(o) == outer.end());
}

} // namespace

FolderRun::FolderRun(BatchSettings settings, std::string configPath, std::string dictionaryPath, std::ostream &out)
    : settings(std::move(settings)), out(out), configPath(std::move(configPath)),
      dictionaryPath(std::move(dictionaryPath)) {}

std::string FolderRun::OutputExtension(nxedi::ReportRun::ReportType format) {
    return format == nxedi::ReportRun::FormatXml ? ".xml" : ".csv";
}

int FolderRun::Execute() {
    const auto start = std::chrono::steady_clock::now();
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (const std::string refused = TakeSwitches(jobs); !refused.empty()) {
        out << kErrorPrefix << refused << '\n';
        return 1;
    }
    const bool folder = nxco::FileUtil::FolderExists(settings.inputPath);
    if (settings.watch && !folder) {
        out << kErrorPrefix << kWatchNeedsFolder << '\n';
        return 1;
    }
    if (const std::string refused = folder ? PrepareOutputFolder() : std::string(); !refused.empty()) {
        out << kErrorPrefix << refused << '\n';
        return 1;
    }
    // The per-user databases are checked once for all the files, as a single file's run checks them.
    try {
        nxsl::Connection::RequireExisting(configPath);
        if (!dictionaryPath.empty())
            nxsl::Connection::RequireExisting(dictionaryPath);
    } catch (...) {
        const nxedi::FailureReport failure = nxedi::CurrentFailure(kUnexpected);
        out << kErrorPrefix << failure.Lines() << '\n' << kProvisionHint << '\n';
        return 1;
    }
    if (settings.watch)
        return FolderWatch(*this, jobs).Execute();
    std::vector<Task> tasks;
    if (folder) {
        std::vector<FolderEntry> entries;
        if (!FolderListing::List(settings.inputPath, settings.recursive, {}, entries)) {
            out << kErrorPrefix << kUnreadableFolder << ' ' << Shown(settings.inputPath) << '\n';
            return 1;
        }
        // Every worker of a shared folder names and decides all files alike, then takes its own share.
        std::vector<Task> all = Plan(entries);
        for (std::size_t t = shardIndex; t < all.size(); t += shardCount)
            tasks.push_back(std::move(all[t]));
    } else {
        // One file, with -split= or -maps=: named as given, its output (or the outputs of its parts) as named.
        const std::size_t slash = settings.inputPath.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? settings.inputPath : settings.inputPath.substr(slash + 1);
        tasks.push_back({{settings.inputPath, name}, settings.outputPath, std::nullopt, {}, {}});
    }
    TranslateAll(tasks, jobs);
    PrintTotals(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (failed > 0)
        return 1;
    return findings > 0 ? 2 : 0;
}

std::string FolderRun::TakeSwitches(unsigned &jobs) {
    if (!settings.jobs.empty()) {
        const std::optional<unsigned> chosen = Jobs(settings.jobs);
        if (!chosen)
            return kBadJobs;
        jobs = *chosen;
    }
    if (!settings.split.empty() && !InterchangeSplitter::LevelOf(settings.split))
        return kBadSplit;
    if (!settings.shard.empty()) {
        const auto shard = Shard(settings.shard);
        if (!shard)
            return kBadShard;
        shardIndex = shard->first - 1;
        shardCount = shard->second;
    }
    // Runs at once, or one after another, would all write the one findings file.
    if (!settings.options.GetFindingsPath().empty())
        return kOneFindingsFile;
    if (!settings.maps.empty()) {
        if (settings.maps != kReadOnlyMaps)
            return kBadMaps;
        settings.options.SetSaveMaps(false);
    }
    return {};
}

std::string FolderRun::PrepareOutputFolder() const {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path output = PathText::ToPath(settings.outputPath);
    if (fs::exists(output, error) && !fs::is_directory(output, error))
        return kOutputIsFile;
    const fs::path input = Normal(PathText::ToPath(settings.inputPath)), target = Normal(output);
    if (target == input || fs::equivalent(output, PathText::ToPath(settings.inputPath), error))
        return kOutputIsInput;
    if (settings.recursive && Inside(target, input))
        return kOutputInsideInput;
    fs::create_directories(output, error);
    if (!fs::is_directory(output, error))
        return std::string(kNoOutputFolder) + ' ' + Shown(settings.outputPath);
    return {};
}

std::vector<FolderRun::Task> FolderRun::Plan(const std::vector<FolderEntry> &entries) const {
    const std::string extension = OutputExtension(settings.format);
    std::vector<Task> tasks;
    tasks.reserve(entries.size());
    // Output name (folded) -> the input that has it.
    std::unordered_map<std::string, std::string> owners;
    for (const FolderEntry &entry : entries) {
        Task task{entry, {}, std::nullopt, {}, {}};
        const std::string name = FolderListing::OutputName(entry.relative, extension);
        task.outputPath = settings.outputPath + "/" + name;
        if (!FolderListing::LooksLikeInterchange(entry.path)) {
            FileOutcome skipped;
            skipped.state = FileOutcome::State::Skipped;
            skipped.relative = entry.relative;
            task.decided = std::move(skipped);
        } else if (const auto [owner, added] = owners.emplace(Folded(name), entry.relative); !added) {
            // The later file fails rather than overwrite what the earlier one wrote.
            FileOutcome clash;
            clash.relative = entry.relative;
            clash.failure = kErrorPrefix + (kSameOutput + Shown(owner->second)) + "\n";
            task.decided = std::move(clash);
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

void FolderRun::TranslateAll(std::vector<Task> &tasks, unsigned jobs) {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;    // the next task a thread takes
    std::size_t printed = 0; // tasks printed so far
    const std::size_t ahead = kAheadPerJob * jobs;
    std::vector<std::optional<FileOutcome>> outcomes(tasks.size());
    // Tasks that come to nothing to print: claimed by another watcher, or not started after a stop.
    std::vector<char> dropped(tasks.size(), 0);

    auto work = [&] {
        FileTranslator translator(settings, configPath, dictionaryPath);
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next >= tasks.size() || next < printed + ahead; });
            if (next >= tasks.size())
                return;
            const std::size_t at = next++;
            Task &task = tasks[at];
            lock.unlock();
            std::optional<FileOutcome> outcome;
            const bool watched = !task.claimFrom.empty();
            if (!(watched && (StopRequested() || !Claim(task)))) {
                outcome = std::move(task.decided);
                if (!outcome)
                    outcome = translator.Translate(task.entry, task.outputPath);
                if (watched)
                    PutAway(task, *outcome);
            }
            lock.lock();
            dropped[at] = !outcome;
            outcomes[at] = std::move(outcome);
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    const std::size_t count = std::min<std::size_t>(jobs, tasks.size());
    for (std::size_t t = 0; t < count; ++t)
        threads.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (printed < tasks.size()) {
            changed.wait(lock, [&] { return outcomes[printed].has_value() || dropped[printed]; });
            std::optional<FileOutcome> outcome = std::move(outcomes[printed]);
            outcomes[printed].reset();
            lock.unlock();
            if (outcome)
                Print(*outcome);
            lock.lock();
            ++printed;
            changed.notify_all();
        }
    }
    for (std::thread &thread : threads)
        thread.join();
}

bool FolderRun::Claim(const Task &task) {
    std::error_code error;
    std::filesystem::create_directories(PathText::ToPath(task.entry.path).parent_path(), error);
    // Renaming is what makes the file this watcher's: of two watchers of one folder only one succeeds.
    std::filesystem::rename(PathText::ToPath(task.claimFrom), PathText::ToPath(task.entry.path), error);
    return !error;
}

void FolderRun::PutAway(const Task &task, FileOutcome &outcome) {
    const char *folder = outcome.state == FileOutcome::State::Translated ? kDoneFolder : kFailedFolder;
    const std::filesystem::path target =
        PathText::ToPath(task.watchedFolder) / folder / PathText::ToPath(task.entry.relative);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::rename(PathText::ToPath(task.entry.path), target, error);
    if (error)
        outcome.failure += kErrorPrefix + (kNotPutAway + Shown(PathText::FromPath(target.parent_path()))) + "\n";
}

void FolderRun::Print(const FileOutcome &outcome) {
    ++files;
    std::string line = Shown(outcome.relative) + ": ";
    switch (outcome.state) {
    case FileOutcome::State::Translated:
        ++translated;
        records += outcome.records;
        findings += outcome.findings;
        if (!settings.split.empty())
            line += std::to_string(outcome.parts) + " parts, ";
        line += outcome.maps.size() == 1 ? "map " : "maps ";
        for (std::size_t m = 0; m < outcome.maps.size(); ++m)
            line += (m > 0 ? ", \"" : "\"") + Shown(outcome.maps[m]) + "\"";
        line += ", " + std::to_string(outcome.records) + " records, " + std::to_string(outcome.findings) +
                " findings, " + Seconds(outcome.seconds);
        if (outcome.fieldsNotSaved > 0)
            line += ", " + std::to_string(outcome.fieldsNotSaved) + kFieldsNotSaved;
        break;
    case FileOutcome::State::Failed:
        ++failed;
        line += "FAILED, " + Seconds(outcome.seconds);
        break;
    case FileOutcome::State::Skipped:
        ++skipped;
        line += kNotInterchange;
        break;
    }
    if (settings.debug)
        out << outcome.log;
    out << line << '\n' << outcome.failure << std::flush;
    if (outcome.state == FileOutcome::State::Failed)
        failures += line + '\n' + outcome.failure;
}

void FolderRun::PrintTotals(double seconds) const {
    out << "Total: " << files << " files, " << translated << " translated, " << failed << " failed, " << skipped
        << " skipped, " << records << " records, " << findings << " findings, " << Seconds(seconds) << "\n\n";
}

} // namespace nxbatch
