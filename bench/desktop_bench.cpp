// End-to-end speed of the desktop program: the real main window translates generated X12 850 files (default 10
// MB and 100 MB) through TranslateFile, to CSV, in the vertical and the horizontal view, next to ParvolinBatch on
// the same file to the same format and options. For each run: seconds of the translation (for ParvolinBatch, the whole
// program), peak resident memory of the process and that peak as a multiple of the input size, and how
// responsive the window stayed: the longest wait of a 10 ms timer during the run, and the time from a Stop click
// to the end of a second run that is stopped half-way. After the run, the results tools on the full grid: Find of a
// text that occurs nowhere, Find of a value every record repeats, Find And Bookmark of it, Clear Bookmarks.
//
// Run under a display:   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/desktop_bench [megabytes...]
//
// Every desktop run happens in a child process of its own (this program started again with --child), so each
// peak is that run's own. Works in a temporary folder, removed at the end.

#include "bench/ProgramRun.h"
#include "desktop/CellSearch.h"
#include "desktop/MainFrm.h"
#include "desktop/ResultGridTable.h"
#include "storage/Provisioning.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

//! Answers every modal dialog (the "Unable to find entered text." box) with OK at once, so a search is timed
//! without a person.
class AnswerOk : public wxModalDialogHook {
public:
    AnswerOk() { Register(); }
    ~AnswerOk() override { Unregister(); }

protected:
    int Enter(wxDialog *) override { return wxID_OK; }
    void Exit(wxDialog *) override {}
};

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

//! Measures the event loop's latency: the longest time between two ticks of a 10 ms timer; and clicks Stop once
//! `stopAfter` seconds have passed, when that is positive.
class Watch : public wxTimer {
public:
    Watch(MainFrm &frame, double stopAfter) : frame(frame), stopAfter(stopAfter) { Start(10); }
    void Notify() override {
        const auto now = Clock::now();
        if (frame.IsProcessing()) {
            const double gap = std::chrono::duration<double>(now - last).count();
            if (gap > longestGap) {
                longestGap = gap;
                gapEnd = Seconds(started);
                // The last log line tells which part of the run held the event loop.
                const wxString log = frame.LogText()->GetValue().Trim();
                gapPhase = log.AfterLast('\n').Left(40).utf8_string();
            }
            if (stopAfter > 0 && !stopClicked && Seconds(started) > stopAfter) {
                stopClicked = true;
                clickedAt = now;
                wxCommandEvent click(wxEVT_TOOL, 1003);
                frame.ProcessWindowEvent(click);
            }
        }
        last = now;
    }
    MainFrm &frame;
    double stopAfter;
    Clock::time_point started = Clock::now();
    Clock::time_point last = Clock::now();
    Clock::time_point clickedAt;
    double longestGap = 0;
    double gapEnd = 0;
    std::string gapPhase;
    bool stopClicked = false;
};

