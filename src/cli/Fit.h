// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli fit: a film encoded with FFmpeg at Lumeto's rate, measured, and encoded again at a
// rate picked from every encode so far, until it lands within 0.4 % under its target; never
// left above it.

#include "fit/FitPlan.h"
#include "fit/Services.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

Exit Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services);

// fit's options as its command line gives them (what follows "fit"), read by the same
// definitions; a usage error raises EStatus.
FitOptions ReadFitOptions(const std::vector<std::string>& args);

} // namespace lumeto::cli
