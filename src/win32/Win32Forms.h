// SPDX-License-Identifier: MIT
#pragma once
// The two windows as native Win32 windows, wired to the shared handlers.

#include "Unit1.h"
#include "Unit2.h"
#include "Win32Controls.h"
#include "settings/Settings.h"

#include <functional>
#include <memory>

namespace lumeto {

class Win32Form1 : public Win32Controls<MainWindowView>, public SettingsUi {
public:
    explicit Win32Form1(RegistryFactory registry = CreateRegistry);
    ~Win32Form1() override;

    TForm1& Logic() { return logic_; }
    CalculatorState& State() { return logic_.State(); }
    HWND Hwnd() const { return Set.Window; }
    void Show();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    bool CanPlaceWindows() const override { return true; }
    void PopupCdMenu(int screenX, int screenY) override;
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    void EndProgram() override;

    // What the message loop tells the window before it dispatches an input message.
    void SeeInput(const MSG& msg);
    // Tab and Shift+Tab through the layout's order, every enabled mode button a stop of its own
    // (the dialog manager would stop at the checked one only); true when the key was taken.
    bool TakeTabKey(const MSG& msg);
    void MoveFocus(bool backwards);

protected:
    void RunClick(std::string_view control) override;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Command(int id, int code);
    void Run(Handler handler);

    TForm1 logic_;
    bool activated_ = false;
    PressedBy lastInput_ = PressedBy::Keyboard;
};

class Win32Form2 : public Win32Controls<TuningDialogView> {
public:
    Win32Form2(Win32Form1& main, TForm2& handlers);
    ~Win32Form2() override;

    void ShowModal() override;
    void Close() override { open_ = false; }

protected:
    void RunClick(std::string_view) override {}

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Run(DialogHandler handler);

    Win32Form1& main_;
    TForm2& handlers_;
    bool open_ = false;
};

// Gets and dispatches messages until `done` says so or the program is told to end; returns
// false when WM_QUIT arrived (and posts it again for the outer loop).
bool PumpMessages(const std::function<bool()>& done);

} // namespace lumeto
