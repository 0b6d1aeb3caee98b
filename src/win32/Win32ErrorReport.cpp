// SPDX-License-Identifier: MIT
#include "win32/Win32ErrorReport.h"

#include "core/Utf.h"
#include "ui/Application.h"

#include <windows.h>

namespace lumeto {

// Shows `text` in a box without an owner, where MB_TASKMODAL disables this thread's top-level
// windows until it closes.
void ShowErrorReport(std::string_view text)
{
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(AppTitle).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

} // namespace lumeto
