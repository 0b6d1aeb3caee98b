// SPDX-License-Identifier: MIT
#pragma once
// A fit's plan made from its options and the film: everything checked that can be before
// FFmpeg runs, then what is chosen of the film for the budget.

#include "fit/FitPlan.h"
#include "fit/Services.h"

namespace lumeto::fit {

// Raises EStatus for anything that can be found wrong before FFmpeg runs.
FitPlan MakePlan(const FitOptions& options, const Services& services, const CancelToken* cancel = nullptr);

} // namespace lumeto::fit
