// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

class QApplication;

namespace lumeto {

class QtForm1;

// The entry routine once the application object exists: title, main window, message loop. An
// error that escapes them is shown by the general error report while the application object
// still exists, and the routine returns 0.
int RunProgram(QApplication& app, const std::function<std::unique_ptr<QtForm1>()>& createMainWindow);

} // namespace lumeto
