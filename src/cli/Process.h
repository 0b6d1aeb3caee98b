// SPDX-License-Identifier: MIT
#pragma once
// Another program run to its end with an argument vector, never through a shell: its standard
// output read line by line as it comes, its standard error into a log file, and the whole of it
// stopped when the user interrupts lumeto-cli.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::cli {

struct ProcessEnd {
    bool Started = false;
    // The program's exit status; -1 when a signal ended it.
    int ExitCode = -1;
    // lumeto-cli was interrupted (Ctrl+C, SIGTERM, a closed terminal) and stopped the program.
    bool Interrupted = false;
};

// From here on, an interrupt stops a running program instead of ending lumeto-cli at once, so
// that what it leaves behind can be removed.
void CatchInterrupts();
bool Interrupted();

// Whether standard error is a terminal, where a progress line can be kept up to date.
bool StandardErrorIsTerminal();
// This process's id, which keeps the files of two runs side by side apart.
long ProcessId();

// args[0] names the program; `program` is a path, or a name looked up on PATH.
ProcessEnd RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(std::string_view line)>& onOutputLine, const std::string& errorLog);

} // namespace lumeto::cli
