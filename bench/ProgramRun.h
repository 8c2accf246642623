#pragma once
// Starting a program from a benchmark and measuring it as a whole process: wall clock from start to exit, the
// child's own peak resident memory (from wait4), its exit code and its standard output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
    //! What the program wrote to its standard output.
    std::string out;
};

//! Runs a program with the given environment entries (followed by this process's own when inherit is set, so the
//! given ones win), collects its standard output and waits for it.
inline Measure RunProgram(std::vector<std::string> arguments, const std::vector<std::string> &environment,
                          bool inherit = false) {
    std::vector<char *> argv, envp;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char **entry = environ; inherit && *entry != nullptr; ++entry)
        env.emplace_back(*entry);
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Measure measure;
    int pipeFds[2];
    // Close-on-exec, so that only the child's standard output holds the writing end: a grandchild that outlives
    // the child (a server it starts) must not keep the pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return measure;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        std::perror(argv[0]);
        return measure;
    }
    char block[4096];
    for (ssize_t n; (n = read(pipeFds[0], block, sizeof block)) > 0;)
        measure.out.append(block, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKb = usage.ru_maxrss;
    measure.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return measure;
}

} // namespace bench
