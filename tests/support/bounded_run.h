#pragma once
// Runs a piece of work, or a program, in a child process held to a time and memory budget, for
// tests of inputs that once hung or ate all memory: a fault shows as a failed or killed child
// instead of a stuck suite or a machine driven into the OOM killer.
//
// The budget is generous (seconds of CPU, not milliseconds): it only separates "finishes" from
// "never finishes", so it holds on a loaded machine. Under AddressSanitizer, whose shadow memory
// is reserved up front, the memory limit is left out and only time is bounded.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SLOSH_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLOSH_TEST_UNDER_ASAN 1
#endif
#endif

struct Budget {
    int seconds = 20;            // wall-clock and CPU time
    long long memoryMiB = 1024;  // heap and other data the child may map
};

struct BoundedResult {
    int code = -1;    // exit status when the child exited, else -1
    int signal = 0;   // the signal that ended it (SIGALRM / SIGXCPU: out of time)
    std::string out;  // standard output and standard error of a program, interleaved

    bool exited() const { return signal == 0 && code >= 0; }
};

namespace bounded_detail {

inline void limitSelf(const Budget& b) {
    const rlim_t secs = rlim_t(b.seconds);
    rlimit cpu{secs, secs + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef SLOSH_TEST_UNDER_ASAN
    const rlim_t bytes = rlim_t(b.memoryMiB) << 20;
    rlimit data{bytes, bytes};
    setrlimit(RLIMIT_DATA, &data);
#endif
    alarm(unsigned(b.seconds));  // kept across exec: it also ends a child that blocks
}

inline BoundedResult collect(pid_t pid, int readFd) {
    BoundedResult r;
    if (readFd >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(readFd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) r.out.append(buf, size_t(n));
        close(readFd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

}  // namespace bounded_detail

// Runs `work` in a forked child; its return value is the exit code. The child shares nothing
// back but that code, so `work` reports through it.
inline BoundedResult RunBounded(const std::function<int()>& work, Budget budget = {}) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        bounded_detail::limitSelf(budget);
        _exit(work());
    }
    return bounded_detail::collect(pid, -1);
}

// Runs a program with these arguments (no shell) and collects its output. `env` entries
// ("NAME=value") are added to the environment it inherits.
inline BoundedResult RunBoundedProgram(const std::vector<std::string>& argv, Budget budget = {},
                                       const std::vector<std::string>& env = {}) {
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return {};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;  // the added entries first: the first of a name is the one read
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        bounded_detail::limitSelf(budget);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    return bounded_detail::collect(pid, fds[0]);
}
