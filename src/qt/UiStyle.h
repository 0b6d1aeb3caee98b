// SPDX-License-Identifier: MIT
#pragma once
// How every window of the Qt program is drawn: its face and its style.

#include "ui/ControlTable.h"

#include <QFont>

class QApplication;

namespace lumeto {

// The windows' own font in the narrow face.
QFont UiFont(int pixels = WindowFontPixels);

// The style every window of the program is drawn with, and how its lists are read out; shared by
// the program, tests and benches.
void ApplyAppStyle(QApplication& app);

} // namespace lumeto
