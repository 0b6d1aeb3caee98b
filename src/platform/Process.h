// SPDX-License-Identifier: MIT
#pragma once
// Another program run to its end with an argument vector, never through a shell, and what
// lumeto-cli needs of the system around it: the same calls on Linux (PosixProcess.cpp) and on
// Windows (WinProcess.cpp).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lumeto {

// A stop asked for from any thread (a window's Cancel): a program run with it is stopped as an
// interrupt stops one, and whoever runs the next one can ask first.
class CancelToken {
public:
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

struct ProgramRun {
    // A path, or a name looked up on PATH (never in the current folder).
    std::string Program;
    // Args[0] names the program.
    std::vector<std::string> Args;
    // Standard output, a line at a time as it comes.
    std::function<void(std::string_view line)> OnOutputLine;
    // Standard error goes to this file; where it is empty, with standard output.
    std::string ErrorLog;
    // Where it is cancelled, the program is stopped.
    const CancelToken* Cancel = nullptr;
};

struct ProcessEnd {
    enum class Start {
        Started,
        NotFound,
        // The error log could not be opened: the folder is not there or cannot be written.
        NoLog,
        Failed,
    };
    Start How = Start::Failed;
    // Why it was not started, in the system's words.
    std::string Why;
    // The program's exit status, where it exited.
    int ExitCode = -1;
    // How it ended where it did not exit: "signal 11 (Segmentation fault)", "exception
    // 0xC0000005".
    std::string Crash;
    // lumeto-cli was interrupted (Ctrl+C, SIGTERM, a closed terminal) and stopped the program.
    bool Interrupted = false;
    // The run's cancel token stopped it.
    bool Cancelled = false;

    bool Started() const { return How == Start::Started; }
};

ProcessEnd RunProgram(const ProgramRun& run);

// A program's output, fed in as it comes, handed on a line at a time: at "\n" or "\r\n", a last
// line without an end counted, empty lines not.
class LineFeed {
public:
    explicit LineFeed(std::function<void(std::string_view line)> onLine) : onLine_(std::move(onLine)) {}
    void Add(std::string_view chunk);
    void Finish();

private:
    void Hand(std::string_view line);
    std::function<void(std::string_view line)> onLine_;
    std::string pending_;
};
std::vector<std::string> SplitLines(std::string_view text);

// The full name of `name` ("ffprobe"; ".exe" is added on Windows) in `folder` where that is not
// empty, else in the first folder of PATH that holds it, and on Windows then beside this
// program. The current folder is never searched.
std::optional<std::string> FindProgram(const std::string& name, const std::string& folder = "");

// From here on, an interrupt stops a running program instead of ending lumeto-cli at once, so
// that what it leaves behind can be removed.
void CatchInterrupts();
bool Interrupted();
// Ends lumeto-cli as the interrupt it caught would have, once it has cleaned up: by the same
// signal, so that a shell sees 130 or 143 and a calling program a death by that signal. Returns
// where nothing interrupted it.
void EndAsInterrupted();

// Whether standard error is a terminal, where a progress line can be kept up to date, and
// whether that terminal takes escape sequences.
bool StandardErrorIsTerminal();
bool TerminalTakesEscapes();
// This process's id, which keeps the files of two runs side by side apart; whether another is
// still running.
long ProcessId();
// The cores this process may run on: those its affinity allows (taskset, a job's mask), which
// may be fewer than the machine has; one at the least.
unsigned UsableCores();
bool ProcessAlive(long id);

// A file `path` (UTF-8) holding `text`, held by this process for as long as the object lives:
// another process cannot take it meanwhile, and the system lets it go when the process ends,
// however it ends (a lock on Linux, a file open for writing alone on Windows), so that no claim
// outlives its process, nor is taken for a live one's where the process id has been reused.
class HeldFile {
public:
    // Nothing where another process holds it, or it cannot be made.
    static std::optional<HeldFile> Take(const std::string& path, const std::string& text);
    HeldFile(HeldFile&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) { other.handle_ = Unheld; }
    HeldFile& operator=(HeldFile&&) = delete;
    HeldFile(const HeldFile&) = delete;
    ~HeldFile();

private:
    static constexpr std::intptr_t Unheld = -1;
    HeldFile(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::string path_;
    std::intptr_t handle_ = Unheld;
};
// What a held file says, read while another holds it; empty where it cannot be read.
std::string HeldFileText(const std::string& path);
// Gives `from` the name `to` where no file has it; where one has it, or the rename fails
// otherwise, nothing is moved and the error says why (std::errc::file_exists for the first).
std::error_code RenameNoReplace(const std::string& from, const std::string& to);

// What a user of this system does to get FFmpeg.
std::string_view FfmpegAdvice();

} // namespace lumeto
