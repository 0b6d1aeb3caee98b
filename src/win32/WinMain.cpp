// SPDX-License-Identifier: MIT
// The Windows program's entry routine.
#include "win32/Win32Forms.h"
#include "ui/Application.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    lumeto::Guarded(lumeto::ShowErrorReport,
                    [] {
                        lumeto::Win32Form1 form;
                        form.Show();
                        lumeto::PumpMessages(form, [] { return false; });
                    });
    return 0;
}
