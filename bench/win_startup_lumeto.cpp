// SPDX-License-Identifier: MIT
// Start-up of the real Windows program: its entry routine's steps, then out after the first
// full picture with the start-up sequence done.
#include "bench/WinFirstFrame.h"
#include "win32/Win32Forms.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    lumeto::Win32Form1 form;
    form.Show();
    RunUntilPainted(form.Hwnd(), [&] { return !form.Text(lumeto::mainwindow::Control::Label5).empty(); });
    // Out at once, as the floor does: taking the window down is not start-up (and under Wine
    // with no window manager, hiding a framed window waits two seconds for one).
    ExitProcess(0);
}
