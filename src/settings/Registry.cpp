// SPDX-License-Identifier: MIT
#include "settings/Registry.h"

namespace lumeto {

// Words the read and write errors in one place, so both registry backends raise the same text.
std::string GetDataError(std::string_view name) { return "Failed to get data for '" + std::string(name) + "'"; }

std::string SetDataError(std::string_view name) { return "Failed to set data for '" + std::string(name) + "'"; }

} // namespace lumeto
