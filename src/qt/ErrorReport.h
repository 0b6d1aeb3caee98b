// SPDX-License-Identifier: MIT
#pragma once
// What the Qt program shows and how it tells its events apart, for the shared handlers.

#include <string_view>

class QEvent;
class QWidget;

namespace lumeto {

// Leaving a field means focus moving elsewhere in the program, not a pop-up opening or a
// switch to another window.
bool IsLeavingField(const QEvent& event);

// The general error report: a stop box titled with the application title, showing `text`.
void ShowErrorReport(QWidget* parent, std::string_view text);

} // namespace lumeto
