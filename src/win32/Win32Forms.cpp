// SPDX-License-Identifier: MIT
#include "win32/Win32Forms.h"

#include "core/Utf.h"
#include "ui/Application.h"

#include <objbase.h>

#include <vector>

namespace lumeto {

using mainwindow::Control;

// Runs the program's message loop and carries out what the main window and its tuning dialog ask
// of Win32. PumpMessages finds the form behind a message, shows it the input, tries the main
// window's Tab handling and then the dialog keys, and notes the focus afterwards. ShowModal runs
// the same loop nested in the outer one, with the main window disabled, until Close clears open_.
// Destroying the main window posts WM_QUIT, which PumpMessages posts again so that nested loops
// end in turn.
ComApartment::ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    // A successful CoInitializeEx, S_FALSE included, must be paired with one CoUninitialize; a
    // failed one must not.
    if (initialised_)
        CoUninitialize();
}

bool PumpMessages(Win32Form1& main, const std::function<bool()>& done)
{
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0)
            return false;
        // GA_ROOT follows parents but not owners, so a control in the dialog leads to the dialog,
        // not to the main window that owns it.
        HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        Win32Window* form = Win32Window::Of(top);
        if (form)
            form->SeeInput(msg);
        if (top && top == main.Hwnd() && main.TakeTabKey(msg))
            continue;
        // Tab, the arrows and Space work as in a dialog in both windows.
        if (!form || !IsDialogMessageW(top, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The window may be gone by now (Exit, a close request).
        if (form && IsWindow(top))
            form->NoteFocus();
    }
    return true;
}

Win32Form1::Win32Form1(RegistryFactory registry) : Win32Controls(mainwindow::Controls), logic_(*this, *this, std::move(registry))
{
    // Only now, with logic_ built, since creating the window can already send messages that reach
    // its handlers.
    Create(nullptr, logic_);
}

void Win32Form1::Show()
{
    ShowWindow(Hwnd(), SW_SHOW);
    // The start-up sequence waits for the first activation; ask for it rather than wait on
    // whatever the desktop does with a new window.
    SetForegroundWindow(Hwnd());
    SetActiveWindow(Hwnd());
}

bool Win32Form1::TakeTabKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !IsWindowEnabled(Hwnd()))
        return false;
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
}

void Win32Form1::MoveFocus(bool backwards)
{
    const std::vector<Control> order = TabOrder();
    const std::size_t n = order.size();
    // From the focused stop, or from just before the first one when the focus is elsewhere.
    std::size_t at = backwards ? 0 : n - 1;
    for (std::size_t i = 0; i < n; ++i)
        if (Hwnd(order[i]) == GetFocus())
            at = i;
    for (std::size_t step = 1; step <= n; ++step) {
        // With five stops, Tab from index 4 gives (4 + 1) % 5 = 0 and Shift+Tab from 0 gives (0 +
        // 5 - 1) % 5 = 4; adding n first keeps the unsigned value from wrapping.
        const std::size_t i = backwards ? (at + n - step) % n : (at + step) % n;
        HWND next = Hwnd(order[i]);
        if (IsWindowEnabled(next) && IsWindowVisible(next)) {
            SetFocus(order[i]);
            return;
        }
    }
}

LRESULT Win32Form1::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Hwnd(), msg, wp, lp);
}

int Win32Form1::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Form1::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

void Win32Form1::PopupCdMenu(int screenX, int screenY)
{
    HMENU menu = CreatePopupMenu();
    for (const ControlRow<Control>& row : Table().Rows)
        if (row.Kind == ControlKind::MenuItem && row.Parent == Control::PopupMenu1)
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(CommandId(row.Control)), Widen(row.Text).c_str());
    // TPM_RETURNCMD hands back the chosen id, or 0 when the menu is dismissed, and TPM_NONOTIFY
    // keeps the owner from being told, so Command is called directly below.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, screenX,
                                      screenY, 0, Hwnd(), nullptr);
    DestroyMenu(menu);
    if (chosen)
        Command(chosen, 0);
}

std::unique_ptr<TuningDialogView> Win32Form1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<Win32Form2>(*this, handlers);
}

void Win32Form1::ShowMessage(const std::string& text)
{
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(AppTitle).c_str(), MB_OK | MB_TASKMODAL);
}

bool Win32Form1::Confirm(const std::string& question)
{
    return MessageBoxW(nullptr, Widen(question).c_str(), Widen(ConfirmTitle).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1 | MB_TASKMODAL) == IDYES;
}

void Win32Form1::EndProgram() { DestroyWindow(Hwnd()); }

Win32Form2::Win32Form2(Win32Form1& main, TForm2& handlers) : Win32Controls(tuningdialog::Controls), main_(main)
{
    Create(main.Hwnd(), handlers);
}

// Null when `window` has no form, or when its form is the main window.
Win32Form2* Win32Form2::Of(HWND window) { return dynamic_cast<Win32Form2*>(Win32Window::Of(window)); }

void Win32Form2::ShowModal()
{
    // Set before the loop, which tests `done` before it gets its first message.
    open_ = true;
    EnableWindow(main_.Hwnd(), FALSE);
    ShowWindow(Hwnd(), SW_SHOW);
    SetActiveWindow(Hwnd());
    PumpMessages(main_, [this] { return !open_; });
    // The main window first, so the activation does not go to another program.
    EnableWindow(main_.Hwnd(), TRUE);
    SetActiveWindow(main_.Hwnd());
    ShowWindow(Hwnd(), SW_HIDE);
}

} // namespace lumeto
