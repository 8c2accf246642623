// End-to-end speed of the batch runner: ParvolinBatch on generated X12 850 and EDIFACT ORDERS files of 10 MB and 100
// MB, and on files of nothing but empty segments after an X12 header, to CSV, XML, JSON and JSON Lines. For each run:
// MB/s of input (wall clock of the whole program, start to exit), peak resident memory of the program (its own
// high-water mark, from wait4) and that peak as a multiple of the input size; next to a plain pass that reads the same
// file in 1 MiB chunks and counts its segment terminators, and the time of flat_reference (a plain splitter that writes
// one flat CSV row per segment as it reads, built beside this program) with our time as a multiple of its time. Each
// translation runs twice with the same per-user folder, which holds the built dictionary as after a user's first start
// (the first run creates the map, the second reuses it); the faster run is shown. Every run of ours and of the
// reference writes a new file (the output of the run before is removed first), as the plain write below does: replacing
// a file frees the old one's pages, which on some machines costs as much as writing it. Last, the size of the run's
// output and the time a plain program takes to write that many bytes into the same folder, also as a multiple of the
// reference's time: the part of any run's time that its output's size alone decides. After each kind of file, the CSV
// time of each size as a multiple of the size before it. Sizes over 100 MB run the X12 file to CSV only (their XML and
// EDIFACT outputs would be tens of gigabytes).
//
// With --windows FOLDER, each translation also runs with the Windows batch runner FOLDER/ParvolinBatch.exe under
// wine, in a wine prefix of its own whose per-user folder holds the same dictionary (the wine server is started
// once and kept, so its start is not counted), and the last column shows the Windows time as a multiple of ours.
//
// With --switch ARG (any number of times), every translation is given ARG too (for example --switch -repeats).
//
// With --reference "PROGRAM [ARG...]", that program is the reference instead of flat_reference, run as PROGRAM ARG...
// INPUT OUTPUT (for example --reference "/path/flat_ref stream"), with huge pages as flat_reference is.
//
// Last, the goals of the speed work, each with its figure: CSV within 1.5x of the reference; XML, JSON and JSON
// Lines within 1.5x of the reference plus the plain write of their output's size; peak memory under 2x the input (of
// 100 MB and more, where the program's own size and the dictionary no longer count); each size's CSV time within 1.1
// times the sizes' ratio of the time of the size before it (11x for ten times the size).
//
//   batch_bench [--windows FOLDER] [--switch ARG]... [--reference "PROGRAM [ARG...]"] [megabytes...]
//   (default sizes: 10 100; for example 10 100 1000)
//
// Finds ParvolinBatch, generate_interchanges and flat_reference in the build folder this program was built in. Works
// in a temporary folder (inputs, outputs and the per-user folder), removed at the end.

#include "bench/ProgramRun.h"
#include "storage/Provisioning.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Measure;
using bench::RunProgram;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

//! Seconds to read the file in 1 MiB chunks and count its segment terminators, a pass that touches every byte
//! once (best of three; the file is in the page cache by then).
double ChunkedRead(const std::string &path, char terminator) {
    std::vector<char> chunk(std::size_t{1} << 20);
    double best = 1e30;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = Clock::now();
        const int fd = open(path.c_str(), O_RDONLY);
        unsigned long sum = 0;
        for (ssize_t n; (n = read(fd, chunk.data(), chunk.size())) > 0;) {
            for (ssize_t i = 0; i < n; ++i)
                sum += chunk[static_cast<std::size_t>(i)] == terminator;
        }
        close(fd);
        asm volatile("" : "+r"(sum));
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

//! Seconds to write `bytes` bytes into a new file at `path` in 1 MiB blocks and close it (best of two): the least
//! any program takes to put an output of that size into the file system, whatever it computes.
double PlainWrite(const std::string &path, std::uintmax_t bytes) {
    const std::vector<char> block(std::size_t{1} << 20, 'x');
    double best = 1e30;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto start = Clock::now();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return 0;
        for (std::uintmax_t left = bytes; left > 0;) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
            const ssize_t written = write(fd, block.data(), piece);
            if (written <= 0)
                break;
            left -= static_cast<std::uintmax_t>(written);
        }
        close(fd);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        unlink(path.c_str());
    }
    return best;
}

//! One goal of the speed work: its figure is to stay under its limit.
struct Goal {
    std::string what;
    double figure;
    double limit;
};

