// SPDX-License-Identifier: MIT
#pragma once
// The main window's handlers, written once for every toolkit: they read and write the controls
// through a MainWindowView and keep the calculator state.

#include "FormView.h"
#include "core/Calculator.h"
#include "settings/Settings.h"

#include <span>
#include <string_view>

namespace lumeto {

// How a press of the CD button came: a mouse click, or a key on the focused button.
enum class PressedBy { Pointer, Keyboard };

class TForm1 {
public:
    // Each settings operation opens its own accessor from `registry`; `ui` shows its messages.
    TForm1(MainWindowView& view, SettingsUi& ui, RegistryFactory registry);

    CalculatorState& State() { return state_; }
    const CalculatorState& State() const { return state_; }
    MainWindowView& View() { return view_; }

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
    void Button2Click(PressedBy by);
    void N1x74min1Click();
    void N1x80min1Click();
    void N2x74min1Click();
    void N2x80min1Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();

    void Recalculate();
    void ApplyLanguage();
    // After a tuning run: the mode of the first checked mode button, if any.
    void SetModeFromRadioButtons();

private:
    void PlaceWindow();

    MainWindowView& view_;
    SettingsUi& ui_;
    RegistryFactory registry_;
    CalculatorState state_;
    // The place read at start-up, stored again where the platform does not let windows be placed.
    int storedLeft_ = 0;
    int storedTop_ = 0;
};

// Which handler each control's events run; every front end wires its controls from these.
using Handler = void (TForm1::*)();
struct Binding {
    std::string_view Control;
    Handler Run;
};
// Text changes (typing, or the program setting a different text).
inline constexpr Binding ChangeHandlers[] = {{"Edit1", &TForm1::Edit1Change}, {"Edit3", &TForm1::Edit3Change}};
// Leaving a field for another control of the program.
inline constexpr Binding ExitHandlers[] = {{"Edit1", &TForm1::Edit1Exit}, {"Edit3", &TForm1::Edit3Exit}};
// The user's pick in a list.
inline constexpr Binding PickHandlers[] = {{"ComboBox2", &TForm1::ComboBox2Change},
                                           {"ComboBox1", &TForm1::ComboBox1Change}};
// Clicks, and a radio button or the check box changed by the program (the CD button is apart:
// its handler wants to know how it was pressed).
inline constexpr Binding ClickHandlers[] = {
    {"CheckBox1", &TForm1::CheckBox1Click},        {"RadioButton7", &TForm1::RadioButton7Click},
    {"RadioButton8", &TForm1::RadioButton8Click},  {"RadioButton9", &TForm1::RadioButton9Click},
    {"RadioButton10", &TForm1::RadioButton10Click}, {"Button1", &TForm1::Button1Click},
    {"Button3", &TForm1::Button3Click},            {"Button4", &TForm1::Button4Click},
    {"N1x74min1", &TForm1::N1x74min1Click},        {"N1x80min1", &TForm1::N1x80min1Click},
    {"N2x74min1", &TForm1::N2x74min1Click},        {"N2x80min1", &TForm1::N2x80min1Click},
};

// The handler bound to `control` in `bindings`, or none.
Handler FindHandler(std::span<const Binding> bindings, std::string_view control);

} // namespace lumeto
