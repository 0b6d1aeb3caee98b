// SPDX-License-Identifier: MIT
#pragma once
// Runs the message loop until `window` is shown, `ready` holds and nothing is left to paint,
// then returns: a whole process run measures start-up to the first full picture.
#include <windows.h>

#include <functional>

// The floors' window: fixed, at 100,100, with the given client size, on a class of its own.
inline HWND CreateFloorWindow(HINSTANCE instance, int clientWidth, int clientHeight)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProcW(hwnd, msg, wp, lp);
    };
    wc.hInstance = instance;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"Floor";
    RegisterClassExW(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION;
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExW(0, L"Floor", L"Floor", style, 100, 100, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, instance, nullptr);
}

inline void RunUntilPainted(HWND window, const std::function<bool()>& ready)
{
    MSG msg;
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            if (!IsDialogMessageW(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (IsWindowVisible(window) && ready() && !GetUpdateRect(window, nullptr, FALSE)) {
            GdiFlush();
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}