//! The words of a command line, split at spaces.
std::vector<std::string> SplitWords(const std::string &text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace

//! A wine prefix of its own for the Windows batch runner, made and provisioned once; its wine server stays up
//! (`wineserver -p`) until the prefix is dropped, so that each run pays only the start of its own process.
class WinePrefix {
public:
    WinePrefix(const fs::path &folder, const fs::path &windowsBuild) : folder(folder), program(windowsBuild) {
        program /= "ParvolinBatch.exe";
        environment = {"WINEPREFIX=" + folder.string(), "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};
        std::error_code made;
        fs::create_directories(folder, made);
        if (!fs::exists(program) ||
            RunProgram({"/bin/sh", "-c", "exec >/dev/null 2>&1 </dev/null; wineserver -p && wineboot -i"}, environment,
                       true)
                    .exitCode != 0)
            return;
        std::error_code ignored;
        for (const auto &user : fs::directory_iterator(folder / "drive_c/users", ignored)) {
            const fs::path roaming = user.path() / "AppData/Roaming";
            if (user.path().filename() != "Public" && fs::is_directory(roaming))
                ready = nxsl::ProvisionUserFolder(roaming / "ParvolinGui", PARVOLIN_BUILT_DICTIONARY).dictionaryCopied;
        }
    }
    ~WinePrefix() { RunProgram({"/bin/sh", "-c", "wineserver -k >/dev/null 2>&1"}, environment, true); }
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    bool Ready() const { return ready; }
    //! The batch runner's arguments as the Windows program takes them: paths on wine's drive Z:.
    Measure Run(std::vector<std::string> arguments) const {
        for (std::string &argument : arguments) {
            if (const std::size_t equals = argument.find("=/"); equals != std::string::npos)
                argument.insert(equals + 1, "Z:");
        }
        arguments.erase(arguments.begin());
        arguments.insert(arguments.begin(), {"wine", program.string()});
        arguments.insert(arguments.begin(), "/usr/bin/env");
        return RunProgram(arguments, environment, true);
    }

private:
    fs::path folder;
    fs::path program;
    std::vector<std::string> environment;
    bool ready = false;
};

int main(int argc, char **argv) {
    std::vector<int> sizes;
    std::string windowsBuild;
    std::vector<std::string> switches;
    std::vector<std::string> referenceCommand;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--windows" && i + 1 < argc)
            windowsBuild = argv[++i];
        else if (std::string(argv[i]) == "--switch" && i + 1 < argc)
            switches.push_back(argv[++i]);
        else if (std::string(argv[i]) == "--reference" && i + 1 < argc)
            referenceCommand = SplitWords(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10, 100};

    const fs::path binDir = fs::canonical("/proc/self/exe").parent_path();
    const std::string batch = (binDir.parent_path() / "batch/ParvolinBatch").string();
    const std::string generator = (binDir / "generate_interchanges").string();
    if (referenceCommand.empty())
        referenceCommand = {(binDir / "flat_reference").string()};
    const std::string reference = referenceCommand.front();
    if (!fs::exists(batch) || !fs::exists(generator) || !fs::exists(reference)) {
        std::fprintf(stderr, "build ParvolinBatch and generate_interchanges first (%s)\n", batch.c_str());
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "parvolin-batch-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    // As a user's folder after a first start: the dictionary names the columns and gives codes their meanings.
    const nxsl::ProvisionReport provisioned =
        nxsl::ProvisionUserFolder(work / "data/ParvolinGui", PARVOLIN_BUILT_DICTIONARY);
    if (!provisioned.dictionaryCopied) {
        std::fprintf(stderr, "build the dictionary first (%s)\n", PARVOLIN_BUILT_DICTIONARY);
        return 2;
    }
    const std::vector<std::string> environment = {"HOME=" + work.string(), "XDG_DATA_HOME=" + (work / "data").string()};
    std::unique_ptr<WinePrefix> wine;
    if (!windowsBuild.empty()) {
        wine = std::make_unique<WinePrefix>(work / "wine", fs::absolute(windowsBuild));
        if (!wine->Ready()) {
            std::fprintf(stderr, "the Windows batch runner does not start under wine (%s)\n", windowsBuild.c_str());
            return 2;
        }
    }

    // The reference runs with huge pages for its heap, as it was measured when the goals were set.
    const std::vector<std::string> referenceEnvironment = {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
    std::printf("%-22s %-4s %8s %9s %11s %11s %10s %9s %9s %8s %8s %9s %8s%s\n", "input", "to", "MB", "seconds",
                "batch MB/s", "read MB/s", "peak MB", "peak/in", "ref s", "x ref", "out MB", "write s", "x ref",
                wine ? "   wine s  x ours" : "");
    int failures = 0;
    std::vector<Goal> goals;
    // "empty": an interchange header and then nothing but empty segments, the degenerate input whose memory
    // must stay bounded like that of real segments.
    for (const char *standard : {"x12", "edifact", "empty"}) {
        std::vector<double> csvSeconds;
        std::vector<int> csvSizes;
        for (int megabytes : sizes) {
            const bool large = megabytes > 100;
            if (large && std::string(standard) != "x12")
                continue;
            const std::string input =
                (work / (std::string(standard) + "-" + std::to_string(megabytes) + ".edi")).string();
            if (RunProgram({generator, standard, std::to_string(megabytes), input}, {}).exitCode != 0) {
                std::fprintf(stderr, "generating %s failed\n", input.c_str());
                return 1;
            }
            const double mb = static_cast<double>(fs::file_size(input)) / 1e6;
            const double readSeconds = ChunkedRead(input, std::string(standard) == "edifact" ? '\'' : '~');
            const std::string referenceOutput = (work / "reference.csv").string();
            double referenceSeconds = 1e30;
            for (int attempt = 0; attempt < 2; ++attempt) {
                fs::remove(referenceOutput);
                std::vector<std::string> referenceArguments = referenceCommand;
                referenceArguments.insert(referenceArguments.end(), {input, referenceOutput});
                const Measure m = RunProgram(referenceArguments, referenceEnvironment);
                if (m.exitCode != 0) {
                    std::fprintf(stderr, "the reference failed (%d) on %s\n", m.exitCode, input.c_str());
                    return 1;
                }
                referenceSeconds = std::min(referenceSeconds, m.seconds);
            }
            fs::remove(referenceOutput);
            for (const char *format : {"csv", "xml", "json", "jsonl"}) {
                if (large && std::string(format) != "csv")
                    continue;
                const std::string output = (work / (std::string("out.") + format)).string();
                std::vector<std::string> arguments = {batch, "-input=" + input, "-output=" + output};
                if (std::string(format) != "csv")
                    arguments.push_back(std::string("-") + format);
                arguments.insert(arguments.end(), switches.begin(), switches.end());
                Measure best;
                best.seconds = 1e30;
                for (int attempt = 0; attempt < 2; ++attempt) {
                    fs::remove(output);
                    const Measure m = RunProgram(arguments, environment);
                    if (m.exitCode != 0) {
                        std::fprintf(stderr, "ParvolinBatch failed (%d) on %s\n", m.exitCode, input.c_str());
                        ++failures;
                        break;
                    }
                    if (m.seconds < best.seconds)
                        best = m;
                }
                const std::uintmax_t outputBytes = fs::exists(output) ? fs::file_size(output) : 0;
                fs::remove(output);
                double wineSeconds = 1e30;
                for (int attempt = 0; wine && attempt < 2; ++attempt) {
                    const Measure m = wine->Run(arguments);
                    if (m.exitCode != 0 || !fs::exists(output) || fs::file_size(output) != outputBytes) {
                        std::fprintf(stderr, "ParvolinBatch.exe failed (%d) on %s\n", m.exitCode, input.c_str());
                        ++failures;
                        break;
                    }
                    wineSeconds = std::min(wineSeconds, m.seconds);
                    fs::remove(output);
                }
                const double writeSeconds = PlainWrite(output, outputBytes);
                if (std::string(format) == "csv") {
                    csvSeconds.push_back(best.seconds);
                    csvSizes.push_back(megabytes);
                }
                const std::string name = fs::path(input).filename().string() + " " + format;
                if (std::string(standard) != "empty") {
                    if (std::string(format) == "csv")
                        goals.push_back({name + ": CSV / reference", best.seconds / referenceSeconds, 1.5});
                    else
                        goals.push_back({name + ": " + format + " / (reference + plain write)",
                                         best.seconds / (referenceSeconds + writeSeconds), 1.5});
                }
                // Below 100 MB the program's own size and the dictionary weigh more than the input.
                if (megabytes >= 100)
                    goals.push_back({name + ": peak memory / input", best.peakKb * 1024.0 / 1e6 / mb, 2.0});
                std::printf("%-22s %-4s %8.1f %9.3f %11.0f %11.0f %10.1f %8.2fx %9.3f %7.2fx %8.0f %9.3f %7.2fx",
                            fs::path(input).filename().c_str(), format, mb, best.seconds, mb / best.seconds,
                            mb / readSeconds, best.peakKb / 1024.0, best.peakKb * 1024.0 / 1e6 / mb, referenceSeconds,
                            best.seconds / referenceSeconds, static_cast<double>(outputBytes) / 1e6, writeSeconds,
                            writeSeconds / referenceSeconds);
                if (wine)
                    std::printf(" %9.3f %7.2fx", wineSeconds, wineSeconds / best.seconds);
                std::printf("\n");
                std::fflush(stdout);
            }
            fs::remove(input);
        }
        for (std::size_t i = 1; i < csvSeconds.size(); ++i) {
            std::printf("%s: CSV time of %d MB / time of %d MB = %.1f\n", standard, csvSizes[i], csvSizes[i - 1],
                        csvSeconds[i] / csvSeconds[i - 1]);
            goals.push_back({std::string(standard) + ": CSV time of " + std::to_string(csvSizes[i]) + " MB / of " +
                                 std::to_string(csvSizes[i - 1]) + " MB",
                             csvSeconds[i] / csvSeconds[i - 1], 1.1 * csvSizes[i] / csvSizes[i - 1]});
        }
    }
    std::printf("\ngoals (reference: %s)\n", reference.c_str());
    for (const Goal &goal : goals)
        std::printf("  %-60s %7.2f  under %6.2f  %s\n", goal.what.c_str(), goal.figure, goal.limit,
                    goal.figure < goal.limit ? "met" : "not met");
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return failures == 0 ? 0 : 1;
}
