// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

class QApplication;

namespace lumeto {

// The windows' own font in the narrow face: 8 point at 96 dpi.
inline constexpr int UiFontPixels = 11;

QFont UiFont(int pixels = UiFontPixels);

// The style every window of the program is drawn with, and how its lists are read out; shared by
// the program, tests and benches.
void ApplyAppStyle(QApplication& app);

} // namespace lumeto
