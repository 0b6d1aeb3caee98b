// SPDX-License-Identifier: MIT
#include "platform/WinProcess.h"

#include "platform/Process.h"
#include "core/Utf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include <windows.h>

namespace lumeto {
namespace {

struct Handle {
    HANDLE Value = nullptr;
    ~Handle() { Close(); }
    void Close()
    {
        if (Value && Value != INVALID_HANDLE_VALUE)
            CloseHandle(Value);
        Value = nullptr;
    }
};

} // namespace

std::optional<std::wstring> FindOnPath(const std::wstring& program)
{
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (length == 0)
        return std::nullopt;
    std::wstring path(length, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), length));
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(L';', begin);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(begin, end - begin);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) {
            if (folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
            const std::wstring candidate = folder + program;
            const DWORD attributes = GetFileAttributesW(candidate.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return candidate;
        }
        begin = end + 1;
    }
    return std::nullopt;
}

std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

namespace {

std::atomic<bool> interruptedFlag{false};
// The program now running, which an interrupt ends.
std::atomic<HANDLE> runningChild{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    interruptedFlag = true;
    if (HANDLE child = runningChild.load())
        TerminateProcess(child, 130);
    // Windows ends the program as soon as a closed console's handler returns: waiting here
    // gives the main thread its time to remove what FFmpeg wrote, and its exit ends the wait.
    if (event == CTRL_CLOSE_EVENT)
        Sleep(4000);
    return TRUE;
}

// Every program started goes into one job, which Windows closes with lumeto-cli however it
// ends, and the programs in it with it. lumeto-cli joins it first, so that a program is in it from
// the moment it exists: put in after its start, one started in the instant before lumeto-cli was
// killed would be left behind, held and never to run.
struct JobOfOurs {
    HANDLE Handle = nullptr;
    // Where lumeto-cli could not join (a job of its own that takes none in it), each program is
    // put in on its own.
    bool Inherited = false;
};

const JobOfOurs& Job()
{
    static const JobOfOurs job = [] {
        JobOfOurs j;
        j.Handle = CreateJobObjectW(nullptr, nullptr);
        if (j.Handle) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(j.Handle, JobObjectExtendedLimitInformation, &limits, sizeof limits);
            j.Inherited = AssignProcessToJobObject(j.Handle, GetCurrentProcess()) != 0;
        }
        return j;
    }();
    return job;
}

std::string SystemText(DWORD error)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? Narrow(text) : "error " + std::to_string(error);
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

} // namespace

