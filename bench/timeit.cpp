// SPDX-License-Identifier: MIT
// Runs a command once and prints its wall time, CPU time (user + system) and peak resident
// memory: "wall_ms cpu_ms maxrss_kib". Finer than /usr/bin/time, which counts in 10 ms steps.
// usage: timeit [--quiet] command [args...]   (--quiet: the command's own output goes nowhere)
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

double NowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: timeit command [args...]\n", stderr);
        return 2;
    }
    int first = 1;
    const bool quiet = std::strcmp(argv[1], "--quiet") == 0;
    if (quiet && argc < 3) {
        std::fputs("usage: timeit [--quiet] command [args...]\n", stderr);
        return 2;
    }
    if (quiet)
        first = 2;
    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        if (quiet) {
            const int nowhere = open("/dev/null", O_WRONLY);
            if (nowhere >= 0)
                dup2(nowhere, STDOUT_FILENO);
        }
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    const double wall = NowMs() - start;
    std::printf("%.3f %.3f %ld\n", wall, Ms(usage.ru_utime) + Ms(usage.ru_stime), usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
