// SPDX-License-Identifier: MIT
#pragma once
// The main window, described once: its controls, their places and settings, and the values
// that its mode buttons and CD presets stand for.

#include "ui/ControlTable.h"
#include "core/Calculator.h"

#include <array>

namespace lumeto::mainwindow {

enum class Control {
    Form1, // the window itself
    CheckBox1,
    GroupBox3,
    RadioButton7,
    RadioButton8,
    RadioButton9,
    RadioButton10,
    Label1,
    Edit1,
    Label2,
    ComboBox2,
    Label3,
    Edit3,
    Button2,
    GroupBox1,
    Label4,
    Label5,
    Label6,
    Label7,
    Button4,
    Button3,
    ComboBox1,
    Button1,
    Label9,
    Button5,
    PopupMenu1,
    N1x74min1,
    N1x80min1,
    N2x74min1,
    N2x80min1,
    Count
};

inline constexpr std::array<const char*, 25> AudioRates = {
    "0",   "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64",  "80",  "96",  "112", "128",
    "144", "160", "176", "192", "224", "256", "288", "320", "352", "384", "416", "448"};
inline constexpr std::array<const char*, 2> Languages = {"English", "Italiano"};

namespace rows {
using enum Control;
using K = ControlKind;

// In the layout's order, which is also how the controls are stacked where they overlap: a
// caption's box reaches under its field, and the field is drawn above it.
inline constexpr ControlRow<Control> Table[] = {
    {.Control = Form1, .Name = "Form1", .Kind = K::Window, .At = {200, 117, 392, 284}},
    {.Control = CheckBox1, .Name = "CheckBox1", .Kind = K::Check, .At = {24, 14, 153, 25}, .Tab = 0},
    {.Control = GroupBox3, .Name = "GroupBox3", .Kind = K::Group, .At = {16, 40, 145, 121}},
    {.Control = RadioButton7, .Name = "RadioButton7", .Kind = K::Radio, .At = {8, 24, 135, 17}, .Parent = GroupBox3,
     .Tab = 1},
    {.Control = RadioButton8, .Name = "RadioButton8", .Kind = K::Radio, .At = {8, 48, 113, 17}, .Parent = GroupBox3,
     .Tab = 2},
    {.Control = RadioButton9, .Name = "RadioButton9", .Kind = K::Radio, .At = {8, 72, 121, 17}, .Parent = GroupBox3,
     .Tab = 3},
    {.Control = RadioButton10, .Name = "RadioButton10", .Kind = K::Radio, .At = {8, 96, 121, 17}, .Parent = GroupBox3,
     .Tab = 4},
    {.Control = Label1, .Name = "Label1", .Kind = K::Label, .At = {176, 20, 65, 37}, .WordWrap = true},
    {.Control = Edit1, .Name = "Edit1", .Kind = K::Edit, .At = {336, 16, 41, 21}, .Caption = Label1, .Tab = 5},
    {.Control = Label2, .Name = "Label2", .Kind = K::Label, .At = {176, 52, 153, 37}, .WordWrap = true},
    {.Control = ComboBox2, .Name = "ComboBox2", .Kind = K::List, .At = {320, 48, 57, 21}, .Items = AudioRates,
     .Caption = Label2, .Tab = 6},
    {.Control = Label3, .Name = "Label3", .Kind = K::Label, .At = {176, 84, 121, 37}, .WordWrap = true},
    {.Control = Edit3, .Name = "Edit3", .Kind = K::Edit, .At = {296, 80, 49, 21}, .Caption = Label3, .Tab = 7},
    {.Control = Button2, .Name = "Button2", .Kind = K::Button, .At = {352, 80, 25, 21}, .Tab = 8,
     .Opens = PopupMenu1},
    {.Control = GroupBox1, .Name = "GroupBox1", .Kind = K::Group, .At = {176, 112, 201, 81}},
    {.Control = Label4, .Name = "Label4", .Kind = K::Label, .At = {8, 24, 65, 25}, .Parent = GroupBox1},
    {.Control = Label5, .Name = "Label5", .Kind = K::Label, .At = {72, 24, 121, 17}, .Parent = GroupBox1,
     .FontPixels = WindowFontPixels},
    {.Control = Label6, .Name = "Label6", .Kind = K::Label, .At = {8, 48, 65, 25}, .Parent = GroupBox1},
    {.Control = Label7, .Name = "Label7", .Kind = K::Label, .At = {72, 40, 121, 33}, .Parent = GroupBox1,
     .FontPixels = 24, .Announced = true},
    {.Control = Button4, .Name = "Button4", .Kind = K::Button, .At = {40, 176, 89, 21}, .Tab = 12},
    {.Control = Button3, .Name = "Button3", .Kind = K::Button, .At = {40, 208, 89, 21}, .Tab = 9},
    {.Control = ComboBox1, .Name = "ComboBox1", .Kind = K::List, .At = {148, 208, 105, 21}, .Items = Languages,
     .Tab = 10},
    {.Control = Button1, .Name = "Button1", .Kind = K::Button, .At = {272, 208, 81, 21}, .Tab = 11},
    {.Control = Label9, .Name = "Label9", .Kind = K::Label, .At = {16, 232, 361, 25}, .Centred = true},
    // Where films are made to fit: in a row of its own below the calculator's, which keep their places.
    {.Control = Button5, .Name = "Button5", .Kind = K::Button, .At = {148, 254, 105, 23}, .Tab = 13},
    {.Control = PopupMenu1, .Name = "PopupMenu1", .Kind = K::Menu},
    {.Control = N1x74min1, .Name = "N1x74min1", .Kind = K::MenuItem, .Parent = PopupMenu1, .Text = "1 x 74 min."},
    {.Control = N1x80min1, .Name = "N1x80min1", .Kind = K::MenuItem, .Parent = PopupMenu1, .Text = "1 x 80 min."},
    {.Control = N2x74min1, .Name = "N2x74min1", .Kind = K::MenuItem, .Parent = PopupMenu1, .Text = "2 x 74 min."},
    {.Control = N2x80min1, .Name = "N2x80min1", .Kind = K::MenuItem, .Parent = PopupMenu1, .Text = "2 x 80 min."},
};
static_assert(RowsFollowTheirIds(Table), "a row for every control, in the order of its ids");
static_assert(TabOrderIsComplete(Table), "the Tab places 0, 1, ... each once");

} // namespace rows

inline constexpr WindowTable<Control> Controls{rows::Table};

// The mode buttons, in the order a tuning run reads them back, with the mode each selects.
struct ModeButton {
    Control Button;
    std::int32_t Mode;
};
inline constexpr ModeButton ModeButtons[] = {{Control::RadioButton7, ModeNewOnePass},
                                             {Control::RadioButton8, ModeMultiPass},
                                             {Control::RadioButton9, ModeOnePass},
                                             {Control::RadioButton10, ModeTwoPass}};

// The CD menu's items and the size in MB each writes.
struct CdPreset {
    Control Item;
    std::string_view SizeText;
};
inline constexpr CdPreset CdPresets[] = {{Control::N1x74min1, "650"},
                                         {Control::N1x80min1, "700"},
                                         {Control::N2x74min1, "1300"},
                                         {Control::N2x80min1, "1400"}};

} // namespace lumeto::mainwindow
