#pragma once
// Runs a shell command line and collects what it writes to standard output, for tests that start
// the built program. The command line goes to /bin/sh as it stands: callers quote paths and say
// where standard error goes. Blocks until the command exits.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct ProgramRun {
    int code = -1;  // exit status; -1 when the command could not start or did not exit normally
    std::string out;
};

inline ProgramRun RunProgram(const std::string& commandLine) {
    ProgramRun r;
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
