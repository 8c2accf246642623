#include "BatchFolderSupport.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

using namespace folder_test;

//! Waits up to half a minute for `done` to hold `count` files.
bool WaitForFiles(const std::string &done, std::size_t count) {
    for (int i = 0; i < 300; ++i) {
        if (fs::is_directory(done) && FilesBelow(done).size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

//! How often `text` occurs in `console`.
std::size_t Occurrences(const std::string &console, const std::string &text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = console.find(text, at)) != std::string::npos; at += text.size())
        ++count;
    return count;
}

// -watch translates the files that appear in the folder, each once it is complete (a file written in two goes
// is taken whole), moves each translated input into done/ and each skipped one into failed/, and ends after
// SIGTERM with the totals. The subfolders it makes are never read as input.
TEST(BatchWatch, TranslatesFilesAsTheyAppearUntilSigterm) {
    BatchHome home;
    const std::string in = home / "in";
    fs::create_directories(in);
    BatchProcess watch = home.Start({"-input=" + in, "-output=" + (home / "out"), "-watch", "-jobs=2"});
    ASSERT_TRUE(watch.ReadUntil("Ctrl+C or SIGTERM ends the watch after the files in progress.\n"));

    const std::string po = TempFolder::Read(Fixture("x12/batch/po850.edi"));
    Write(in + "/a.edi", po);
    Write(in + "/notes.txt", "not an interchange\n");
    {
        std::ofstream slow(in + "/slow.edi", std::ios::binary);
        slow << po.substr(0, 120) << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        slow << po.substr(120);
    }
    ASSERT_TRUE(WaitForFiles(in + "/done", 2));
    ASSERT_TRUE(WaitForFiles(in + "/failed", 1));
    kill(watch.Pid(), SIGTERM);
    const BatchResult result = watch.Finish();

    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_NE(result.console.find("a.edi: map \"850 - BLUEHERON\", 2 records"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("slow.edi: map \"850 - BLUEHERON\", 2 records"), std::string::npos);
    EXPECT_NE(result.console.find("notes.txt: skipped, not an interchange file\n"), std::string::npos);
    EXPECT_NE(WithoutTimes(result.console)
                  .find("Ending the watch.\nTotal: 3 files, 2 translated, 0 failed, 1 skipped, 4 records, 0 "
                        "findings, <t> s\n"),
              std::string::npos)
        << result.console;
    EXPECT_EQ(FilesBelow(in), (std::vector<std::string>{"done/a.edi", "done/slow.edi", "failed/notes.txt"}));
    const std::string expected = SingleFileOutput("x12/batch/po850.edi");
    EXPECT_EQ(TempFolder::Read(home / "out/a.csv"), expected);
    EXPECT_EQ(TempFolder::Read(home / "out/slow.csv"), expected);
}

// Two watchers of one folder translate every file once between them: each file is claimed by one before it is
// read.
TEST(BatchWatch, TwoWatchersTranslateEachFileOnce) {
    BatchHome home;
    const std::string in = home / "in";
    fs::create_directories(in);
    std::vector<BatchProcess> watchers;
    for (const char *out : {"out1", "out2"}) {
        watchers.push_back(home.Start({"-input=" + in, "-output=" + (home / out), "-watch"}));
        ASSERT_TRUE(watchers.back().ReadUntil("ends the watch"));
    }
    constexpr std::size_t kFiles = 30;
    const std::string po = TempFolder::Read(Fixture("x12/batch/po850.edi"));
    for (std::size_t i = 0; i < kFiles; ++i)
        Write(in + "/po" + std::to_string(i) + ".edi", po);
    ASSERT_TRUE(WaitForFiles(in + "/done", kFiles));
    std::string consoles;
    for (BatchProcess &watcher : watchers) {
        kill(watcher.Pid(), SIGTERM);
        const BatchResult result = watcher.Finish();
        EXPECT_EQ(result.exitCode, 0) << result.console;
        consoles += result.console;
    }
    EXPECT_EQ(Occurrences(consoles, ": map \"850 - BLUEHERON\""), kFiles) << consoles;
    for (std::size_t i = 0; i < kFiles; ++i)
        EXPECT_EQ(Occurrences(consoles, "\npo" + std::to_string(i) + ".edi: "), 1u) << i;
    EXPECT_EQ(FilesBelow(home / "out1").size() + FilesBelow(home / "out2").size(), kFiles);
}

} // namespace
