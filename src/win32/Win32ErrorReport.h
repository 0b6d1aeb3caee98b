// SPDX-License-Identifier: MIT
#pragma once
// The general error report of the Windows program.

#include <string_view>

namespace lumeto {

// A stop box titled with the application title, showing `text`, centred on the screen and modal
// to every window of the program.
void ShowErrorReport(std::string_view text);

} // namespace lumeto
