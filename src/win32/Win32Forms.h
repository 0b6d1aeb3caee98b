// SPDX-License-Identifier: MIT
#pragma once
// The two windows as native Win32 windows: the controls of their tables, and what only one window
// does (the main window's screen, CD menu, message boxes and Tab order; the dialog's modal loop).

#include "win32/Win32Controls.h"
#include "win32/Win32ErrorReport.h"
#include "settings/Settings.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/FitWindow.h"

#include <functional>
#include <memory>

namespace lumeto {

// COM on the window's thread, for what the windows tell screen readers.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_ = false;
};

class Win32FitWindow;

class Win32Form1 : public Win32Controls<MainWindowView, TForm1>, public SettingsUi {
public:
    explicit Win32Form1(RegistryFactory registry = CreateRegistry);
    ~Win32Form1() override;

    TForm1& Logic() { return logic_; }
    CalculatorState& State() { return logic_.State(); }
    void Show();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    bool CanPlaceWindows() const override { return true; }
    PressedBy LastPress() const override { return LastButtonPress(); }
    void PopupCdMenu(int screenX, int screenY) override;
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;
    void OpenFit(const FitStart& start) override;
    void FitLanguage(int language) override;
    bool MayEnd() override;

    // The fit window, once it has been opened.
    Win32FitWindow* FitWindow() const { return fit_.get(); }
    // What the fit window's engine runs on: the system's FFmpeg, unless a test gives another.
    void SetFitServices(fit::Services services) { fitServices_ = std::move(services); }

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    void EndProgram() override;

    // Tab and Shift+Tab through the table's order, every enabled mode button a stop of its own
    // (the dialog manager would stop at the checked one only); true when the key was taken.
    bool TakeTabKey(const MSG& msg);
    void MoveFocus(bool backwards);

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    ComApartment com_;
    TForm1 logic_;
    fit::Services fitServices_;
    std::unique_ptr<Win32FitWindow> fit_;
};

// The fit window: not modal, beside the main window; the engine's events come as posted messages.
class Win32FitWindow : public Win32Controls<FitWindowView, TFitWindow> {
public:
    Win32FitWindow(Win32Form1& main, fit::Services services, RegistryFactory registry);
    ~Win32FitWindow() override;

    TFitWindow& Logic() { return logic_; }

    void ShowWindow() override;
    void HideWindow() override;
    std::optional<std::vector<std::string>> ChooseFilms(const std::string& current) override;
    std::optional<std::string> ChooseOutput(const std::string& suggested) override;
    std::optional<std::string> ChooseFolder(const std::string& current) override;
    std::optional<std::string> ChooseFfmpeg() override;
    bool Ask(const std::string& question) override;
    void SetItems(Control list, const std::vector<std::string>& items) override;
    void SetProgress(int steps) override;
    void SetRows(Control bars, const std::vector<BarRow>& rows) override { SetBarRows(bars, rows); }
    void SetRow(Control bars, std::size_t n, const BarRow& row) override { SetBarRow(bars, n, row); }
    void AddLine(const std::string& line) override;
    void Post(std::function<void()> task) override;
    void ShowInFileManager(const std::string& path) override;

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    TFitWindow logic_;
};

class Win32Form2 : public Win32Controls<TuningDialogView, TForm2> {
public:
    Win32Form2(Win32Form1& main, TForm2& handlers);

    // The dialog showing in `window`, or none.
    static Win32Form2* Of(HWND window);

    void ShowModal() override;
    void Close() override { open_ = false; }

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override { return DefWindowProcW(Hwnd(), msg, wp, lp); }

private:
    Win32Form1& main_;
    bool open_ = false;
};

// Gets and dispatches messages until `done` says so or the program is told to end, the main
// window's own keys going to it first; returns false when WM_QUIT arrived (and posts it again
// for the outer loop).
bool PumpMessages(Win32Form1& main, const std::function<bool()>& done);

} // namespace lumeto
