// Reading speed of the EDI reader: for each file, MB/s of EdiFileReader::Read plus a cursor walk that reads
// every element and component, next to a plain pass that only counts segment terminators in the same bytes
// held in memory, and the peak memory of reading (measured in a fresh process per file).
//
//   reader_bench <file>...

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/EdiFileReader.h"
#include "engine/syntax/SegmentCursor.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! Reads and walks one file, taking every tag, element and component as the translation does (views into
//! the loaded bytes); prints seconds, bytes, values seen and peak resident kilobytes.
int MeasureOne(const char *path) {
    const auto start = Clock::now();
    auto document = nxedi::EdiFileReader().Read(path);
    std::size_t values = 0;
    std::size_t valueBytes = 0;
    auto cursor = document->GetCursor();
    while (cursor.Next()) {
        valueBytes += document->GetTokenView(cursor.GetIndex() + 1).size();
        for (int n = 0; n < cursor.GetElementCount(); ++n) {
            const int components = cursor.GetSubElementCount(n);
            if (components == 0) {
                valueBytes += cursor.GetElementView(n).size();
                ++values;
            }
            for (int m = 0; m < components; ++m) {
                valueBytes += cursor.GetSubElementView(n, m).size();
                ++values;
            }
        }
    }
    const double seconds = Seconds(start);
    // The high-water mark of this process's own memory (getrusage would also count the parent that started it).
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::stol(line.substr(6));
    }
    std::printf("%.6f %d %zu %zu %ld\n", seconds, document->Bytes().GetLength(), values, valueBytes, peakKb);
    return 0;
}

//! Counts terminators in bytes already in memory: the floor any reader has to beat.
double PlainPass(const std::string &bytes, char terminator, std::size_t *count) {
    const auto start = Clock::now();
    std::size_t found = 0;
    for (char c : bytes)
        found += c == terminator;
    // Keeps the count from being computed after the clock is read.
    asm volatile("" : "+r"(found));
    *count = found;
    return Seconds(start);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--one") == 0)
        return MeasureOne(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file>...\n", argv[0]);
        return 2;
    }
    std::printf("%-40s %10s %12s %12s %12s %10s\n", "file", "MB", "read+walk", "plain pass", "peak RSS", "RSS/size");
    for (int i = 1; i < argc; ++i) {
        // Best of three fresh processes, so that each one's peak memory is its own.
        double best = 1e30;
        long peakKb = 0;
        double mb = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::string output = "/tmp/reader_bench.out";
            char one[] = "--one";
            char *args[] = {argv[0], one, argv[i], nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            pid_t child = 0;
            if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, args, environ) != 0) {
                std::perror("posix_spawn");
                return 1;
            }
            posix_spawn_file_actions_destroy(&actions);
            int status = 0;
            waitpid(child, &status, 0);
            std::ifstream in(output);
            double seconds = 0;
            long bytes = 0, values = 0, valueBytes = 0, kb = 0;
            if (!(in >> seconds >> bytes >> values >> valueBytes >> kb) || status != 0) {
                std::fprintf(stderr, "%s: measurement failed\n", argv[i]);
                return 1;
            }
            mb = bytes / 1e6;
            if (seconds < best)
                best = seconds;
            peakKb = kb;
        }
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t terminators = 0;
        double plain = 1e30;
        for (int attempt = 0; attempt < 3; ++attempt) {
            double s = PlainPass(bytes, bytes.find("UNA") == 0 ? '\'' : '~', &terminators);
            if (s < plain)
                plain = s;
        }
        std::printf("%-40s %10.1f %9.0f MB/s %7.0f MB/s %9.1f MB %9.2fx\n", argv[i], mb, mb / best, mb / plain,
                    peakKb / 1024.0, peakKb / 1024.0 / (mb / 1.048576));
        std::fflush(stdout);
    }
    return 0;
}
