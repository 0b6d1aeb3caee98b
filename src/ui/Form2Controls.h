// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog, described once.

#include "ui/ControlTable.h"

namespace lumeto::tuningdialog {

enum class Control {
    Form2, // the dialog itself
    Label1,
    Label2,
    Label3,
    Label4,
    Edit2,
    Edit1,
    Button1,
    Button2,
    Count
};

namespace rows {
using enum Control;
using K = ControlKind;

// The labels grow with their text from their corners; the other sizes are fixed.
inline constexpr ControlRow<Control> Table[] = {
    {.Control = Form2, .Name = "Form2", .Kind = K::Window, .At = {264, 108, 183, 165}, .Text = "Form2"},
    {.Control = Label1, .Name = "Label1", .Kind = K::Label, .At = {16, 16}, .SizedToText = true},
    {.Control = Label2, .Name = "Label2", .Kind = K::Label, .At = {16, 40}, .SizedToText = true},
    {.Control = Label3, .Name = "Label3", .Kind = K::Label, .At = {16, 64}, .SizedToText = true},
    {.Control = Label4, .Name = "Label4", .Kind = K::Label, .At = {16, 88}, .SizedToText = true},
    {.Control = Edit2, .Name = "Edit2", .Kind = K::Edit, .At = {112, 64, 57, 21}, .Caption = Label3, .Tab = 0},
    {.Control = Edit1, .Name = "Edit1", .Kind = K::Edit, .At = {48, 112, 121, 21}, .Text = "0", .Caption = Label4,
     .Tab = 1},
    {.Control = Button1, .Name = "Button1", .Kind = K::Button, .At = {16, 140, 73, 21}, .Tab = 2},
    {.Control = Button2, .Name = "Button2", .Kind = K::Button, .At = {96, 140, 73, 21}, .Tab = 3},
};
static_assert(RowsFollowTheirIds(Table), "a row for every control, in the order of its ids");
static_assert(TabOrderIsComplete(Table), "the Tab places 0, 1, ... each once");

} // namespace rows

inline constexpr WindowTable<Control> Controls{rows::Table};

} // namespace lumeto::tuningdialog
