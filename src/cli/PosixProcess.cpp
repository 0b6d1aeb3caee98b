// SPDX-License-Identifier: MIT
#include "cli/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumeto::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
// How long a program asked to stop has before it is killed.
constexpr std::chrono::seconds StopGrace{3};

// Written to by the handler, so that a wait for the program's output wakes at once.
int wakeUp[2] = {-1, -1};

void OnInterrupt(int)
{
    interrupted = 1;
    const int saved = errno;
    if (wakeUp[1] >= 0)
        [[maybe_unused]] auto ignored = write(wakeUp[1], "x", 1);
    errno = saved;
}

struct Fd {
    int Value = -1;
    ~Fd()
    {
        if (Value >= 0)
            close(Value);
    }
};

} // namespace

void CatchInterrupts()
{
    if (wakeUp[0] < 0 && pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeUp[0] = wakeUp[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A closed pipe downstream is an error to report, not a reason to die mid-cleanup.
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return interrupted != 0; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

long ProcessId() { return static_cast<long>(getpid()); }

ProcessEnd RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(std::string_view line)>& onOutputLine, const std::string& errorLog)
{
    ProcessEnd end;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return end;
    Fd readEnd{out[0]}, writeEnd{out[1]};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Value, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program gets the signals' default handling back, and a group of its own: a Ctrl+C
    // reaches lumeto-cli, which stops the program and cleans up after it in its own time.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const bool onPath = program.find('/') == std::string::npos;
    const int spawned = onPath ? posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ)
                               : posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return end;
    end.Started = true;
    close(writeEnd.Value);
    writeEnd.Value = -1;

    std::string pending;
    bool stopping = false, killed = false;
    std::chrono::steady_clock::time_point deadline;
    while (true) {
        if (interrupted && !stopping) {
            kill(child, SIGTERM);
            stopping = true;
            end.Interrupted = true;
            deadline = std::chrono::steady_clock::now() + StopGrace;
        }
        int timeout = -1;
        if (stopping && !killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                // FFmpeg flushes its encoders when asked to stop; at a slow preset that takes longer
                // than anyone waits for a Ctrl+C.
                kill(child, SIGKILL);
                killed = true;
            } else {
                timeout = static_cast<int>(left.count());
            }
        }
        pollfd waits[2] = {{readEnd.Value, POLLIN, 0}, {wakeUp[0], POLLIN, 0}};
        const int ready = poll(waits, wakeUp[0] >= 0 ? 2 : 1, timeout);
        if (ready == 0)
            continue;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[1].revents & POLLIN) {
            char drain[16];
            while (read(wakeUp[0], drain, sizeof drain) > 0) {
            }
        }
        if (!(waits[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t got = read(readEnd.Value, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            if (onOutputLine)
                onOutputLine(std::string_view(pending).substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    end.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.Interrupted = end.Interrupted || interrupted;
    return end;
}

} // namespace lumeto::cli
