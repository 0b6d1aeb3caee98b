// SPDX-License-Identifier: MIT
#include "cli/WinProcess.h"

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

std::optional<ProgramResult> RunProgram(const std::wstring& program, const std::vector<std::wstring>& args)
{
    std::wstring commandLine;
    for (const std::wstring& a : args)
        commandLine += (commandLine.empty() ? L"" : L" ") + QuoteArgument(a);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle readEnd, writeEnd, input;
    if (!CreatePipe(&readEnd.Value, &writeEnd.Value, &inherit, 0))
        return std::nullopt;
    // Only the child's ends are inherited.
    SetHandleInformation(readEnd.Value, HANDLE_FLAG_INHERIT, 0);
    input.Value = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Value;
    startup.hStdOutput = writeEnd.Value;
    startup.hStdError = writeEnd.Value;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        return std::nullopt;
    Handle child{process.hProcess}, thread{process.hThread};
    // Our copy of the write end would keep the pipe open past the child's end.
    CloseHandle(writeEnd.Value);
    writeEnd.Value = nullptr;

    ProgramResult result;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd.Value, buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.Output.append(buffer, got);
    WaitForSingleObject(child.Value, INFINITE);
    GetExitCodeProcess(child.Value, &result.ExitCode);
    return result;
}

} // namespace lumeto::cli
