// Many files at once: the batch runner's folder call against the same files run one call each, in a sequential
// loop and with xargs -P on the same number of cores. Two sets: many small real-shaped files (X12 850 purchase
// orders and EDIFACT ORDERS of 1 to 40 lines, from five senders, as a day of orders looks) and a few large ones
// (generate_interchanges, alternately X12 and EDIFACT). For each way: wall clock, files per second, MB/s of input
// and the peak resident memory of the program (for the loop and xargs, of the largest single call; the folder
// call's is one process, bounded by the files in flight). Every way starts from the same per-user folder with the
// built dictionary and no maps, and writes into a fresh output folder; the outputs of the three ways are compared
// byte for byte. The folder call and xargs run twice in turns and show their faster run.
//
// Last, the goals, each with its figure: the folder call at least 5 times the sequential loop on the small files,
// and at least as fast as xargs -P on both sets.
//
//   folder_bench [small files (default 10000)] [large files (default 0)] [megabytes per large file (default 10)]
//   (the issue's full run: folder_bench 10000 100 10)
//
// Finds ParvolinBatch and generate_interchanges in the build folder this program was built in. Works in a
// temporary folder, removed at the end.

#include "bench/ProgramRun.h"
#include "storage/Provisioning.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Measure;
using bench::RunProgram;
namespace fs = std::filesystem;

//! A small X12 850 of `lines` PO1 segments from `sender`.
std::string SmallX12(const std::string &sender, int lines, int number) {
    std::string sender15 = sender;
    sender15.resize(15, ' ');
    const std::string control = std::to_string(100000000 + number).substr(0, 9);
    std::string text = "ISA*00*          *00*          *ZZ*" + sender15 + "*ZZ*KESTRELFOODS   *240315*1200*U*00401*" +
                       control + "*0*P*>~\nGS*PO*" + sender + "*KESTRELFOODS*20240315*1200*" + std::to_string(number) +
                       "*X*004010~\nST*850*0001~\nBEG*00*SA*PO-" + std::to_string(number) +
                       "**20240315~\nN1*ST*Store " + std::to_string(number % 97) + "*92*" +
                       std::to_string(number % 1000) + "~\n";
    for (int line = 1; line <= lines; ++line)
        text += "PO1*" + std::to_string(line) + "*" + std::to_string(line * 3 % 50 + 1) + "*EA*" +
                std::to_string(line % 20 + 1) + ".95**VP*ART-" + std::to_string(line * 7919 % 100000) + "~\n";
    text += "CTT*" + std::to_string(lines) + "~\nSE*" + std::to_string(lines + 5) + "*0001~\nGE*1*" +
            std::to_string(number) + "~\nIEA*1*" + control + "~\n";
    return text;
}

//! A small EDIFACT ORDERS of `lines` LIN groups from `sender`.
std::string SmallEdifact(const std::string &sender, int lines, int number) {
    std::string text = "UNA:+.? '\nUNB+UNOC:3+" + sender + ":14+8712345000011:14+240315:1200+R" +
                       std::to_string(number) + "'\nUNH+1+ORDERS:D:96A:UN'\nBGM+220+PO" + std::to_string(number) +
                       "+9'\nDTM+137:20240315:102'\nNAD+BY+" + sender + "::9'\n";
    for (int line = 1; line <= lines; ++line)
        text += "LIN+" + std::to_string(line) + "++400086214" + std::to_string(1000 + line) +
                ":EN'\nQTY+21:" + std::to_string(line * 3 % 50 + 1) + "'\n";
    text += "UNS+S'\nUNT+" + std::to_string(2 * lines + 5) + "+1'\nUNZ+1+R" + std::to_string(number) + "'\n";
    return text;
}

struct Way {
    const char *name;
    Measure measure;
};

//! The bytes of every file below `folder`, by relative name.
bool SameOutputs(const fs::path &a, const fs::path &b) {
    std::size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(a)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path other = b / fs::relative(entry.path(), a);
        std::ifstream x(entry.path(), std::ios::binary), y(other, std::ios::binary);
        if (!y ||
            std::string(std::istreambuf_iterator<char>(x), {}) != std::string(std::istreambuf_iterator<char>(y), {}))
            return false;
    }
    std::size_t others = 0;
    for (const auto &entry : fs::recursive_directory_iterator(b))
        others += entry.is_regular_file() ? 1 : 0;
    return files == others;
}

