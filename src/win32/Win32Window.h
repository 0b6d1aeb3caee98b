// SPDX-License-Identifier: MIT
#pragma once
// What every window of the Windows program keeps whatever its controls: the window, its
// density, its hints and the control that had the keyboard last.

#include <windows.h>

#include <map>
#include <string>

namespace lumeto {

class Win32Window {
public:
    Win32Window() = default;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    virtual ~Win32Window() = default;

    HWND Hwnd() const { return window_; }
    HWND Tooltip() const { return tooltip_; }
    UINT Dpi() const { return dpi_; }
    int Scale(int v) const { return MulDiv(v, static_cast<int>(dpi_), 96); }
    // The program's window `top`, when it is one; the message loop reaches each through it.
    static Win32Window* Of(HWND top);

    // What the message loop shows the window of an input message before dispatching it.
    virtual void SeeInput(const MSG& msg) = 0;
    // A plain window keeps no focused control across activations, as a dialog does. So the
    // message loop notes the control that has the keyboard after each message, and when the
    // window is active again (after another program, a message box, the tuning dialog) the
    // focus goes back to it, or to the first tab stop when none had it yet.
    void NoteFocus();

protected:
    // Registers a window class of that name once; a window made of it with this object as its
    // creation parameter sends this object its messages.
    static void RegisterFormClass(const wchar_t* name);
    virtual LRESULT Receive(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // The window taken down without its handlers: they belong to an object that is going.
    void Destroy();
    void SetDpi(UINT dpi) { dpi_ = dpi; }
    // The tooltip is made when the pointer first comes over the window: until then a hint is
    // only kept, and a start-up without the pointer there does not pay for a pop-up window.
    void SetHint(HWND control, std::wstring hint);
    void MakeTooltip();
    void Repaint(HWND control) const;
    // The control to give the keyboard back to when the window is active again.
    void Remember(HWND control) { focused_ = control; }
    HWND Remembered() const { return focused_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Attach(HWND window);

    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND focused_ = nullptr;
    UINT dpi_ = 96;
    std::map<HWND, std::wstring> hints_;
};

} // namespace lumeto
