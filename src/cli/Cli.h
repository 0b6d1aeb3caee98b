// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli as a function of its arguments, so that tests and the fuzzer run the very code the
// program runs.

#include "fit/Services.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

// args[0] is the program's name. Answers go to `out`, everything else to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Services& services);

// Every option of every command as its help gives it: the command, the option's names
// ("-o,--output", "INPUT") and its text.
struct OptionText {
    std::string Command;
    std::string Names;
    std::string Description;
};
std::vector<OptionText> OptionTexts();

} // namespace lumeto::cli
