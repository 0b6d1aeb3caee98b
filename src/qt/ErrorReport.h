// SPDX-License-Identifier: MIT
#pragma once
// The general error report of the Qt program.

#include <string_view>

class QWidget;

namespace lumeto {

// The general error report: a stop box titled with the application title, showing `text`.
void ShowErrorReport(QWidget* parent, std::string_view text);

} // namespace lumeto
