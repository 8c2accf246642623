#pragma once

#include <memory>
#include <string>
#include <vector>

//! What a finished child process gave.
struct ProcessResult {
    //! Standard output.
    std::string output;
    //! Standard error.
    std::string errors;
    //! The exit code; on POSIX systems 128 + the signal's number for a process that a signal ended; -1 when the
    //! process could not be started.
    int exitCode = -1;
};

//! A program started with its standard output and standard error on pipes, read by the test as it comes. The
//! destructor finishes the process (reads what is left and waits for it).
class ChildProcess {
public:
    //! Starts `program` (a path) with `arguments` after the program's name. On POSIX systems `environment` (NAME=VALUE
    //! entries) is the whole environment of the program; on Windows the entries are added to (or replace those of)
    //! the test program's own, since a Windows program needs variables such as SystemRoot. The command line is
    //! built by the Windows rules there, so that the program's argv holds exactly `arguments`.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                 const std::vector<std::string> &environment);
    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    //! Whether the program was started and has not been finished.
    bool Running() const;
    //! The process id while running, otherwise -1.
    long Id() const;
    //! Appends the next block of standard output to `text`; false at the end of the output. The program goes on
    //! only as far as the pipe takes its output.
    bool ReadOutput(std::string &text);
    //! Reads the rest of standard output, then all of standard error, and waits for the program to end.
    ProcessResult Finish();

    //! The command line that starts `arguments` (the program's name first) on Windows: each argument quoted by
    //! the rules by which a Windows program's runtime splits its command line.
    static std::string WindowsCommandLine(const std::vector<std::string> &arguments);

private:
    struct State;
    std::unique_ptr<State> state;
};
