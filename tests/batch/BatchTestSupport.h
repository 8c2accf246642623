#pragma once

#include "common/TempFolder.h"
#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

//! What one start of ParvolinBatch gave.
struct BatchResult {
    //! Standard output.
    std::string console;
    //! Standard error; the program writes nothing there.
    std::string errors;
    int exitCode = -1;
};

//! A started ParvolinBatch whose standard output is read as it comes.
class BatchProcess {
public:
    BatchProcess(pid_t pid, int out, int err) : pid(pid), out(out), err(err) {}
    BatchProcess(const BatchProcess &) = delete;
    BatchProcess &operator=(const BatchProcess &) = delete;
    BatchProcess(BatchProcess &&other) noexcept
        : pid(other.pid), out(other.out), err(other.err), console(other.console) {
        other.pid = -1;
        other.out = other.err = -1;
    }
    ~BatchProcess() { Finish(); }

    //! The process id, until Finish.
    pid_t Pid() const { return pid; }

    //! Reads standard output until it holds `text` (true) or ends (false). The program goes on only as far as
    //! the pipe takes its output: what it prints after that waits until the output is read again.
    bool ReadUntil(const std::string &text) {
        char block[4096];
        while (console.find(text) == std::string::npos) {
            const ssize_t n = out < 0 ? 0 : read(out, block, sizeof block);
            if (n <= 0)
                return false;
            console.append(block, static_cast<std::size_t>(n));
        }
        return true;
    }

    //! Reads the rest of both outputs and waits for the program to end.
    BatchResult Finish() {
        BatchResult result;
        if (pid < 0)
            return result;
        // Standard error is read after standard output; the program writes nothing there, and a sanitizer report
        // (which would) comes only at its end, so neither pipe can fill while the other is read.
        result.console = console + ReadAll(out);
        result.errors = ReadAll(err);
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        close(out);
        close(err);
        pid = -1;
        out = err = -1;
        return result;
    }

private:
    static std::string ReadAll(int fd) {
        std::string text;
        char block[65536];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        return text;
    }

    pid_t pid;
    int out;
    int err;
    std::string console;
};

//! A user of the batch runner: a temporary home folder whose per-user folder (under XDG_DATA_HOME) holds
//! config.db and edid.db as provisioning makes them for a first start. Removed at the end of the test.
class BatchHome {
public:
    //! With `provision` false, the per-user folder does not exist.
    explicit BatchHome(bool provision = true) {
        if (provision)
            nxsl::ProvisionUserFolder(UserFolder());
    }

    const std::string &Path() const { return home.Path(); }
    //! A path inside the home folder.
    std::string operator/(const std::string &name) const { return home / name; }
    std::string UserFolder() const { return home / "data/ParvolinGui"; }
    std::string ConfigDatabase() const { return UserFolder() + "/config.db"; }
    std::string DictionaryDatabase() const { return UserFolder() + "/edid.db"; }

