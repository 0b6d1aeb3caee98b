// SPDX-License-Identifier: MIT
#pragma once
// The two windows as parts of the page: the controls of their tables, and what only one window
// does (the main window's screen, CD menu, message boxes and end; the dialog's modal wait).

#include "web/WebControls.h"
#include "settings/Settings.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <functional>
#include <memory>

namespace lumeto {

class WebForm1 : public WebControls<MainWindowView, TForm1>, public SettingsUi {
public:
    // `ended` runs once the program has ended, after the handler that ended it.
    WebForm1(RegistryFactory registry, std::function<void()> ended);

    TForm1& Logic() { return logic_; }
    CalculatorState& State() { return logic_.State(); }
    void Show();

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    // A page draws its window where the page is; it cannot place it on the screen.
    bool CanPlaceWindows() const override { return false; }
    PressedBy LastPress() const override;
    void PopupCdMenu(int screenX, int screenY) override;
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;
    // A page cannot run FFmpeg: it says where films are made to fit.
    void OpenFit(const FitStart& start) override;

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    void EndProgram() override;

private:
    int Language() const;

    TForm1 logic_;
    std::function<void()> ended_;
};

class WebForm2 : public WebControls<TuningDialogView, TForm2> {
public:
    explicit WebForm2(TForm2& handlers);

    void ShowModal() override;
    void Close() override;
};

} // namespace lumeto
