// SPDX-License-Identifier: MIT
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace lumeto {
namespace {

// How long a program asked to stop has before it is killed: FFmpeg flushes its encoders when
// asked, which at a slow preset takes longer than anyone waits after a Ctrl+C.
constexpr std::chrono::seconds StopGrace{3};

volatile std::sig_atomic_t caught = 0;
// Written to by the handler, so that a wait for the program's output wakes at once.
int wakeUp[2] = {-1, -1};

void OnInterrupt(int signal)
{
    if (caught == 0)
        caught = signal;
    const int saved = errno;
    if (wakeUp[1] >= 0)
        [[maybe_unused]] auto ignored = write(wakeUp[1], "x", 1);
    errno = saved;
}

struct Fd {
    int Value = -1;
    ~Fd() { Close(); }
    void Close()
    {
        if (Value >= 0)
            close(Value);
        Value = -1;
    }
};

// What the child tells the parent through a pipe that closes on exec: nothing where it got as
// far as the program, else at which step it failed and errno.
struct ChildFailure {
    char Step; // 'l': the error log, 'x': the program
    int Error;
};

[[noreturn]] void ChildFails(int pipe, char step)
{
    const ChildFailure f{step, errno};
    [[maybe_unused]] auto ignored = write(pipe, &f, sizeof f);
    _exit(127);
}

// In the child, between fork and exec: only what is safe in a copy of a process with one thread.
[[noreturn]] void BecomeProgram(const ProgramRun& run, const std::string& program, char* const* argv, int output, int report,
                                pid_t parent)
{
    // Killed with lumeto-cli, however lumeto-cli ends; and should it have ended already, now.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    // A group of its own: a Ctrl+C reaches lumeto-cli, which stops the program and cleans up
    // after it in its own time. The signals' default handling back.
    setpgid(0, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signal, &defaults, nullptr);
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0)
        dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    if (run.ErrorLog.empty()) {
        dup2(output, STDERR_FILENO);
    } else {
        const int log = open(run.ErrorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0)
            ChildFails(report, 'l');
        dup2(log, STDERR_FILENO);
    }
    execv(program.c_str(), argv);
    ChildFails(report, 'x');
}

std::string SignalText(int signal)
{
    const char* name = strsignal(signal);
    return "signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : std::string());
}

} // namespace

ProcessEnd RunProgram(const ProgramRun& run)
{
    ProcessEnd end;
    // A name without a folder is looked for on PATH here, never in the current folder, which
    // execvp would search for an empty entry of PATH.
    std::string program = run.Program;
    if (program.find('/') == std::string::npos) {
        const auto found = FindProgram(program);
        if (!found) {
            end.How = ProcessEnd::Start::NotFound;
            end.Why = "not found on PATH";
            return end;
        }
        program = *found;
    }
    int out[2], status[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        end.Why = std::strerror(errno);
        return end;
    }
    Fd readEnd{out[0]}, writeEnd{out[1]}, reportRead{status[0]}, reportWrite{status[1]};
    std::vector<char*> argv;
    for (const std::string& a : run.Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        end.Why = std::strerror(errno);
        return end;
    }
    if (child == 0)
        BecomeProgram(run, program, argv.data(), writeEnd.Value, reportWrite.Value, parent);
    writeEnd.Close();
    reportWrite.Close();
    ChildFailure failure{};
    ssize_t told;
    while ((told = read(reportRead.Value, &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (told == static_cast<ssize_t>(sizeof failure)) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        end.How = failure.Step == 'l' ? ProcessEnd::Start::NoLog
                  : failure.Error == ENOENT || failure.Error == ENOTDIR ? ProcessEnd::Start::NotFound
                                                                          : ProcessEnd::Start::Failed;
        end.Why = std::strerror(failure.Error);
        return end;
    }
    end.How = ProcessEnd::Start::Started;

    LineFeed lines(run.OnOutputLine);
    bool stopping = false, killed = false;
    std::chrono::steady_clock::time_point deadline;
    while (true) {
        const bool cancelled = run.Cancel && run.Cancel->Cancelled();
        if ((caught || cancelled) && !stopping) {
            kill(child, SIGTERM);
            stopping = true;
            end.Interrupted = caught != 0;
            end.Cancelled = !end.Interrupted;
            deadline = std::chrono::steady_clock::now() + StopGrace;
        }
        // A cancel comes from another thread, which wakes no wait: it is looked for as often as
        // a user would notice.
        int timeout = run.Cancel && !stopping ? 100 : -1;
        if (stopping && !killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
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
        lines.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    lines.Finish();
    int wait = 0;
    while (waitpid(child, &wait, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait))
        end.ExitCode = WEXITSTATUS(wait);
    else if (WIFSIGNALED(wait))
        end.Crash = SignalText(WTERMSIG(wait));
    end.Interrupted = end.Interrupted || caught;
    return end;
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& folder)
{
    const auto runnable = [](const std::string& path) {
        struct stat s {};
        return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (!folder.empty())
        return runnable(folder + "/" + name) ? std::optional<std::string>(folder + "/" + name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        // An empty entry would be the current folder, where a film's folder could plant one.
        if (!dir.empty() && runnable(dir + "/" + name))
            return dir + "/" + name;
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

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

bool Interrupted() { return caught != 0; }

void EndAsInterrupted()
{
    if (caught == 0)
        return;
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(caught, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, caught);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(caught);
    _exit(128 + caught);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool TerminalTakesEscapes() { return StandardErrorIsTerminal(); }

long ProcessId() { return static_cast<long>(getpid()); }

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ProcessAlive(long id) { return id > 0 && (kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM); }

std::optional<HeldFile> HeldFile::Take(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::nullopt;
    // The lock goes with the process; the file left by one killed outright is taken over.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0 ||
        write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        return std::nullopt;
    }
    return HeldFile(path, fd);
}

HeldFile::~HeldFile()
{
    if (handle_ == Unheld)
        return;
    // Removed while still held, so that no other process takes the name in between.
    unlink(path_.c_str());
    close(static_cast<int>(handle_));
}

std::string HeldFileText(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got > 0)
        text.assign(buffer, static_cast<std::size_t>(got));
    return text;
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return {errno, std::generic_category()};
    // A file system that takes no such rename: a second name made where none is, then the
    // first one dropped.
    if (link(from.c_str(), to.c_str()) != 0)
        return {errno, std::generic_category()};
    unlink(from.c_str());
    return {};
}

std::string_view FfmpegAdvice() { return "install Debian's ffmpeg package"; }

} // namespace lumeto
