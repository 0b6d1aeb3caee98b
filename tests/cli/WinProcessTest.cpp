// SPDX-License-Identifier: MIT
// Another program started with an argument vector on Windows: every argument arrives as it was
// given, the output comes through the pipe, the exit code is the child's, and PATH is searched
// without the current folder.
#include "cli/WinProcess.h"

#include "cli/Process.h"

#include "core/Utf.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

using namespace lumeto;
using namespace lumeto::cli;

namespace {

// Keeps the trailing backslash, so a file name can be appended directly. A path without a
// backslash would give an empty string, because npos + 1 wraps to 0.
std::wstring TestFolder()
{
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    std::wstring path(name, length);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

} // namespace

TEST(WinProcess, ArgumentsArriveAsTheyWereGiven)
{
    const std::vector<std::wstring> given = {
        L"plain", L"with space", L"", L"quote\"inside", L"trailing\\", L"C:\\films\\my film\\",
        L"back\\\\slashes \"quoted\"", L"tab\there", L"\u00e0 la Modalit\u00e0", L"file:Z:\\tmp\\film.mkv", L"&|<>^%PATH%"};
    // The child prints from argv[1] on, so this first entry stands for the program name and is not
    // echoed. The child then exits with argc - 1, here 11, the size of the given list.
    std::vector<std::wstring> args = {L"print_args"};
    args.insert(args.end(), given.begin(), given.end());
    const auto result = RunProgram(TestFolder() + L"print_args.exe", args);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ExitCode, given.size());
    std::string expected;
    for (const std::wstring& a : given)
        expected += Narrow(a) + "\x1f";
    // The child writes "done" to stderr after flushing stdout. Finding it at the end of Output
    // shows that this overload of RunProgram collects both streams.
    EXPECT_EQ(result->Output, expected + "done");
}

TEST(WinProcess, AProgramThatIsNotThereIsNotStarted)
{
    EXPECT_FALSE(RunProgram(TestFolder() + L"no_such_program.exe", {L"no_such_program"}));
}

TEST(WinProcess, PathIsSearchedButNotTheCurrentFolder)
{
    wchar_t saved[32768];
    const DWORD savedLength = GetEnvironmentVariableW(L"PATH", saved, 32768);
    const std::wstring folder = TestFolder();
    SetCurrentDirectoryW(folder.c_str());
    // This entry is quoted and has lost its final backslash, so FindOnPath must drop the quotes
    // and put the separator back to give the expected path.
    SetEnvironmentVariableW(L"PATH", (L"C:\\no\\such\\folder;\"" + folder.substr(0, folder.size() - 1) + L"\"").c_str());
    EXPECT_EQ(FindOnPath(L"print_args.exe"), folder + L"print_args.exe");
    SetEnvironmentVariableW(L"PATH", L"C:\\no\\such\\folder");
    EXPECT_EQ(FindOnPath(L"print_args.exe"), std::nullopt);
    // PATH belongs to the whole process, so the old value is put back for later tests; a null
    // pointer removes the variable if it was not set before.
    SetEnvironmentVariableW(L"PATH", savedLength ? saved : nullptr);
}

TEST(WinProcess, QuotingFollowsTheRunTimesRules)
{
    EXPECT_EQ(QuoteArgument(L"plain"), L"plain");
    EXPECT_EQ(QuoteArgument(L""), L"\"\"");
    EXPECT_EQ(QuoteArgument(L"a b"), L"\"a b\"");
    // The backslash before b stays single, while the last one is doubled; otherwise it would
    // escape the closing quote.
    EXPECT_EQ(QuoteArgument(L"a\\b c\\"), L"\"a\\b c\\\\\"");
    EXPECT_EQ(QuoteArgument(L"say \"hi\""), L"\"say \\\"hi\\\"\"");
}

TEST(WinProcess, OutputComesLineByLineAndErrorsGoToTheLog)
{
    const std::wstring folder = TestFolder();
    const std::string log = Narrow(folder) + "print_args.log";
    std::vector<std::string> lines;
    const ProcessEnd end = RunProgram(Narrow(folder) + "print_args.exe", {"print_args", "--lines", "out_time_us=1000000", "speed=2.5x", "progress=end"},
                                      [&](std::string_view line) { lines.emplace_back(line); }, log);
    EXPECT_TRUE(end.Started);
    EXPECT_FALSE(end.Interrupted);
    // There are five arguments with the program name, so the child returns 5 - 1 = 4; "--lines" is
    // counted though it is not printed.
    EXPECT_EQ(end.ExitCode, 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"out_time_us=1000000", "speed=2.5x", "progress=end"}));
    FILE* f = _wfopen(Widen(log).c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    char text[16] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text, got), "done");
    _wremove(Widen(log).c_str());
    // A name with no folder is looked for on PATH, never in the current folder.
    SetCurrentDirectoryW(folder.c_str());
    EXPECT_FALSE(RunProgram("print_args", {"print_args"}, nullptr, log).Started);
}
