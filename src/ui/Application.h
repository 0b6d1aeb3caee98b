// SPDX-License-Identifier: MIT
#pragma once
// What belongs to the program as a whole rather than to one window: its title, and the guard that
// keeps an error in a handler from ending it.

#include "core/ErrorText.h"

#include <exception>
#include <string_view>
#include <utility>

namespace lumeto {

// The taskbar's name for the program and the caption of its own message boxes.
inline constexpr std::string_view AppTitle = "Lumeto";
// The caption of the question asked before the settings are removed.
inline constexpr std::string_view ConfirmTitle = "Confirm";

// No exception may cross a toolkit's event loop: every handler entry point, and the entry routine
// itself, runs through Guarded. `report` shows the general error report with the text given (a
// stop box titled with the application title) and the program goes on.
template <typename Report, typename Handler>
void Guarded(Report&& report, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        report(std::string_view(ErrorReportText(e.what())));
    } catch (...) {
        report(std::string_view(ErrorReportText("Unknown error")));
    }
}

} // namespace lumeto
