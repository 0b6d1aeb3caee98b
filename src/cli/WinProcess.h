// SPDX-License-Identifier: MIT
#pragma once
// Another program started on Windows with an argument vector, never through a shell.

#include <optional>
#include <string>
#include <vector>

namespace lumeto::cli {

// The full name of `program` ("ffprobe.exe") in the first folder of PATH that holds it; the
// current folder is not searched, so a film's folder cannot plant one.
std::optional<std::wstring> FindOnPath(const std::wstring& program);

// One argument as the C run time's parser (CommandLineToArgvW's rules) reads it back.
std::wstring QuoteArgument(const std::wstring& argument);

struct ProgramResult {
    unsigned long ExitCode = 0;
    // Standard output and standard error together, as the program wrote them.
    std::string Output;
};

// Runs `program` with `args` (args[0] included) to its end, its output read through a pipe;
// nothing when it could not be started.
std::optional<ProgramResult> RunProgram(const std::wstring& program, const std::vector<std::wstring>& args);

} // namespace lumeto::cli
