// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli fit: a film encoded with FFmpeg at Lumeto's rate, measured, and encoded again at a
// rate picked from every encode so far, until it lands within 0.4 % under its target; never
// left above it.

#include "cli/FitPlan.h"

#include <iosfwd>

namespace lumeto::cli {

struct Services;

// The exit status: 0 fitted, 1 not, 2 a usage error, 130 interrupted.
int Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services);

} // namespace lumeto::cli
