// SPDX-License-Identifier: MIT
// The floor for the Windows program's start-up: a bare fixed window of the same client size
// with one label, shown and painted once.
#include "bench/WinFirstFrame.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HWND window = CreateFloorWindow(instance, 392, 248);
    CreateWindowExW(0, L"STATIC", L"Floor", WS_CHILD | WS_VISIBLE, 16, 16, 120, 20, window, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RunUntilPainted(window, [] { return true; });
    ExitProcess(0);
}
