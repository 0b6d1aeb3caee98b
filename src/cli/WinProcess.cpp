// SPDX-License-Identifier: MIT
#include "cli/WinProcess.h"

#include "cli/Process.h"
#include "core/Utf.h"

#include <atomic>

#include <windows.h>

namespace lumeto::cli {
namespace {

struct Handle {
    HANDLE Value = nullptr;
    ~Handle()
    {
        if (Value && Value != INVALID_HANDLE_VALUE)
            CloseHandle(Value);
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

// Starts the program with its standard output into `output` and its standard error into
// `error`; the process handle, or nothing.
std::optional<PROCESS_INFORMATION> Start(const std::wstring& program, const std::vector<std::wstring>& args,
                                         HANDLE output, HANDLE error)
{
    std::wstring commandLine;
    for (const std::wstring& a : args)
        commandLine += (commandLine.empty() ? L"" : L" ") + QuoteArgument(a);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle input;
    input.Value = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Value;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    // A group of its own: Ctrl+C reaches lumeto-cli alone, which ends the program itself.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process))
        return std::nullopt;
    return process;
}

// Reads the pipe to its end, a line at a time.
void ReadLines(HANDLE pipe, const std::function<void(std::string_view)>& onLine, std::string* all)
{
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (all)
            all->append(buffer, got);
        if (!onLine)
            continue;
        pending.append(buffer, got);
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string_view line(pending.data(), newline);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            onLine(line);
            pending.erase(0, newline + 1);
        }
    }
}

} // namespace

std::optional<ProgramResult> RunProgram(const std::wstring& program, const std::vector<std::wstring>& args)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.Value, &writeEnd.Value, &inherit, 0))
        return std::nullopt;
    // Only the child's end is inherited.
    SetHandleInformation(readEnd.Value, HANDLE_FLAG_INHERIT, 0);
    const auto process = Start(program, args, writeEnd.Value, writeEnd.Value);
    if (!process)
        return std::nullopt;
    Handle child{process->hProcess}, thread{process->hThread};
    // Our copy of the write end would keep the pipe open past the child's end.
    CloseHandle(writeEnd.Value);
    writeEnd.Value = nullptr;
    ProgramResult result;
    ReadLines(readEnd.Value, nullptr, &result.Output);
    WaitForSingleObject(child.Value, INFINITE);
    GetExitCodeProcess(child.Value, &result.ExitCode);
    return result;
}

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return interruptedFlag; }

bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

ProcessEnd RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(std::string_view line)>& onOutputLine, const std::string& errorLog)
{
    ProcessEnd end;
    std::wstring path = Widen(program);
    if (path.find_first_of(L"\\/:") == std::wstring::npos) {
        const std::size_t dot = path.rfind(L'.');
        const auto found = FindOnPath(dot == std::wstring::npos ? path + L".exe" : path);
        if (!found)
            return end;
        path = *found;
    }
    std::vector<std::wstring> wide;
    for (const std::string& a : args)
        wide.push_back(Widen(a));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle readEnd, writeEnd, log;
    if (!CreatePipe(&readEnd.Value, &writeEnd.Value, &inherit, 0))
        return end;
    SetHandleInformation(readEnd.Value, HANDLE_FLAG_INHERIT, 0);
    log.Value = CreateFileW(Widen(errorLog).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    const auto process = Start(path, wide, writeEnd.Value, log.Value);
    if (!process)
        return end;
    end.Started = true;
    Handle child{process->hProcess}, thread{process->hThread};
    runningChild = child.Value;
    if (interruptedFlag)
        TerminateProcess(child.Value, 130);
    CloseHandle(writeEnd.Value);
    writeEnd.Value = nullptr;
    ReadLines(readEnd.Value, onOutputLine, nullptr);
    WaitForSingleObject(child.Value, INFINITE);
    runningChild = nullptr;
    DWORD code = 0;
    GetExitCodeProcess(child.Value, &code);
    end.ExitCode = static_cast<int>(code);
    end.Interrupted = interruptedFlag;
    return end;
}

} // namespace lumeto::cli
