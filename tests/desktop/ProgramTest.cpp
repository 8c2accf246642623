// The program as a user starts it, on the test's display: the keyboard reaches its menus, and a start that
// cannot load the dictionary shows the error and ends with exit code 1.

#include "DesktopTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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

    //! The X window whose name is `name`, waited for up to 20 seconds; empty when it did not appear.
    std::string Window(const std::string &name) const {
        return Shell("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " --name '^" +
                     name + "$' 2>/dev/null | head -1");
    }

private:
    pid_t pid = -1;
    int exitCode = -1;
};

} // namespace

TEST(Program, ExitByKeyboardAfterTranslatingTheCommandLine) {
    DesktopHome home;
    const std::string file = Example("x12-850-purchase-order.edi");
    Program program({file});
    const std::string window = program.Window("Parvolin - \\[ .* \\]");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    Shell("xdotool windowfocus --sync " + window + " key alt+x");
    EXPECT_EQ(program.ExitCode(20), 0);
    EXPECT_EQ(home.ConfigInt("SELECT count(*) FROM mapnames"), 1);
}

TEST(Program, DictionaryThatCannotBeLoadedEndsTheStart) {
    DesktopHome home;
    std::filesystem::create_directories(home.UserFolder());
    { std::ofstream(home.UserFolder() + "/edid.db") << ""; }
    Program program({});
    const std::string box = program.Window("Message");
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_EQ(program.ExitCode(0.5), -1); // the program waits for the user
    Shell("xdotool windowfocus --sync " + box + " key Return");
    EXPECT_EQ(program.ExitCode(20), 1);
}
