// SPDX-License-Identifier: MIT
// Every binding of both windows' tables, raised in the Win32 front end as Windows raises it,
// reaches its handler and no other.
#include "win32/DroppedFiles.h"
#include "support/Probes.h"
#include "support/TempFolder.h"
#include "win32/Win32ControlsImpl.h"
#include "support/ProbedFitView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace lumeto;
using namespace lumeto::test;

namespace lumeto {
template class Win32Controls<ProbedMainView, Probe<TForm1>>;
template class Win32Controls<ProbedDialogView, Probe<TForm2>>;
template class Win32Controls<ProbedFitView, Probe<TFitWindow>>;
} // namespace lumeto

namespace {

void Pump(const std::function<bool()>& done)
{
    const DWORD until = GetTickCount() + 10000;
    MSG msg;
    while (!done() && GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

class ProbedMainWindow : public Win32Controls<ProbedMainView, Probe<TForm1>> {
public:
    ProbedMainWindow() : Win32Controls(mainwindow::Controls) { Create(nullptr, Handlers); }
    Probe<TForm1> Handlers;

    // What the CD menu sends for the item chosen.
    void Choose(mainwindow::Control item) { SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(CommandId(item), 0), 0); }

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override { return DefWindowProcW(Hwnd(), msg, wp, lp); }
};

class ProbedDialog : public Win32Controls<ProbedDialogView, Probe<TForm2>> {
public:
    ProbedDialog() : Win32Controls(tuningdialog::Controls) { Create(nullptr, Handlers); }
    Probe<TForm2> Handlers;

    void Choose(tuningdialog::Control) {}

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override { return DefWindowProcW(Hwnd(), msg, wp, lp); }
};

class ProbedFitWindow : public Win32Controls<ProbedFitView, Probe<TFitWindow>> {
public:
    ProbedFitWindow() : Win32Controls(fitwindow::Controls) { Create(nullptr, Handlers); }
    Probe<TFitWindow> Handlers;

    void Choose(fitwindow::Control) {}

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override { return DefWindowProcW(Hwnd(), msg, wp, lp); }
};

template <typename Window>
void Show(Window& w)
{
    ShowWindow(w.Hwnd(), SW_SHOW);
    SetForegroundWindow(w.Hwnd());
    SetActiveWindow(w.Hwnd());
}

// Raises the binding's event the way Windows reports it from a user or the desktop.
template <typename Window, typename Id>
void Raise(Window& w, const ProbedBinding<Id>& b, const std::filesystem::path& file)
{
    using In = typename ProbedBinding<Id>::Input;
    HWND h = w.Hwnd(b.Control);
    if (b.Kind == In::Pointer) {
        // As the message loop hands the window each input message.
        w.SeeInput(MSG{h, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), GetTickCount(), {}});
        return;
    }
    if (b.Kind == In::Drop) {
        SendMessageW(h, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({file.wstring()})), 0);
        return;
    }
    switch (b.On) {
    case Event::Activate:
        Show(w);
        Pump([&] { return !w.Handlers.Ran.empty(); });
        break;
    case Event::Close:
        SendMessageW(h, WM_CLOSE, 0, 0);
        break;
    case Event::Escape: {
        // As the program's message loop hands the key to the dialog manager.
        MSG key{GetFocus() ? GetFocus() : h, WM_KEYDOWN, VK_ESCAPE, 0, GetTickCount(), {}};
        IsDialogMessageW(w.Hwnd(), &key);
        break;
    }
    case Event::Change:
        SetWindowTextW(h, L"7");
        break;
    case Event::Exit:
        SetFocus(h);
        SetFocus(w.Hwnd(w.Table().TabStop(w.Table()[b.Control].Tab == 0 ? 1 : 0)));
        break;
    case Event::Pick:
        SetFocus(h);
        SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
        break;
    case Event::Click:
        if (w.Table()[b.Control].Kind == ControlKind::MenuItem)
            w.Choose(static_cast<typename Window::Id>(b.Control));
        else
            SendMessageW(h, BM_CLICK, 0, 0);
        break;
    }
}

// The start-up binding raised by showing a new window; every other binding in one window, shown
// and active, with the keyboard on the control the event is for. The probes' handlers change
// nothing, so one binding cannot hide another.
template <typename Window, typename Form>
void ExpectEveryBindingReachesItsHandler()
{
    const TempFolder folder;
    const std::filesystem::path file = folder / "encoded.avi";
    std::ofstream(file, std::ios::binary) << "x";
    const auto isStartup = [](const auto& b) { return b.Kind == decltype(b.Kind)::Plain && b.On == Event::Activate; };
    Window shown;
    Show(shown);
    Pump([&] { return GetActiveWindow() == shown.Hwnd() && shown.Handlers.Ran.size() == (HasHandler<Form>({}, Event::Activate) ? 1u : 0u); });
    for (const auto& b : BindingsOf<Form>()) {
        SCOPED_TRACE(b.Name);
        if (isStartup(b)) {
            Window fresh;
            Raise(fresh, b, file);
            EXPECT_EQ(fresh.Handlers.Ran, std::vector<std::string>{b.Name});
            continue;
        }
        if (HWND target = shown.Hwnd(b.Control);
            target != shown.Hwnd() && shown.Table()[b.Control].Kind != ControlKind::MenuItem)
            SetFocus(target);
        shown.Handlers.Ran.clear();
        Raise(shown, b, file);
        EXPECT_EQ(shown.Handlers.Ran, std::vector<std::string>{b.Name});
    }
}

} // namespace

TEST(Dispatch, EveryBindingOfTheMainWindowReachesItsHandlerInWin32)
{
    ExpectEveryBindingReachesItsHandler<ProbedMainWindow, TForm1>();
}

TEST(Dispatch, EveryBindingOfTheTuningDialogReachesItsHandlerInWin32)
{
    ExpectEveryBindingReachesItsHandler<ProbedDialog, TForm2>();
}

TEST(Dispatch, EveryBindingOfTheFitWindowReachesItsHandlerInWin32)
{
    ExpectEveryBindingReachesItsHandler<ProbedFitWindow, TFitWindow>();
}
