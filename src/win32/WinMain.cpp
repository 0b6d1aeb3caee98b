// SPDX-License-Identifier: MIT
// The Windows program's entry routine.
#include "Win32Forms.h"
#include "Win32Guard.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        lumeto::Win32Form1 form;
        form.Show();
        lumeto::PumpMessages([] { return false; });
    } catch (const std::exception& e) {
        lumeto::ShowErrorReport(nullptr, e.what());
    }
    return 0;
}