//! Runs the three ways over the files of `in` and prints their lines; gives the folder call's speed-up over the
//! loop and over xargs.
std::pair<double, double> Compare(const char *set, const fs::path &in, const fs::path &work, const std::string &batch,
                                  const std::vector<std::string> &environment, double megabytes, std::size_t files) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Way> ways;
    const auto fresh = [&](const char *name) {
        const fs::path out = work / (std::string("out-") + set + "-" + name);
        fs::remove_all(out);
        fs::remove(work / "data/ParvolinGui/config.db");
        nxsl::ProvisionUserFolder(work / "data/ParvolinGui", PARVOLIN_BUILT_DICTIONARY);
        fs::create_directories(out);
        return out;
    };

    // The folder call and xargs run twice, in turns, and the faster run of each counts: the disk's flushes, which
    // bound the map saves of both, vary with what else the machine writes.
    const fs::path folderOut = work / (std::string("out-") + set + "-folder");
    const fs::path xargsOut = work / (std::string("out-") + set + "-xargs");
    const std::string script = "cd '" + in.string() + "' && ls | sed 's/\\.edi$//' | xargs -P " +
                               std::to_string(cores) + " -I{} '" + batch +
                               "' -input={}.edi '-output=" + xargsOut.string() + "/{}.csv' > /dev/null";
    Way folder{"folder call", {}}, xargs{"xargs -P", {}};
    const auto faster = [](Way &way, const Measure &m) {
        if (way.measure.exitCode < 0 || m.seconds < way.measure.seconds)
            way.measure = m;
    };
    for (int round = 0; round < 2; ++round) {
        fresh("folder");
        faster(folder, RunProgram({batch, "-input=" + in.string(), "-output=" + folderOut.string()}, environment));
        fresh("xargs");
        faster(xargs, RunProgram({"/bin/sh", "-c", script}, environment, true));
    }
    ways.push_back(folder);

    const fs::path loopOut = fresh("loop");
    Way loop{"sequential loop", {}};
    for (const auto &entry : fs::directory_iterator(in)) {
        const Measure m = RunProgram(
            {batch, "-input=" + entry.path().string(), "-output=" + (loopOut / entry.path().stem()).string() + ".csv"},
            environment);
        loop.measure.seconds += m.seconds;
        loop.measure.peakKb = std::max(loop.measure.peakKb, m.peakKb);
        loop.measure.exitCode = std::max(loop.measure.exitCode, m.exitCode);
    }
    ways.push_back(loop);
    ways.push_back(xargs);

    std::printf("\n%s: %zu files, %.1f MB, %u cores\n", set, files, megabytes, cores);
    std::printf("  %-16s %9s %10s %9s %12s %5s\n", "way", "seconds", "files/s", "MB/s", "peak MB", "exit");
    for (const Way &way : ways)
        std::printf("  %-16s %9.2f %10.0f %9.1f %12.1f %5d\n", way.name, way.measure.seconds,
                    files / way.measure.seconds, megabytes / way.measure.seconds, way.measure.peakKb / 1024.0,
                    way.measure.exitCode);
    std::printf("  outputs equal: loop %s, xargs %s\n", SameOutputs(folderOut, loopOut) ? "yes" : "NO",
                SameOutputs(folderOut, xargsOut) ? "yes" : "NO");
    return {ways[1].measure.seconds / ways[0].measure.seconds, ways[2].measure.seconds / ways[0].measure.seconds};
}

} // namespace

int main(int argc, char **argv) {
    const std::size_t small = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const std::size_t large = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    const long largeMegabytes = argc > 3 ? std::atol(argv[3]) : 10;

    const fs::path binDir = fs::canonical("/proc/self/exe").parent_path();
    const std::string batch = (binDir.parent_path() / "batch/ParvolinBatch").string();
    const std::string generator = (binDir / "generate_interchanges").string();
    if (!fs::exists(batch) || !fs::exists(generator)) {
        std::fprintf(stderr, "build ParvolinBatch and generate_interchanges first (%s)\n", batch.c_str());
        return 1;
    }
    const fs::path work = fs::temp_directory_path() / ("parvolin-folder-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::vector<std::string> environment = {"HOME=" + work.string(), "XDG_DATA_HOME=" + (work / "data").string()};

    std::mt19937 random(20240315);
    const char *senders[] = {"BLUEHERON", "KINGFISHER", "5412345000013", "OSPREY", "8712345000011"};
    const fs::path smallIn = work / "small";
    fs::create_directories(smallIn);
    double smallMegabytes = 0;
    for (std::size_t i = 0; i < small; ++i) {
        const std::string sender = senders[i % 5];
        const int lines = static_cast<int>(random() % 40) + 1;
        const std::string text = i % 3 == 2 ? SmallEdifact(sender, lines, static_cast<int>(i))
                                            : SmallX12(sender, lines, static_cast<int>(i));
        char name[32];
        std::snprintf(name, sizeof name, "order-%06zu.edi", i);
        std::ofstream(smallIn / name, std::ios::binary) << text;
        smallMegabytes += text.size() / 1e6;
    }
    const auto [smallLoop, smallXargs] =
        Compare("small files", smallIn, work, batch, environment, smallMegabytes, small);

    double largeXargs = 0;
    if (large > 0) {
        const fs::path largeIn = work / "large";
        fs::create_directories(largeIn);
        for (std::size_t i = 0; i < large; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "large-%04zu.edi", i);
            RunProgram(
                {generator, i % 2 == 0 ? "x12" : "edifact", std::to_string(largeMegabytes), (largeIn / name).string()},
                {});
        }
        largeXargs = Compare("large files", largeIn, work, batch, environment,
                             static_cast<double>(large * largeMegabytes), large)
                         .second;
    }

    std::printf("\ngoals:\n  folder call >= 5x the sequential loop on small files: %.1fx %s\n", smallLoop,
                smallLoop >= 5 ? "met" : "NOT MET");
    std::printf("  folder call >= xargs -P on small files: %.2fx %s\n", smallXargs,
                smallXargs >= 1 ? "met" : "NOT MET");
    if (large > 0)
        std::printf("  folder call >= xargs -P on large files: %.2fx %s\n", largeXargs,
                    largeXargs >= 1 ? "met" : "NOT MET");
    fs::remove_all(work);
    return 0;
}
