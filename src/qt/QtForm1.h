// SPDX-License-Identifier: MIT
#pragma once
// The main window in Qt: the controls of the layout, wired to the shared handlers.

#include "Controls.h"
#include "Unit1.h"
#include "settings/Settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

namespace lumeto {

class QtForm1 : public QWidget, public QtControls<MainWindowView>, public SettingsUi {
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
    void PopupCdMenu(int screenX, int screenY) override;
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;

    // SettingsUi: message boxes centred on the screen.
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    void EndProgram() override;

    QCheckBox* CheckBox1;
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton9;
    QRadioButton* RadioButton10;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QComboBox* ComboBox2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QPushButton* Button2;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Button4;
    QPushButton* Button3;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QLabel* Label9;
    QMenu* PopupMenu1;
    QAction* N1x74min1;
    QAction* N1x80min1;
    QAction* N2x74min1;
    QAction* N2x80min1;

signals:
    // Exit after a successful save, or a confirmed uninstall: the program should end.
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void WireHandlers();
    bool RunStartupOnFirstExposure(QObject* watched, QEvent* event);
    void Run(Handler handler);

    TForm1 logic_;
    bool activated_ = false;
    PressedBy button2PressedBy_ = PressedBy::Keyboard;
};

} // namespace lumeto
