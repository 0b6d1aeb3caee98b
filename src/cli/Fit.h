// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli fit: a film encoded with FFmpeg at Lumeto's rate, measured, and encoded again at a
// rate picked from every encode so far, until it lands within 0.4 % under its target; never
// left above it.

#include "fit/FitPlan.h"
#include "fit/Services.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

Exit Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services);

// fit's command line as read: one film, or several and what only several have.
struct FitCommand {
    // All but the film and its size.
    FitOptions One;
    std::vector<std::string> Films;
    std::optional<Given<std::uint64_t>> Size;
    std::optional<Given<std::uint64_t>> Each;
    std::optional<int> Jobs;
    bool Resume = false;
    // The outputs' ending, ".mkv"; empty: each film's own.
    std::string Format;
};
Exit Fit(const FitCommand& command, std::ostream& out, std::ostream& err, const Services& services);
// Several films into a folder (FitMany.cpp).
Exit FitMany(const FitCommand& command, std::ostream& out, std::ostream& err, const Services& services);
FitCommand ReadFitCommand(const std::vector<std::string>& args);

// fit's options as its command line gives them (what follows "fit"), read by the same
// definitions; a usage error raises EStatus.
FitOptions ReadFitOptions(const std::vector<std::string>& args);

} // namespace lumeto::cli
