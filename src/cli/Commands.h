// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli's commands, one file each: each adds itself and its options to the program's
// parser, and runs once they are read.

#include "fit/Services.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

// What a command runs with.
struct Call {
    // What followed "--", for a command that passes it on.
    const std::vector<std::string>& Rest;
    std::ostream& Out;
    std::ostream& Err;
    const Services& World;
};

using Runner = std::function<Exit(const Call& call)>;

struct Command {
    std::string_view Name;
    // Whether what follows "--" is the command's, rather than arguments of its own.
    bool TakesRest;
    // Adds the command to `app`, and gives what runs it with the options read.
    Runner (*Add)(CLI::App& app);
};

Runner AddRate(CLI::App& app); // Rate.cpp
Runner AddTune(CLI::App& app); // Tune.cpp
Runner AddFit(CLI::App& app);  // Fit.cpp

inline constexpr Command Commands[] = {
    {"rate", false, AddRate},
    {"tune", false, AddTune},
    {"fit", true, AddFit},
};

} // namespace lumeto::cli
