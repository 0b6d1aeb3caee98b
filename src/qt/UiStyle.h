// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

class QApplication;

namespace lumeto {

// A narrow sans face from Debian's fonts-liberation, at the pixel sizes the layout was drawn for.
inline constexpr const char* UiFontFamily = "Liberation Sans Narrow";
// The windows' own font, 8 point at 96 dpi.
inline constexpr int UiFontPixels = 11;

QFont UiFont(int pixels = UiFontPixels);

// The style every window of the program is drawn with, and how its lists are read out; shared by
// the program, tests and benches.
void ApplyAppStyle(QApplication& app);

} // namespace lumeto
