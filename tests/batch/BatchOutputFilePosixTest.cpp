#include "BatchTestSupport.h"

#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

//! An X12 850 interchange with `lines` PO1 lines: its CSV runs to several megabytes, long enough to be
//! caught while it is written, and larger than a small file size limit.
std::string LargeInterchange(int lines) {
    std::string text = "ISA*00*          *00*          *ZZ*BLUEHERON      *ZZ*KESTRELFOODS   *240102*1130*U*00401*"
                       "000000501*0*P*>~\nGS*PO*BLUEHERON*KESTRELFOODS*20240102*1130*501*X*004010~\nST*850*0001~\n"
                       "BEG*00*SA*PO-7781**20240102~\nN1*ST*Heron North Store*92*0042~\n";
    for (int line = 1; line <= lines; ++line)
        text += "PO1*" + std::to_string(line) + "*10*EA*9.95**VP*ABC-" + std::to_string(line) + "-RED~\n";
    text += "CTT*" + std::to_string(lines) + "~\nSE*" + std::to_string(lines + 5) +
            "*0001~\nGE*1*501~\n"
            "IEA*1*000000501~\n";
    return text;
}

//! The names in `folder`, sorted.
std::vector<std::string> NamesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The output named as the program's own console is written through the console's descriptor, after the lines
// printed so far: a file the shell opened for the console (truncating or appending) gets the console lines and
// the table in order, and an appending one keeps what it held. Whether the output is named /dev/stdout or by
// the file's own path makes no difference.
TEST(BatchOutputFile, ConsoleFileGetsLinesAndTableInOrder) {
    struct Case {
        const char *name;
        const char *script; // $IN is the input file
        const char *file;   // the file the shell opened, in the home folder
        bool consoleInFile; // the console lines go to the same file
    };
    const Case cases[] = {
        {"truncating, /dev/stdout", "\"$BATCH\" -input=\"$IN\" -output=/dev/stdout > \"$H/out.txt\"", "out.txt", true},
        {"appending, /dev/stdout", "\"$BATCH\" -input=\"$IN\" -output=/dev/stdout >> \"$H/app.log\"", "app.log", true},
        {"appending, own path", "\"$BATCH\" -input=\"$IN\" -output=\"$H/app.log\" >> \"$H/app.log\"", "app.log", true},
        {"appending, /dev/stderr", "\"$BATCH\" -input=\"$IN\" -output=/dev/stderr 2>> \"$H/app.log\"", "app.log",
         false},
    };
    const std::string earlier = "an earlier line of the log\n";
    const std::string csv = TempFolder::Read(Fixture("batch/x12-format1.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        std::ofstream(home / "app.log", std::ios::binary) << earlier;
        const BatchResult result = home.Shell(c.script, {"IN=" + Fixture("x12/batch/po850.edi")});
        ASSERT_EQ(result.exitCode, 0) << result.console << result.errors;
        const std::string file = TempFolder::Read(home / c.file);
        const std::string kept = std::string(c.file) == "app.log" ? earlier : "";
        ASSERT_EQ(file.substr(0, kept.size()), kept) << file;
        if (!c.consoleInFile) {
            EXPECT_EQ(file, kept + csv);
            continue;
        }
        const std::size_t writing = file.find("Writing output...\n");
        const std::size_t table = file.find(csv);
        const std::size_t complete = file.find("COMPLETE\n");
        EXPECT_EQ(file.find("\nParvolin command line batch runner\n"), kept.size()) << file;
        EXPECT_NE(table, std::string::npos) << file;
        EXPECT_LT(writing, table) << file;
        EXPECT_EQ(complete, table + csv.size()) << file;
    }
}

// A run that fails never touches the file it was to replace: the output is written beside that file and
// renamed onto it only when complete, also when the path reaches it through /proc, and also with named partial
// files (file systems without unnamed ones). A folder that takes no new file fails the run at once. A write past
// the file size limit (ulimit -f) fails the run with the same message; the limit's signal does not end it. No
// partial file stays behind.
TEST(BatchOutputFile, FailedRunKeepsTheEarlierFile) {
    struct Case {
        const char *name;
        //! Prepares the home (the output folder is $H/o) and gives the script to run.
        std::function<std::string(const BatchHome &)> prepare;
        std::vector<std::string> environment;
    };
    const std::string writeFailsScript = "cd \"$H/o\" && ulimit -f 2048 && exec \"$BATCH\" -input=\"$H/large.edi\" "
                                         "-output=/proc/self/cwd/out.csv";
    const Case cases[] = {
        {"folder takes no new file",
         [](const BatchHome &home) -> std::string {
             // The super-user writes any folder, so the run drops to an ordinary user, who owns the home and the
             // earlier file but not the output folder.
             const std::string run = "\"$BATCH\" -input=\"$H/large.edi\" -output=\"$H/o/out.csv\"";
             if (geteuid() != 0) {
                 chmod((home / "o").c_str(), 0555);
                 return run;
             }
             for (const auto &entry : std::filesystem::recursive_directory_iterator(home.Path()))
                 EXPECT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
             EXPECT_EQ(chown(home.Path().c_str(), 65534, 65534), 0);
             EXPECT_EQ(chown((home / "o").c_str(), 0, 0), 0);
             return "setpriv --reuid=65534 --regid=65534 --clear-groups " + run;
         },
         {}},
        {"write fails, path through /proc", [&](const BatchHome &) { return writeFailsScript; }, {}},
        {"write fails, named partial file",
         [&](const BatchHome &) { return writeFailsScript; },
         {"PARVOLIN_TEST_NAMED_PARTIAL_FILES=1"}},
    };
    const std::string large = LargeInterchange(30000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHome home;
        std::ofstream(home / "large.edi", std::ios::binary) << large;
        std::filesystem::create_directory(home / "o");
        std::ofstream(home / "o/out.csv", std::ios::binary) << "the earlier output";
        const BatchResult result = home.Shell(c.prepare(home), c.environment);
        chmod((home / "o").c_str(), 0755);
        EXPECT_EQ(result.exitCode, 1) << result.console << result.errors;
        EXPECT_NE(result.console.find("\nERROR: Unable to write output file.\n"), std::string::npos) << result.console;
        const std::string kept = TempFolder::Read(home / "o/out.csv");
        EXPECT_TRUE(kept == "the earlier output") << kept.size() << " bytes: " << kept.substr(0, 80);
        EXPECT_EQ(NamesIn(home / "o"), std::vector<std::string>{"out.csv"});
    }
}

//! While it lives, the calling thread runs on the first processor it may use only, so that a program it starts
//! inherits that one processor; Release moves the thread to the other processors. The thread gets all of them
//! back at the end.
class OneProcessorForChildren {
public:
    OneProcessorForChildren() {
        if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2)
            return;
        for (first = 0; !CPU_ISSET(first, &all); ++first) {
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        changed = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessorForChildren() {
        if (changed)
            sched_setaffinity(0, sizeof all, &all);
    }
    OneProcessorForChildren(const OneProcessorForChildren &) = delete;
    OneProcessorForChildren &operator=(const OneProcessorForChildren &) = delete;

    //! The thread runs on the processors other than the children's.
    void Release() {
        if (!changed)
            return;
        cpu_set_t others = all;
        CPU_CLR(first, &others);
        sched_setaffinity(0, sizeof others, &others);
    }

private:
    cpu_set_t all{};
    int first = 0;
    bool changed = false;
};

// SIGTERM and SIGINT end a run without leaving its partial file: the handler removes it, and the run ends as
// the signal ends a program. The signal is sent as soon as the named partial file appears. The partial file
// lives for a few milliseconds only, so the run gets one processor of its own at the lowest priority and the
// test the others: the test then wakes while the file is still being written.
TEST(BatchOutputFile, StoppedRunLeavesNoPartialFile) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        BatchHome home;
        std::ofstream(home / "large.edi", std::ios::binary) << LargeInterchange(200000);
        std::filesystem::create_directory(home / "o");
        std::ofstream(home / "o/out.csv", std::ios::binary) << "the earlier output";
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, (home / "o").c_str(), IN_CREATE), 0);

        OneProcessorForChildren processors;
        BatchProcess run = home.Start({"-input=" + (home / "large.edi"), "-output=" + (home / "o/out.csv")}, true,
                                      {"PARVOLIN_TEST_NAMED_PARTIAL_FILES=1"});
        setpriority(PRIO_PROCESS, static_cast<id_t>(run.Pid()), 19);
        processors.Release();
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, run.Pid(), 0));
        ASSERT_GE(ended, 0);
        // Wait for the partial file to be created, or for the run to end without one.
        bool created = false;
        while (!created) {
            pollfd waits[] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
            ASSERT_GT(poll(waits, 2, -1), 0);
            if (waits[0].revents & POLLIN) {
                alignas(inotify_event) char events[4096];
                const ssize_t size = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < size;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                    if (event->len > 0 && std::string(event->name).starts_with(".out.csv.partial."))
                        created = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            } else if (waits[1].revents & POLLIN) {
                break;
            }
        }
        close(watch);
        close(ended);
        ASSERT_TRUE(created) << "the run wrote no named partial file";
        kill(run.Pid(), signal);
        const BatchResult result = run.Finish();
        EXPECT_EQ(result.exitCode, 128 + signal) << result.console << result.errors;
        const std::string kept = TempFolder::Read(home / "o/out.csv");
        EXPECT_TRUE(kept == "the earlier output") << kept.size() << " bytes: " << kept.substr(0, 80);
        EXPECT_EQ(NamesIn(home / "o"), std::vector<std::string>{"out.csv"});
    }
}

