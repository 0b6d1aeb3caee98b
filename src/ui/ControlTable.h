// SPDX-License-Identifier: MIT
#pragma once
// How a window is described once for every toolkit: one row per control, addressed by a typed
// id. Each front end walks the rows to make its window; what it adds is only how its toolkit
// makes a control of a kind. Also what every window shares: its face and the open list's height.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lumeto {

// Progress is a bar of how far a long task has come; Log, lines of text the program adds to, read
// only, scrolled; Bars, a row for each part of a long task (its name, a bar, how it stands),
// scrolled.
enum class ControlKind { Window, Check, Radio, Group, Label, Edit, List, Button, Menu, MenuItem, Progress, Log, Bars };

// The narrow face the layouts were drawn for, from Debian's fonts-liberation: every caption fits
// its control in it, in both languages. The Windows program asks for the system's own face first.
inline constexpr std::string_view NarrowFace = "Liberation Sans Narrow";

// The windows' face is 8 point: 11 pixels at 96 dpi. Pixels at a density round as Windows rounds.
inline constexpr int WindowFontPoints = 8;
constexpr int PointsToPixels(int points, int dpi) { return (points * dpi + 36) / 72; }
inline constexpr int WindowFontPixels = PointsToPixels(WindowFontPoints, 96);
static_assert(WindowFontPixels == 11);

// A drop-down list opens below its field, 26 entries of 13 pixels high, so that every audio rate
// is in view at once.
inline constexpr int OpenListHeight = 26 * 13;

// A Progress bar's value runs from 0 to this, whatever its width.
inline constexpr int ProgressSteps = 1000;

// One row of a Bars control; its bar runs from 0 to ProgressSteps.
struct BarRow {
    std::string Name;
    int Steps = 0;
    std::string State;
    bool operator==(const BarRow&) const = default;
};

// The text over a row's bar ("40 %"), and the row as one line of its control's text: its name,
// its bar's steps and how it stands, between tabs.
inline std::string BarText(int steps) { return std::to_string(steps * 100 / ProgressSteps) + " %"; }
inline std::string BarLine(const BarRow& row) { return row.Name + '\t' + std::to_string(row.Steps) + '\t' + row.State + '\n'; }

// A place and size: a control's within its parent, a window's frame on the screen.
struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// `Id` is the window's enum of controls; its first value is the window itself.
template <typename Id>
struct ControlRow {
    Id Control;
    std::string_view Name; // the Qt objectName, and what tests call it
    ControlKind Kind;
    // Within the parent. The window's row holds its design place and its client size; a label
    // sized to its text has only its corner.
    Rect At = {};
    Id Parent = Id{}; // the window, unless a group box or the menu holds it
    bool SizedToText = false;
    bool WordWrap = false;
    bool Centred = false;
    int FontPixels = 0;         // a font of its own at 96 dpi; 0: the window's
    std::string_view Text = {}; // at creation; a menu item's caption
    std::span<const char* const> Items = {}; // a list's entries
    Id Caption = Id{};          // the label that names this field (for screen readers)
    int Tab = -1;               // place in the window's Tab order; -1: not a stop
    Id Opens = Id{};            // the menu a button pops up, for screen readers
    bool Announced = false;     // a line whose changes a screen reader reads out
    bool Default = false;       // the button Enter presses wherever the focus is in the window
};

template <typename Id>
constexpr std::size_t IndexOf(Id id)
{
    return static_cast<std::size_t>(id);
}

// Every table lists each control once, in the order of its enum; checked where each table stands.
template <typename Id, std::size_t N>
constexpr bool RowsFollowTheirIds(const ControlRow<Id> (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (IndexOf(rows[i].Control) != i)
            return false;
    return N == IndexOf(Id::Count);
}

// A window's tab stops have the places 0, 1, ... each once.
template <typename Id, std::size_t N>
constexpr bool TabOrderIsComplete(const ControlRow<Id> (&rows)[N])
{
    int stops = 0;
    for (const ControlRow<Id>& r : rows)
        stops += r.Tab >= 0;
    for (int place = 0; place < stops; ++place) {
        int found = 0;
        for (const ControlRow<Id>& r : rows)
            found += r.Tab == place;
        if (found != 1)
            return false;
    }
    return true;
}

// The window's controls and rules, for code written once for both windows.
template <typename Id>
struct WindowTable {
    std::span<const ControlRow<Id>> Rows;

    constexpr const ControlRow<Id>& operator[](Id id) const { return Rows[IndexOf(id)]; }
    constexpr const ControlRow<Id>& Window() const { return Rows[0]; }

    // The place within the window's client area, through the group boxes that hold it.
    constexpr Rect ClientPlace(Id id) const
    {
        Rect p = (*this)[id].At;
        for (Id parent = (*this)[id].Parent; parent != Id{}; parent = (*this)[parent].Parent) {
            p.Left += (*this)[parent].At.Left;
            p.Top += (*this)[parent].At.Top;
        }
        return p;
    }

    // The control at `place` in the Tab order, and how many stops there are.
    constexpr Id TabStop(int place) const
    {
        for (const ControlRow<Id>& r : Rows)
            if (r.Tab == place)
                return r.Control;
        return Id{};
    }
    constexpr int TabStops() const
    {
        int n = 0;
        for (const ControlRow<Id>& r : Rows)
            n += r.Tab >= 0;
        return n;
    }
};

} // namespace lumeto
