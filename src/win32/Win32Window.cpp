// SPDX-License-Identifier: MIT
#include "win32/Win32Window.h"

#include <commctrl.h>

namespace lumeto {
namespace {

// Ties a native window to its C++ object and keeps its tooltip, hints and last focus. Proc stores
// the object passed as creation parameter in the window's user data and, through Attach, in a
// window property; from then on messages go to Receive, while Of finds the object from outside by
// the property. Hints collect in hints_ until MakeTooltip builds the tooltip, after which SetHint
// also sends changes straight to it.
constexpr const wchar_t* FormProperty = L"LumetoForm";

TTTOOLINFOW ToolFor(HWND window, HWND control, std::wstring& text)
{
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // uId is the control's own handle, and the tooltip subclasses that control to see the pointer,
    // so no mouse messages need relaying.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = window;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = text.data();
    return ti;
}

} // namespace

Win32Window* Win32Window::Of(HWND top) { return top ? static_cast<Win32Window*>(GetPropW(top, FormProperty)) : nullptr; }

void Win32Window::RegisterFormClass(const wchar_t* name)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc))
        return;
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = name;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
}

LRESULT CALLBACK Win32Window::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->Attach(hwnd);
    }
    // Null before WM_NCCREATE, as for WM_GETMINMAXINFO, and again after Destroy; DefWindowProcW
    // answers then.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Receive(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Window::Attach(HWND window)
{
    window_ = window;
    SetPropW(window, FormProperty, reinterpret_cast<HANDLE>(this));
}

void Win32Window::Destroy()
{
    if (!IsWindow(window_))
        return;
    // Cleared first, so that WM_DESTROY and what follows it no longer reach Receive in an object
    // that is going.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    RemovePropW(window_, FormProperty);
    DestroyWindow(window_);
}

void Win32Window::NoteFocus()
{
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus))
        focused_ = focus;
}

void Win32Window::SetHint(HWND control, std::wstring hint)
{
    // Asked before hints_[control] inserts the key; afterwards every control would look known and
    // a new one would never be added to the tooltip.
    const bool known = hints_.contains(control);
    std::wstring& text = hints_[control] = std::move(hint);
    if (!tooltip_)
        return;
    TTTOOLINFOW ti = ToolFor(window_, control, text);
    SendMessageW(tooltip_, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Win32Window::MakeTooltip()
{
    if (tooltip_ || hints_.empty())
        return;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    for (auto& [control, text] : hints_) {
        TTTOOLINFOW ti = ToolFor(window_, control, text);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Win32Window::Repaint(HWND control) const
{
    // A transparent label draws no background of its own: the window repaints under it.
    RECT r{};
    GetWindowRect(control, &r);
    // The rectangle is converted as two points, its opposite corners.
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(window_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace lumeto