// What a run killed without a chance to clean up (SIGKILL) leaves, the next run that writes the same output
// removes: the partial files of that output from this host whose process is gone. Those of a live process, of
// another host (whose processes cannot be seen from here) and of another output stay.
TEST(BatchOutputFile, NextRunRemovesLeftoversOfEndedRuns) {
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string host = HostName();
    const struct {
        std::string name;
        bool removed;
    } leftovers[] = {
        {".out.csv.partial." + host + "." + std::to_string(gone) + ".0", true},
        {".out.csv.partial." + host + "." + std::to_string(getpid()) + ".3", false},
        {".out.csv.partial.another-host." + std::to_string(gone) + ".0", false},
        {".other.csv.partial." + host + "." + std::to_string(gone) + ".0", false},
    };
    BatchHome home;
    std::filesystem::create_directory(home / "o");
    for (const auto &leftover : leftovers)
        std::ofstream(home / ("o/" + leftover.name), std::ios::binary) << "part of an output";
    const BatchResult result =
        home.Run({"-input=" + Fixture("x12/batch/po850.edi"), "-output=" + (home / "o/out.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.console;
    for (const auto &leftover : leftovers)
        EXPECT_NE(std::filesystem::exists(home / ("o/" + leftover.name)), leftover.removed) << leftover.name;
    EXPECT_EQ(TempFolder::Read(home / "o/out.csv"), TempFolder::Read(Fixture("batch/x12-format1.csv")));
}

} // namespace
