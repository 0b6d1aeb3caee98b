// SPDX-License-Identifier: MIT
#pragma once
// No exception may cross the message loop: every handler entry point runs through Guarded.

#include <windows.h>

#include <exception>
#include <string_view>
#include <utility>

namespace lumeto {

// The general error report: a stop box titled with the application title.
void ShowErrorReport(HWND owner, std::string_view message);

template <typename F>
void Guarded(HWND owner, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        ShowErrorReport(owner, e.what());
    } catch (...) {
        ShowErrorReport(owner, "Unknown error");
    }
}

} // namespace lumeto
