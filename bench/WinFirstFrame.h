#pragma once
// Runs the message loop until `window` is shown, `ready` holds and nothing is left to paint,
// then returns: a whole process run measures start-up to the first full picture.
#include <windows.h>

#include <functional>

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
