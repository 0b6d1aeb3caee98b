#pragma once
// The main window: the calculator's fields, the mode buttons and the result.

#include "core/Calculator.h"
#include "settings/Settings.h"

#include <memory>

#include <QPoint>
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

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Each settings operation opens its own accessor from `registry`.
    explicit TForm1(RegistryFactory registry = CreateRegistry, QWidget* parent = nullptr);
    ~TForm1() override;

    CalculatorState& State() { return state_; }
    const CalculatorState& State() const { return state_; }

    // Handlers, named after their control and event.
    void FormActivate();
    void Edit1Change();
    void Edit1Exit();
    void Edit3Change();
    void Edit3Exit();
    void ComboBox2Change();
    void ComboBox1Change();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void CheckBox1Click();
    void Button2MouseMove(int x, int y);
    void Button2Click();
    void N1x74min1Click();
    void N1x80min1Click();
    void N2x74min1Click();
    void N2x80min1Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();

    void Recalculate();
    // After a tuning run: the mode of the checked radio button, if any.
    void SetModeFromRadioButtons();
    void ApplyLanguage();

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
    void PlaceWindow();
    bool RunStartupOnFirstExposure(QObject* watched, QEvent* event);
    void SetCdPreset(const char* sizeText);

    CalculatorState state_;
    RegistryFactory registry_;
    std::unique_ptr<SettingsUi> settingsUi_;
    bool activated_ = false;
    // The place read at start-up, kept where the platform does not let windows be placed.
    QPoint storedPlace_;
    // Until the pointer has been over the CD button, PosX/PosY hold no pointer position.
    bool pointerSeenOverButton2_ = false;
};

// False on platforms where a client may not place its windows (Wayland).
bool CanPlaceWindows();

} // namespace lumeto
