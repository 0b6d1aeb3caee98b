// SPDX-License-Identifier: MIT
#pragma once
// The main window in Qt: the controls of its table, and what only the main window does (the
// screen, the CD menu, the message boxes, the end of the program).

#include "qt/QtControls.h"
#include "qt/QtFitWindow.h"
#include "ui/Unit1.h"
#include "settings/Settings.h"

#include <QWidget>

namespace lumeto {

class QtForm1 : public QWidget, public QtControls<MainWindowView, TForm1>, public SettingsUi {
    Q_OBJECT
public:
    explicit QtForm1(RegistryFactory registry = CreateRegistry, QWidget* parent = nullptr);
    ~QtForm1() override;

    TForm1& Logic() { return logic_; }
    CalculatorState& State() { return logic_.State(); }

    // MainWindowView
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    bool CanPlaceWindows() const override;
    PressedBy LastPress() const override { return LastButtonPress(); }
    void PopupCdMenu(int screenX, int screenY) override;
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;
    void OpenFit(const FitStart& start) override;
    void FitLanguage(int language) override;
    bool MayEnd() override;

    // The fit window, once it has been opened.
    QtFitWindow* FitWindow() const { return fit_.get(); }
    // What the fit window's engine runs on: the system's FFmpeg, unless a test gives another.
    void SetFitServices(fit::Services services) { fitServices_ = std::move(services); }

    // SettingsUi: message boxes centred on the screen.
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    void EndProgram() override;

signals:
    // Exit after a successful save, or a confirmed uninstall: the program should end.
    void quitRequested();

private:
    TForm1 logic_;
    fit::Services fitServices_;
    std::unique_ptr<QtFitWindow> fit_;
};

} // namespace lumeto
