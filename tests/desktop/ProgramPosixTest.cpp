// The program as a user starts it, on the test's display: the keyboard reaches its menus, the window appears
// before the files named on the command line are translated, a damaged config.db or edid.db ends nothing, a window
// manager does not move a restored window, and the window fits a small screen scaled by 200 %.

#include "DesktopTestSupport.h"

#include "common/ConfigFile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char **environ;

namespace {

//! Runs a command line through the shell and gives its standard output without the last line end.
std::string Shell(const std::string &command) {
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char block[512];
        for (std::size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;)
            out.append(block, n);
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

//! ParvolinGui started with `arguments` in the test's environment (which points into a DesktopHome).
class Program {
public:
    explicit Program(const std::vector<std::string> &arguments) {
        std::vector<std::string> argv = {PARVOLIN_GUI_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char *> pointers;
        for (std::string &argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    }
    ~Program() {
        if (pid > 0 && ExitCode(0) < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    //! The exit code once the program has ended within `seconds`; -1 while it runs.
    int ExitCode(double seconds) {
        if (exitCode >= 0)
            return exitCode;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode;
            }
            wxMilliSleep(20);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

    //! The X window whose name is `name`, waited for up to `seconds`; empty when it did not appear.
    std::string Window(const std::string &name, int seconds = 20) const {
        return Shell("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --pid " +
                     std::to_string(pid) + " --name '^" + name + "$' 2>/dev/null | head -1");
    }

    //! Presses `keys` (xdotool key names) in the window `window`.
    static void Keys(const std::string &window, const std::string &keys) {
        Shell("xdotool windowfocus --sync " + window + " key " + keys);
    }

private:
    pid_t pid = -1;
    int exitCode = -1;
};

//! A window manager (openbox) on the test's display for as long as it lives.
class WindowManager {
public:
    WindowManager() {
        char name[] = "openbox";
        char *argv[] = {name, nullptr};
        EXPECT_EQ(posix_spawnp(&pid, "openbox", nullptr, nullptr, argv, environ), 0) << "openbox is missing";
        wxMilliSleep(1000); // until it manages the display
    }
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    pid_t pid = -1;
};

} // namespace

TEST(Program, ExitByKeyboardAfterTranslatingTheCommandLine) {
    DesktopHome home;
    const std::string file = Example("x12-850-purchase-order.edi");
    Program program({file});
    const std::string window = program.Window("Parvolin.*");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    // The title names the file once its translation has ended.
    const std::string title = "Parvolin - [ " + file + " ]";
    EXPECT_TRUE(PumpUntil([&] { return Shell("xdotool getwindowname " + window) == title; }, 30)) << title;
    Shell("xdotool windowfocus --sync " + window + " key alt+x");
    EXPECT_EQ(program.ExitCode(20), 0);
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 1);
}

// A file named on the command line is translated after the window is shown: the window, titled without a file
// while the run goes on, is there to be used (and closed) before the translation ends.
TEST(Program, WindowAppearsBeforeTheCommandLineIsTranslated) {
    DesktopHome home;
    const std::string file = WriteLongInterchange(home.Folder(), "long.edi", 60);
    Program program({file});
    const std::string window = program.Window("Parvolin");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    // (A search by name also finds the window by the name it started with: its title is read here.)
    EXPECT_EQ(Shell("xdotool getwindowname " + window), "Parvolin")
        << "the window appeared only once the command line was translated";
    // Once the run has added fields to the map that are not saved yet, closing asks first; before, it does not.
    Program::Keys(window, "alt+x");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (program.ExitCode(0) < 0 && std::chrono::steady_clock::now() < end) {
        const std::string question = program.Window("Confirm", 1);
        if (!question.empty())
            Program::Keys(question, "Return");
    }
    EXPECT_EQ(program.ExitCode(0), 0);
}

// A damaged config.db or edid.db ends nothing: Open EDI (config.db) or the start (edid.db) shows the database's
// error in the "ERROR. " box instead of ending the program, which goes on and closes normally.
TEST(Program, DamagedDatabaseEndsNothing) {
    for (const char *file : {"config.db", "edid.db"}) {
        SCOPED_TRACE(file);
        const bool atStart = std::string(file) == "edid.db";
        DesktopHome home;
        std::filesystem::create_directories(home.UserFolder());
        {
            std::ofstream damaged(home.UserFolder() + "/" + file, std::ios::binary);
            for (int i = 0; i < 4096; ++i)
                damaged.put(static_cast<char>((i * 7919 + 13) % 251));
        }
        Program program({});
        const std::string window = program.Window("Parvolin");
        ASSERT_FALSE(window.empty());
        if (!atStart)
            Program::Keys(window, "ctrl+o");
        const std::string box = program.Window("Message");
        ASSERT_FALSE(box.empty()) << "no error box";
        EXPECT_EQ(program.ExitCode(0.5), -1) << "the program ended";
        Program::Keys(box, "Return");
        EXPECT_EQ(program.ExitCode(0.5), -1) << "the program ended";
        Program::Keys(program.Window("Parvolin"), "alt+x");
        EXPECT_EQ(program.ExitCode(20), 0);
    }
}

// Under a window manager, the place stored at the last close is where the window appears again (the manager's
// own placement of a new window is answered with it), so a second close stores the same place.
TEST(Program, StoredPlaceKeptUnderAWindowManager) {
    DesktopHome home;
    std::filesystem::create_directories(home.UserFolder());
    home.Folder().Write("data/ParvolinGui/config.ini",
                        "frame.posx=140\r\nframe.posy=60\r\nframe.width=1060\r\nframe.height=710\r\n");
    WindowManager manager;
    Program program({});
    const std::string window = program.Window("Parvolin");
    ASSERT_FALSE(window.empty());
    wxMilliSleep(2000);
    Program::Keys(window, "alt+x");
    ASSERT_EQ(program.ExitCode(20), 0);
    const nxco::ConfigFile stored(home.UserFolder() + "/config.ini");
    EXPECT_EQ(stored.GetValue("frame.posx"), "140");
    EXPECT_EQ(stored.GetValue("frame.posy"), "60");
    EXPECT_EQ(stored.GetValue("frame.width"), "1060");
}

// On a screen of 1600 x 1000 pixels scaled by 200 % (800 x 500 for the toolkit), the window fits the screen and
// can be made smaller than its usual minimum: it is never larger than the screen's work area.
TEST(Program, FitsASmallScreenScaledBy200) {
    DesktopHome home;
    const std::string geometry =
        Shell("GDK_SCALE=2 xvfb-run -a -s '-screen 0 1600x1000x24' sh -c '\"$1\" & program=$!; "
              "window=$(timeout 20 xdotool search --sync --onlyvisible --pid $program --name \"^Parvolin$\" | "
              "head -1); sleep 1; xdotool getwindowgeometry --shell $window; kill $program' fit " +
              std::string(PARVOLIN_GUI_PROGRAM));
    const auto value = [&](const std::string &key) {
        const std::size_t at = geometry.find(key + "=");
        return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + key.size() + 1);
    };
    ASSERT_GT(value("WIDTH"), 0) << geometry;
    EXPECT_LE(value("WIDTH"), 1600) << geometry;
    EXPECT_LE(value("HEIGHT"), 1000) << geometry;
}

// Under a window manager: a first start puts the window in the middle of the screen, and a window closed maximised
// comes back maximised, its normal place and size kept for its restore.
TEST(Program, FirstPlaceAndMaximisedUnderAWindowManager) {
    DesktopHome home;
    WindowManager manager;
    {
        Program program({});
        const std::string window = program.Window("Parvolin");
        ASSERT_FALSE(window.empty());
        wxMilliSleep(2000);
        Program::Keys(window, "alt+x");
        ASSERT_EQ(program.ExitCode(20), 0);
        const nxco::ConfigFile stored(home.UserFolder() + "/config.ini");
        int screenWidth = 0, screenHeight = 0;
        std::istringstream(Shell("xdotool getdisplaygeometry")) >> screenWidth >> screenHeight;
        const int x = std::atoi(stored.GetValue("frame.posx").c_str());
        const int y = std::atoi(stored.GetValue("frame.posy").c_str());
        const int width = std::atoi(stored.GetValue("frame.width").c_str());
        const int height = std::atoi(stored.GetValue("frame.height").c_str());
        EXPECT_LE(std::abs(x + width / 2 - screenWidth / 2), 40) << x << " + " << width << " of " << screenWidth;
        EXPECT_LE(std::abs(y + height / 2 - screenHeight / 2), 40) << y << " + " << height << " of " << screenHeight;
        EXPECT_EQ(stored.GetValue("frame.maximized"), "false");
    }
    home.Folder().Write("data/ParvolinGui/config.ini", "frame.posx=140\r\nframe.posy=60\r\nframe.width=1060\r\n"
                                                       "frame.height=710\r\nframe.maximized=true\r\n");
    Program program({});
    const std::string window = program.Window("Parvolin");
    ASSERT_FALSE(window.empty());
    wxMilliSleep(2000);
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
    const std::size_t at = geometry.find("WIDTH=");
    ASSERT_NE(at, std::string::npos) << geometry;
    EXPECT_GT(std::atoi(geometry.c_str() + at + 6), 1200) << "not maximised: " << geometry;
    Program::Keys(window, "alt+x");
    ASSERT_EQ(program.ExitCode(20), 0);
    const nxco::ConfigFile stored(home.UserFolder() + "/config.ini");
    EXPECT_EQ(stored.GetValue("frame.maximized"), "true");
    EXPECT_EQ(stored.GetValue("frame.posx"), "140");
    EXPECT_EQ(stored.GetValue("frame.posy"), "60");
    EXPECT_EQ(stored.GetValue("frame.width"), "1060");
    EXPECT_EQ(stored.GetValue("frame.height"), "710");
}
