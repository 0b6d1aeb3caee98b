// SPDX-License-Identifier: MIT
#pragma once
// The main window's handlers, written once for every toolkit: they read and write the controls
// through a MainWindowView and keep the calculator state.

#include "ui/Bindings.h"
#include "ui/FormView.h"
#include "core/Calculator.h"
#include "settings/Settings.h"

#include <span>
#include <string>

namespace lumeto {

class TForm1 {
public:
    using Control = mainwindow::Control;

    // Each settings operation opens its own accessor from `registry`; `ui` shows its messages.
    TForm1(MainWindowView& view, SettingsUi& ui, RegistryFactory registry);

    CalculatorState& State() { return state_; }
    const CalculatorState& State() const { return state_; }
    MainWindowView& View() { return view_; }
    // Where the program's settings are kept: the fit window keeps its own there too.
    const RegistryFactory& Registry() const { return registry_; }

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
    void Button5Click(); // make a film fit
    // Films dropped on the window open the fit window with them.
    bool FilmDropped(std::span<const DroppedItem> items);

    void Recalculate();
    void ApplyLanguage();
    // After a tuning run: the mode of the first checked mode button, if any.
    void SetModeFromRadioButtons();

private:
    FitStart FitStartHere(std::vector<std::string> films) const;
    void PlaceWindow();
    void ModeButtonClick(Control button);
    void CdPresetClick(Control item);

    MainWindowView& view_;
    SettingsUi& ui_;
    RegistryFactory registry_;
    CalculatorState state_;
    // The place read at start-up, stored again where the platform does not let windows be placed.
    int storedLeft_ = 0;
    int storedTop_ = 0;
};

namespace mainwindow {

inline constexpr Binding<TForm1, Control> Handlers[] = {
    {Control::Form1, Event::Activate, &TForm1::FormActivate},
    {Control::Edit1, Event::Change, &TForm1::Edit1Change},
    {Control::Edit1, Event::Exit, &TForm1::Edit1Exit},
    {Control::Edit3, Event::Change, &TForm1::Edit3Change},
    {Control::Edit3, Event::Exit, &TForm1::Edit3Exit},
    {Control::ComboBox2, Event::Pick, &TForm1::ComboBox2Change},
    {Control::ComboBox1, Event::Pick, &TForm1::ComboBox1Change},
    {Control::CheckBox1, Event::Click, &TForm1::CheckBox1Click},
    {Control::RadioButton7, Event::Click, &TForm1::RadioButton7Click},
    {Control::RadioButton8, Event::Click, &TForm1::RadioButton8Click},
    {Control::RadioButton9, Event::Click, &TForm1::RadioButton9Click},
    {Control::RadioButton10, Event::Click, &TForm1::RadioButton10Click},
    {Control::Button2, Event::Click, &TForm1::Button2Click},
    {Control::N1x74min1, Event::Click, &TForm1::N1x74min1Click},
    {Control::N1x80min1, Event::Click, &TForm1::N1x80min1Click},
    {Control::N2x74min1, Event::Click, &TForm1::N2x74min1Click},
    {Control::N2x80min1, Event::Click, &TForm1::N2x80min1Click},
    {Control::Button1, Event::Click, &TForm1::Button1Click},
    {Control::Button3, Event::Click, &TForm1::Button3Click},
    {Control::Button4, Event::Click, &TForm1::Button4Click},
    {Control::Button5, Event::Click, &TForm1::Button5Click},
};

inline constexpr PointerBinding<TForm1, Control> PointerHandlers[] = {
    {Control::Button2, &TForm1::Button2MouseMove},
};

// Films dropped anywhere on the window are ones to make fit.
inline constexpr DropBinding<TForm1, Control> DropHandlers[] = {
    {Control::Form1, &TForm1::FilmDropped, &AreDroppableFiles},
};

} // namespace mainwindow

template <>
struct HandlerTables<TForm1> {
    static constexpr auto& Events = mainwindow::Handlers;
    static constexpr auto& Pointer = mainwindow::PointerHandlers;
    static constexpr auto& Drops = mainwindow::DropHandlers;
};

} // namespace lumeto
