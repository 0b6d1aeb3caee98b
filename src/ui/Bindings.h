// SPDX-License-Identifier: MIT
#pragma once
// Which handler a control's event runs: one table per window, read by every front end and by the
// tests' fake controls alike.

#include <cstddef>

namespace lumeto {

enum class Event {
    Activate, // the window first shown and active: the start-up sequence
    Change,   // an edit's text changed, by typing or by the program setting another text
    Exit,     // the focus left an edit for another control of the same window
    Pick,     // the user picked a list entry
    Click,    // a button pressed, a menu item chosen, a radio button or the check box changed
    Close,    // a close request from outside
};

template <typename Form, typename Id>
struct Binding {
    Id Control;
    Event On;
    void (Form::*Run)();
};

// The pointer moving over a control, at a point relative to its corner.
template <typename Form, typename Id>
struct PointerBinding {
    Id Control;
    void (Form::*Run)(int x, int y);
};

// Each window's handler class names its tables by specialising this: `Events`, a table of
// Binding, and, where a control follows the pointer, `Pointer`, a table of PointerBinding.
template <typename Form>
struct HandlerTables;

template <typename Form>
constexpr auto FindHandler(typename Form::Control control, Event on) -> void (Form::*)()
{
    for (const auto& b : HandlerTables<Form>::Events)
        if (b.Control == control && b.On == on)
            return b.Run;
    return nullptr;
}

template <typename Form>
constexpr bool HasHandler(typename Form::Control control, Event on)
{
    return FindHandler<Form>(control, on) != nullptr;
}

// Runs the handler bound to the control's event, if there is one; true when one ran.
template <typename Form>
bool RunHandler(Form& form, typename Form::Control control, Event on)
{
    const auto run = FindHandler<Form>(control, on);
    if (run)
        (form.*run)();
    return run != nullptr;
}

template <typename Form>
constexpr auto FindPointerHandler(typename Form::Control control) -> void (Form::*)(int, int)
{
    if constexpr (requires { HandlerTables<Form>::Pointer; })
        for (const auto& b : HandlerTables<Form>::Pointer)
            if (b.Control == control)
                return b.Run;
    return nullptr;
}

template <typename Form>
constexpr bool HasPointerHandler(typename Form::Control control)
{
    return FindPointerHandler<Form>(control) != nullptr;
}

template <typename Form>
bool RunPointerHandler(Form& form, typename Form::Control control, int x, int y)
{
    const auto run = FindPointerHandler<Form>(control);
    if (run)
        (form.*run)(x, y);
    return run != nullptr;
}

} // namespace lumeto
