#pragma once

#include "common/TempFolder.h"
#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"
#include "support/Process.h"
#include "support/UserDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
    explicit BatchProcess(ChildProcess process) : process(std::move(process)) {}

    //! The process id, until Finish.
    long Pid() const { return process.Id(); }

    //! Reads standard output until it holds `text` (true) or ends (false). The program goes on only as far as
    //! the pipe takes its output: what it prints after that waits until the output is read again.
    bool ReadUntil(const std::string &text) {
        while (console.find(text) == std::string::npos) {
            if (!process.ReadOutput(console))
                return false;
        }
        return true;
    }

    //! Reads the rest of both outputs and waits for the program to end. Standard error is read after standard
    //! output; the program writes nothing there, and a sanitizer report (which would) comes only at its end, so
    //! neither pipe can fill while the other is read.
    BatchResult Finish() {
        const bool running = process.Running();
        ProcessResult finished = process.Finish();
        if (!running)
            return {};
        BatchResult result{console + finished.output, finished.errors, finished.exitCode};
        console.clear();
        return result;
    }

private:
    ChildProcess process;
    std::string console;
};

//! A user of the batch runner: a temporary home folder whose per-user folder (in its data folder) holds
//! config.db and edid.db as provisioning makes them for a first start. Removed at the end of the test.
class BatchHome {
public:
    //! With `provision` false, the per-user folder does not exist.
    explicit BatchHome(bool provision = true) : dataFolder(home.Path()) {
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

    //! Starts ParvolinBatch with `arguments` after the program's path and with its data folder in this home
    //! (with `userEnvironment` false, without a data folder: see UserDataFolder), and waits for it.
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

    //! Console text with the home folder's path (in either form on Windows) written as $HOME and the start time as
    //! <time>. The start line
    //! must carry a time of the form YYYY-MM-DD hh:mm:ss.
    std::string Masked(std::string console) const {
        // Windows programs name the home folder with their own separator where the shell gives the data folder.
        std::string native = home.Path();
        std::replace(native.begin(), native.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
        for (const std::string &path : {home.Path(), native}) {
            for (std::size_t at; (at = console.find(path)) != std::string::npos;)
                console.replace(at, path.size(), "$HOME");
        }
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
    //! The environment of a start: the data folder in this home unless `userEnvironment` is false, the sanitizer
    //! settings of the test run, and `extraEnvironment`.
    std::vector<std::string> Environment(bool userEnvironment, const std::vector<std::string> &extraEnvironment) const {
        std::vector<std::string> environment = dataFolder.Environment(userEnvironment);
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
        return BatchProcess(ChildProcess(program, arguments, environment));
    }

    TempFolder home;
    UserDataFolder dataFolder;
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