    //! Runs the statements of a fixture file (relative to the fixtures folder) on edid.db.
    void FillDictionary(const std::string &sqlFixture) const {
        std::ifstream in(std::string(PARVOLIN_FIXTURES) + "/" + sqlFixture, std::ios::binary);
        const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sql.empty()) << sqlFixture;
        nxsl::Connection connection(DictionaryDatabase());
        connection.Execute("%s", sql.c_str());
    }

    //! Runs `sql` on config.db.
    void ExecuteOnConfig(const std::string &sql) const {
        nxsl::Connection connection(ConfigDatabase());
        connection.Execute("%s", sql.c_str());
    }

    //! The integer that `sql` gives in its first column, first row, on config.db; -1 without a row.
    int ConfigInt(const std::string &sql) const {
        nxsl::Connection connection(ConfigDatabase());
        nxsl::Query query(connection);
        query.Prepare("%s", sql.c_str());
        return query.Step() ? query.GetInt(0) : -1;
    }

    //! Starts ParvolinBatch with `arguments` after the program's path and with HOME and XDG_DATA_HOME pointing
    //! into this home (with `userEnvironment` false, with neither variable), and waits for it.
    BatchResult Run(const std::vector<std::string> &arguments, bool userEnvironment = true) const {
        return Start(arguments, userEnvironment).Finish();
    }

    //! As Run, without waiting: the caller reads the output as it comes and then finishes the process.
    //! `extraEnvironment` holds further NAME=VALUE entries.
    BatchProcess Start(const std::vector<std::string> &arguments, bool userEnvironment = true,
                       const std::vector<std::string> &extraEnvironment = {}) const {
        return Spawn(PARVOLIN_BATCH_PROGRAM, arguments, Environment(userEnvironment, extraEnvironment));
    }

    //! Runs `script` with /bin/sh in this home's environment, where $BATCH is ParvolinBatch's path and $H the
    //! home folder, and waits for it: for what only a shell sets up (redirections, limits, another user).
    BatchResult Shell(const std::string &script, const std::vector<std::string> &extraEnvironment = {}) const {
        std::vector<std::string> environment = Environment(true, extraEnvironment);
        environment.push_back(std::string("BATCH=") + PARVOLIN_BATCH_PROGRAM);
        environment.push_back("H=" + home.Path());
        environment.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
        return Spawn("/bin/sh", {"-c", script}, environment).Finish();
    }

    //! Console text with the home folder's path written as $HOME and the start time as <time>. The start line
    //! must carry a time of the form YYYY-MM-DD hh:mm:ss.
    std::string Masked(std::string console) const {
        for (std::size_t at; (at = console.find(home.Path())) != std::string::npos;)
            console.replace(at, home.Path().size(), "$HOME");
        static const std::string start = "Processing started at: ";
        for (std::size_t at = 0; (at = console.find(start, at)) != std::string::npos;) {
            at += start.size();
            const std::size_t end = console.find('\n', at);
            if (end != std::string::npos && IsTimestamp(console.substr(at, end - at)))
                console.replace(at, end - at, "<time>");
        }
        return console;
    }

private:
    //! The environment of a start: HOME and XDG_DATA_HOME into this home unless `userEnvironment` is false,
    //! the sanitizer settings of the test run, and `extraEnvironment`.
    std::vector<std::string> Environment(bool userEnvironment, const std::vector<std::string> &extraEnvironment) const {
        std::vector<std::string> environment;
        if (userEnvironment) {
            environment.push_back("HOME=" + home.Path());
            environment.push_back("XDG_DATA_HOME=" + (home / "data"));
        }
        // The sanitizer settings of the test run apply to the program too.
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char *value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        return environment;
    }

    //! Whether `text` has the form YYYY-MM-DD hh:mm:ss.
    static bool IsTimestamp(const std::string &text) {
        const std::string form = "dddd-dd-dd dd:dd:dd";
        if (text.size() != form.size())
            return false;
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i])
                return false;
        }
        return true;
    }

    static BatchProcess Spawn(const std::string &program, const std::vector<std::string> &arguments,
                              const std::vector<std::string> &environment) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char *> argvPointers, envPointers;
        for (std::string &argument : argv)
            argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (std::string &entry : env)
            envPointers.push_back(entry.data());
        envPointers.push_back(nullptr);

        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return BatchProcess(-1, -1, -1);
        if (pipe2(err, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return BatchProcess(-1, -1, -1);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The program gets the default action of the signals the tests send, even where the test run ignores
        // them (a background job ignores SIGINT).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t standard;
        sigemptyset(&standard);
        sigaddset(&standard, SIGTERM);
        sigaddset(&standard, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &standard);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, argvPointers[0], &actions, &attributes, argvPointers.data(), envPointers.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        if (spawned != 0) {
            close(out[0]);
            close(err[0]);
            return BatchProcess(-1, -1, -1);
        }
        return BatchProcess(pid, out[0], err[0]);
    }

    TempFolder home;
};

//! A file of the fixtures folder.
inline std::string Fixture(const std::string &name) {
    return std::string(PARVOLIN_FIXTURES) + "/" + name;
}

//! Compares `actual` with the golden file tests/fixtures/batch/<name>. With PARVOLIN_UPDATE_GOLDEN set in the
//! environment the golden file is written instead (review the difference before committing it).
inline void ExpectGolden(const std::string &name, const std::string &actual) {
    const std::string path = Fixture("batch/" + name);
    if (std::getenv("PARVOLIN_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "missing golden file " << path;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "differs from " << path;
}