//! One desktop run in this process: prints "seconds peakKB longestGap records stopLatency".
int Child(int argc, char **argv) {
    const std::string input = argv[2];
    const bool vertical = std::strcmp(argv[3], "vertical") == 0;
    const std::string output = argv[4];
    const double stopAfter = std::atof(argv[5]);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv))
        return 3;
    wxTheApp->CallOnInit();
    auto *frame = new MainFrm(wxString::FromUTF8(fs::temp_directory_path().string() + "/"));
    if (frame->StartFailed())
        return 4;
    frame->verticalView = vertical;
    frame->validate = false; // as ParvolinBatch without -validate
    frame->currOutputFormat = "CSV";
    frame->currOutputFile = output;
    frame->Show();
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);

    Watch watch(*frame, stopAfter);
    const auto start = Clock::now();
    watch.started = start;
    watch.last = start;
    frame->TranslateFile(input);
    const double seconds = Seconds(start);
    const double stopLatency =
        watch.stopClicked ? std::chrono::duration<double>(Clock::now() - watch.clickedAt).count() : -1;
    watch.Stop();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    // The results tools through the window's commands: Find of a text that occurs in no cell (the whole grid is
    // searched), Find of a header value that every record repeats (the first hit), Find And Bookmark of that value
    // over the whole grid, then Clear Bookmarks; and Find of a value of the last record that no other cell holds,
    // from that very cell, so that every other cell is tested before the hit.
    double nowhereSeconds = -1, firstHitSeconds = -1, bookmarkSeconds = -1, clearSeconds = -1, everyCellSeconds = -1;
    wxGrid &grid = *frame->ResultsGrid();
    if (!watch.stopClicked && grid.GetNumberRows() > 0 && grid.GetNumberCols() > 0) {
        AnswerOk answers;
        const auto timeCommand = [&](int id, const wxString &text, int row = 0, int col = 0) {
            frame->FindText()->SetValue(text);
            grid.SetGridCursor(row, col);
            const auto begin = Clock::now();
            wxCommandEvent command(wxEVT_MENU, id);
            frame->ProcessWindowEvent(command);
            grid.Update();
            return Seconds(begin);
        };
        const wxString repeated = wxString::FromUTF8(std::string(frame->ResultsTable()->CellText(0, 0)));
        nowhereSeconds = timeCommand(1017, "text found in no cell");
        firstHitSeconds = timeCommand(1017, repeated);
        bookmarkSeconds = timeCommand(1019, repeated);
        clearSeconds = timeCommand(1020, repeated);
        const nxgui::CellStore &store = frame->ResultsTable()->Store();
        const int last = store.RecordCount() - 1;
        for (int field = 0; field < store.FieldCount(); ++field) {
            const wxString text = wxString::FromUTF8(std::string(store.Cell(last, field)));
            nxgui::CellSearch search(store, text);
            nxgui::CellSearch::Marks marks;
            if (text.empty() || !search.ScanValues() || !search.MarkAll(marks) || marks.count != 1)
                continue;
            const bool vertical = frame->ResultsTable()->IsVertical();
            everyCellSeconds = timeCommand(1017, text, vertical ? field : last, vertical ? last : field);
            break;
        }
    }
    std::printf("%.3f %ld %.3f %d %.3f %.3f %.3f %.3f %.3f %.3f\n", seconds, usage.ru_maxrss, watch.longestGap,
                frame->ResultsTable()->RecordCount(), stopLatency, bookmarkSeconds, clearSeconds, nowhereSeconds,
                firstHitSeconds, everyCellSeconds);
    std::fprintf(stderr, "longest wait ended %.3f s into the run, after \"%s\"\n", watch.gapEnd,
                 watch.gapPhase.c_str());
    std::fflush(stdout);
    frame->Destroy();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxTheApp->OnExit();
    wxEntryCleanup();
    (void)argc;
    return 0;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char **argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10, 100};

    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path binDir = self.parent_path();
    const std::string batch = (binDir.parent_path() / "batch/ParvolinBatch").string();
    const std::string generator = (binDir / "generate_interchanges").string();
    if (!fs::exists(batch) || !fs::exists(generator)) {
        std::fprintf(stderr, "build ParvolinBatch and generate_interchanges first (%s)\n", batch.c_str());
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "parvolin-desktop-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    nxsl::ProvisionUserFolder(work / "data/ParvolinGui", PARVOLIN_BUILT_DICTIONARY);
    const std::vector<std::string> environment = {"HOME=" + work.string(), "XDG_DATA_HOME=" + (work / "data").string()};
    const std::string output = (work / "out.csv").string();

    std::printf("%-14s %-22s %9s %10s %9s %9s %9s %10s\n", "input", "program", "seconds", "peak MB", "peak/in",
                "vs batch", "max wait", "stop wait");
    int failures = 0;
    for (int megabytes : sizes) {
        const std::string input = (work / ("x12-" + std::to_string(megabytes) + ".edi")).string();
        if (RunProgram({generator, "x12", std::to_string(megabytes), input}, {}, true).exitCode != 0) {
            std::fprintf(stderr, "generating %s failed\n", input.c_str());
            return 1;
        }
        const double mb = static_cast<double>(fs::file_size(input)) / 1e6;
        const std::string name = fs::path(input).filename().string();

        // The batch runner: best of two (the first run creates the map, the second reuses it).
        Measure batchRun;
        batchRun.seconds = 1e30;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Measure m = RunProgram({batch, "-input=" + input, "-output=" + output}, environment, true);
            if (m.exitCode != 0) {
                std::fprintf(stderr, "ParvolinBatch failed (%d)\n", m.exitCode);
                ++failures;
            }
            if (m.seconds < batchRun.seconds)
                batchRun = m;
        }
        std::printf("%-14s %-22s %9.3f %10.1f %8.2fx %9s %9s %10s\n", name.c_str(), "ParvolinBatch", batchRun.seconds,
                    batchRun.peakKb / 1024.0, batchRun.peakKb * 1024.0 / 1e6 / mb, "1.00x", "-", "-");
        std::fflush(stdout);

        for (const char *view : {"vertical", "horizontal"}) {
            double seconds = 0, gap = 0, stopWait = -1, bookmark = -1, clear = -1, nowhere = -1, firstHit = -1,
                   everyCell = -1;
            long peakKb = 0;
            int records = 0;
            const Measure run = RunProgram({self.string(), "--child", input, view, output, "0"}, environment, true);
            if (run.exitCode != 0 ||
                std::sscanf(run.out.c_str(), "%lf %ld %lf %d %lf %lf %lf %lf %lf %lf", &seconds, &peakKb, &gap,
                            &records, &stopWait, &bookmark, &clear, &nowhere, &firstHit, &everyCell) != 10) {
                std::fprintf(stderr, "desktop run failed (%d): %s\n", run.exitCode, run.out.c_str());
                ++failures;
                continue;
            }
            // A second run, stopped half-way through the batch runner's time.
            double stopSeconds = 0, stopGap = 0;
            long stopPeak = 0;
            int stopRecords = 0;
            const Measure stopped =
                RunProgram({self.string(), "--child", input, view, output, std::to_string(batchRun.seconds / 2)},
                           environment, true);
            std::sscanf(stopped.out.c_str(), "%lf %ld %lf %d %lf", &stopSeconds, &stopPeak, &stopGap, &stopRecords,
                        &stopWait);
            const std::string program = std::string("ParvolinGui, ") + view;
            std::printf("%-14s %-22s %9.3f %10.1f %8.2fx %8.2fx %8.0fms %8.0fms   (%d records)\n", name.c_str(),
                        program.c_str(), seconds, peakKb / 1024.0, peakKb * 1024.0 / 1e6 / mb,
                        seconds / batchRun.seconds, gap * 1000, stopWait * 1000, records);
            std::printf("%-14s %-22s Find, no hit %.3f s; Find, next hit %.3f s; Find, every cell %.3f s; "
                        "Find And Bookmark %.3f s; Clear Bookmarks %.3f s\n",
                        "", "", nowhere, firstHit, everyCell, bookmark, clear);
            std::fflush(stdout);
        }
        fs::remove(input);
        fs::remove(output);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return failures == 0 ? 0 : 1;
}
