// SPDX-License-Identifier: MIT
#pragma once
// Where every control of both windows stands in its window's client area at 96 dpi, written out
// by hand from the layout (a control in a group box at the box's corner plus its own place), so
// that a front end that placed a control wrongly, or in the wrong parent, is caught whatever
// the tables say. A label that grows with its text is checked by its corner only.

#include "ui/Form1Controls.h"
#include "ui/Form2Controls.h"

#include <gtest/gtest.h>

namespace lumeto::test {

template <typename Id>
struct WrittenPlace {
    Id Control;
    Rect At;
    bool CornerOnly = false;
};

inline constexpr WrittenPlace<mainwindow::Control> MainWindowPlaces[] = {
    {mainwindow::Control::CheckBox1, {24, 14, 153, 25}},
    {mainwindow::Control::GroupBox3, {16, 40, 145, 121}},
    {mainwindow::Control::RadioButton7, {24, 64, 135, 17}},
    {mainwindow::Control::RadioButton8, {24, 88, 113, 17}},
    {mainwindow::Control::RadioButton9, {24, 112, 121, 17}},
    {mainwindow::Control::RadioButton10, {24, 136, 121, 17}},
    {mainwindow::Control::Label1, {176, 20, 65, 37}},
    {mainwindow::Control::Edit1, {336, 16, 41, 21}},
    {mainwindow::Control::Label2, {176, 52, 153, 37}},
    {mainwindow::Control::ComboBox2, {320, 48, 57, 21}},
    {mainwindow::Control::Label3, {176, 84, 121, 37}},
    {mainwindow::Control::Edit3, {296, 80, 49, 21}},
    {mainwindow::Control::Button2, {352, 80, 25, 21}},
    {mainwindow::Control::GroupBox1, {176, 112, 201, 81}},
    {mainwindow::Control::Label4, {184, 136, 65, 25}},
    {mainwindow::Control::Label5, {248, 136, 121, 17}},
    {mainwindow::Control::Label6, {184, 160, 65, 25}},
    {mainwindow::Control::Label7, {248, 152, 121, 33}},
    {mainwindow::Control::Button4, {40, 176, 89, 21}},
    {mainwindow::Control::Button3, {40, 208, 89, 21}},
    {mainwindow::Control::ComboBox1, {148, 208, 105, 21}},
    {mainwindow::Control::Button1, {272, 208, 81, 21}},
    {mainwindow::Control::Label9, {16, 232, 361, 25}},
};

inline constexpr WrittenPlace<tuningdialog::Control> TuningDialogPlaces[] = {
    {tuningdialog::Control::Label1, {16, 16, 0, 0}, true},
    {tuningdialog::Control::Label2, {16, 40, 0, 0}, true},
    {tuningdialog::Control::Label3, {16, 64, 0, 0}, true},
    {tuningdialog::Control::Label4, {16, 88, 0, 0}, true},
    {tuningdialog::Control::Edit2, {112, 64, 57, 21}},
    {tuningdialog::Control::Edit1, {48, 112, 121, 21}},
    {tuningdialog::Control::Button1, {16, 140, 73, 21}},
    {tuningdialog::Control::Button2, {96, 140, 73, 21}},
};

constexpr const auto& WrittenPlacesOf(mainwindow::Control) { return MainWindowPlaces; }
constexpr const auto& WrittenPlacesOf(tuningdialog::Control) { return TuningDialogPlaces; }

// Every control of the window at its written-out place, as the front end reports its bounds in
// the window's own pixels; a label that grows with its text by its corner alone.
template <typename Window>
void ExpectWrittenPlaces(const Window& window)
{
    using Id = typename Window::Id;
    for (const WrittenPlace<Id>& place : WrittenPlacesOf(Id{})) {
        SCOPED_TRACE(TableOf(Id{})[place.Control].Name);
        const Rect at = window.Bounds(place.Control);
        EXPECT_EQ(at.Left, place.At.Left);
        EXPECT_EQ(at.Top, place.At.Top);
        if (place.CornerOnly)
            continue;
        EXPECT_EQ(at.Width, place.At.Width);
        EXPECT_EQ(at.Height, place.At.Height);
    }
}

} // namespace lumeto::test