ProcessEnd RunProgram(const ProgramRun& run)
{
    ProcessEnd end;
    std::wstring path = Widen(run.Program);
    if (path.find_first_of(L"\\/:") == std::wstring::npos) {
        const auto found = FindProgram(run.Program);
        if (!found) {
            end.How = ProcessEnd::Start::NotFound;
            end.Why = "not found on PATH nor beside this program";
            return end;
        }
        path = Widen(*found);
    }
    std::wstring commandLine;
    for (const std::string& a : run.Args)
        commandLine += (commandLine.empty() ? L"" : L" ") + QuoteArgument(Widen(a));
    // A program started inherits every inheritable handle the process holds at that moment: two
    // started side by side (several films fitted at once) would each hold the other's log and
    // pipe, and the next run of the one could not open its log again ("Sharing violation").
    // The handles a program is given are made, handed over and let go of one start at a time.
    static std::mutex starting;
    std::unique_lock<std::mutex> oneStart(starting);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle readEnd, writeEnd, log, input;
    if (!CreatePipe(&readEnd.Value, &writeEnd.Value, &inherit, 0)) {
        end.Why = SystemText(GetLastError());
        return end;
    }
    // Only the child's end is inherited.
    SetHandleInformation(readEnd.Value, HANDLE_FLAG_INHERIT, 0);
    if (!run.ErrorLog.empty()) {
        log.Value = CreateFileW(Widen(run.ErrorLog).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log.Value == INVALID_HANDLE_VALUE) {
            end.How = ProcessEnd::Start::NoLog;
            end.Why = SystemText(GetLastError());
            return end;
        }
    }
    input.Value = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Value;
    startup.hStdOutput = writeEnd.Value;
    startup.hStdError = run.ErrorLog.empty() ? writeEnd.Value : log.Value;
    PROCESS_INFORMATION process{};
    const JobOfOurs& job = Job();
    // A group of its own: Ctrl+C reaches lumeto-cli alone, which ends the program itself. It
    // starts held, so that it is in the job before it runs.
    // Wine, short of time to map a large program (a static ffmpeg.exe of 60 MB on two busy
    // cores), fails a start with ERROR_INTERNAL_ERROR that the next try takes; so may Windows,
    // short of resources for a moment. Those are tried again, a few times.
    bool started = false;
    for (int tries = 1;; ++tries) {
        started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
        const DWORD error = started ? ERROR_SUCCESS : GetLastError();
        const bool passing = error == ERROR_INTERNAL_ERROR || error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_NO_SYSTEM_RESOURCES ||
                             error == ERROR_COMMITMENT_LIMIT;
        if (started || !passing || tries == 5 || interruptedFlag)
            break;
        Sleep(500 * tries);
    }
    if (!started) {
        const DWORD error = GetLastError();
        end.How = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ProcessEnd::Start::NotFound
                                                                                 : ProcessEnd::Start::Failed;
        end.Why = SystemText(error);
        return end;
    }
    // The child has its own copies; ours would keep the pipe open past its end, and be inherited.
    writeEnd.Close();
    log.Close();
    input.Close();
    oneStart.unlock();
    end.How = ProcessEnd::Start::Started;
    Handle child{process.hProcess}, thread{process.hThread};
    if (job.Handle && !job.Inherited)
        AssignProcessToJobObject(job.Handle, child.Value);
    runningChild = child.Value;
    ResumeThread(thread.Value);
    if (interruptedFlag)
        TerminateProcess(child.Value, 130);
    // Read to the pipe's end, which comes once the program and every handle it had are gone; but
    // a process the program started, or Wine's console host, may hold the pipe open past it, so
    // once the program has ended its end comes within a short while or is not waited for.
    LineFeed lines(run.OnOutputLine);
    char buffer[4096];
    DWORD endedAt = 0;
    while (true) {
        if (run.Cancel && run.Cancel->Cancelled() && !end.Cancelled && !interruptedFlag) {
            TerminateProcess(child.Value, 130);
            end.Cancelled = true;
        }
        DWORD waiting = 0;
        if (!PeekNamedPipe(readEnd.Value, nullptr, 0, nullptr, &waiting, nullptr))
            break;
        if (waiting > 0) {
            DWORD got = 0;
            if (!ReadFile(readEnd.Value, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr) || got == 0)
                break;
            lines.Add(std::string_view(buffer, got));
            continue;
        }
        if (endedAt == 0 && WaitForSingleObject(child.Value, 20) == WAIT_OBJECT_0)
            endedAt = GetTickCount();
        else if (endedAt != 0 && GetTickCount() - endedAt > 2000)
            break;
        else if (endedAt != 0)
            Sleep(20);
    }
    lines.Finish();
    WaitForSingleObject(child.Value, INFINITE);
    runningChild = nullptr;
    DWORD code = 0;
    GetExitCodeProcess(child.Value, &code);
    // An exception that ended the program leaves its code as the exit status.
    if (code >= 0xC0000000u && !interruptedFlag && !end.Cancelled) {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
        end.Crash = text;
    } else {
        end.ExitCode = static_cast<int>(code);
    }
    end.Interrupted = interruptedFlag;
    return end;
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& folder)
{
    const std::wstring file = Widen(name) + L".exe";
    const auto in = [&file](const std::wstring& dir) -> std::optional<std::string> {
        const std::wstring candidate = dir + L"\\" + file;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::nullopt;
        return Narrow(candidate);
    };
    if (!folder.empty())
        return in(Widen(folder));
    if (const auto found = FindOnPath(file))
        return Narrow(*found);
    // Then beside this program, where a Windows user unpacks FFmpeg as often as anywhere: its
    // own folder, which a film's folder cannot be made to be.
    std::wstring self(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
        self.resize(self.size() * 2);
    self.resize(length);
    const std::size_t slash = self.find_last_of(L"\\/");
    if (length == 0 || slash == std::wstring::npos)
        return std::nullopt;
    return in(self.substr(0, slash));
}

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return interruptedFlag; }

void EndAsInterrupted()
{
    if (!interruptedFlag)
        return;
    // What Windows gives a console program that Ctrl+C ended.
    std::fflush(nullptr);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// A console may take the mode that processes escape sequences and show them as text all the
// same (Wine's, on a terminal): the line is drawn without them on every console.
bool TerminalTakesEscapes() { return false; }

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

unsigned UsableCores()
{
    DWORD_PTR process = 0, system = 0;
    unsigned cores = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1)
            ++cores;
    if (cores == 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        cores = static_cast<unsigned>(info.dwNumberOfProcessors);
    }
    return cores > 0 ? cores : 1;
}

bool ProcessAlive(long id)
{
    if (id <= 0)
        return false;
    Handle process;
    process.Value = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process.Value)
        return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.Value, 0) == WAIT_TIMEOUT;
}

std::optional<HeldFile> HeldFile::Take(const std::string& path, const std::string& text)
{
    // Open for writing by this process alone, others may read it; gone when the handle closes,
    // as it does when the process ends.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DWORD written = 0;
    if (!SetEndOfFile(file) || !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        CloseHandle(file);
        return std::nullopt;
    }
    return HeldFile(path, reinterpret_cast<std::intptr_t>(file));
}

HeldFile::~HeldFile()
{
    if (handle_ != Unheld)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string HeldFileText(const std::string& path)
{
    std::string text;
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[64];
    DWORD got = 0;
    if (ReadFile(file, buffer, sizeof buffer, &got, nullptr))
        text.assign(buffer, got);
    CloseHandle(file);
    return text;
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING, a name that is taken is refused.
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_COPY_ALLOWED))
        return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(error), std::system_category()};
}

std::string_view FfmpegAdvice()
{
    return "install FFmpeg for Windows (ffmpeg.org lists builds) and put the folder that holds ffmpeg.exe and ffprobe.exe "
           "on PATH, or the two beside this program";
}

} // namespace lumeto
