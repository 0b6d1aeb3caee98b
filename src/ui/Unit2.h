// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog's handlers and the tuning run, written once for every toolkit.

#include "ui/Bindings.h"
#include "ui/FormView.h"

#include <memory>
#include <span>
#include <string>

namespace lumeto {

class TForm1;
struct CalculatorState;

class TForm2 {
public:
    using Control = tuningdialog::Control;

    explicit TForm2(TForm1& main);
    ~TForm2();

    void Edit2Exit();
    void Edit1Exit();
    void Button1Click(); // Tune
    void Button2Click(); // Abort
    // Items dropped on the dialog: one readable file gives the size field its size in bytes, as
    // if typed and left; anything else changes nothing. Returns whether the drop was taken.
    bool FilesDropped(std::span<const DroppedItem> items);

    TuningDialogView& View() { return *view_; }

private:
    TForm1& main_;
    CalculatorState& state_;
    std::unique_ptr<TuningDialogView> view_;
};

namespace tuningdialog {

inline constexpr Binding<TForm2, Control> Handlers[] = {
    {Control::Edit2, Event::Exit, &TForm2::Edit2Exit},
    {Control::Edit1, Event::Exit, &TForm2::Edit1Exit},
    {Control::Button1, Event::Click, &TForm2::Button1Click},
    {Control::Button2, Event::Click, &TForm2::Button2Click},
    // A close request acts like Abort.
    {Control::Form2, Event::Close, &TForm2::Button2Click},
};

} // namespace tuningdialog

namespace tuningdialog {

// The encoded file dropped anywhere on the dialog gives its size.
inline constexpr DropBinding<TForm2, Control> DropHandlers[] = {
    {Control::Form2, &TForm2::FilesDropped, &IsDroppableFile},
};

} // namespace tuningdialog

template <>
struct HandlerTables<TForm2> {
    static constexpr auto& Events = tuningdialog::Handlers;
    static constexpr auto& Drops = tuningdialog::DropHandlers;
};

// The whole tuning run started by the main window's re-compressing button.
void OpenTuning(TForm1& main);

} // namespace lumeto
