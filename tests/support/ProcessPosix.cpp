/*
 * Starts a child with posix_spawn and collects what it prints through two pipes. The constructor
 * leaves the reading ends and the process id in State; ReadOutput takes blocks from standard
 * output while the child runs, and Finish drains both pipes, waits for the child and drops State.
 * A null state or a pid of -1 both count as not running, so Finish can be called again and on a
 * moved-from object.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

struct ChildProcess::State {
    pid_t pid = -1;
    int out = -1;
    int err = -1;

    ~State() {
        if (out >= 0)
            close(out);
        if (err >= 0)
            close(err);
    }
};

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char block[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

} // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment)
    : state(std::make_unique<State>()) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // posix_spawn takes pointers to writable characters, so the strings are copied; argv and env
    // must not change once the pointers into them are gathered.
    std::vector<std::string> env = environment;
    std::vector<char *> argvPointers, envPointers;
    for (std::string &argument : argv)
        argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    for (std::string &entry : env)
        envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);

    int out[2], err[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copies that
    // adddup2 makes as its standard output and error lack the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The program gets the default action of the signals the tests send, even where the test run ignores them
    // (a background job ignores SIGINT).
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
    // The test must give up its writing ends: while one is open, reading never meets the end of
    // the output.
    close(out[1]);
    close(err[1]);
    state->out = out[0];
    state->err = err[0];
    // After a failed start pid stays -1, so Finish gives exit code -1 and empty texts.
    if (spawned == 0)
        state->pid = pid;
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept = default;

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
    if (this != &other) {
        // The process held so far is read out and waited for before its state is replaced.
        Finish();
        state = std::move(other.state);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    Finish();
}

bool ChildProcess::Running() const {
    return state && state->pid >= 0;
}

long ChildProcess::Id() const {
    return Running() ? state->pid : -1;
}

bool ChildProcess::ReadOutput(std::string &text) {
    if (!Running())
        return false;
    char block[4096];
    const ssize_t n = read(state->out, block, sizeof block);
    if (n <= 0)
        return false;
    text.append(block, static_cast<std::size_t>(n));
    return true;
}

ProcessResult ChildProcess::Finish() {
    ProcessResult result;
    if (!Running())
        return result;
    result.output = ReadAll(state->out);
    result.errors = ReadAll(state->err);
    int status = 0;
    waitpid(state->pid, &status, 0);
    // A program ended by SIGTERM (15) gives 143.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Destroying State closes both reading ends and makes Running false.
    state.reset();
    return result;
}
