// SPDX-License-Identifier: MIT
#pragma once
// How Qt makes a control of each kind of the control tables, and how it tells apart the events
// the handlers distinguish.

#include "ui/ControlTable.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QMimeData;
class QWidget;

namespace lumeto {

// What of a control's row decides how its widget is made.
struct WidgetLook {
    ControlKind Kind;
    std::string_view Text;
    std::span<const char* const> Items;
    bool Centred = false;
    bool WordWrap = false;
};

// A new widget of the kind, with what Qt needs for it to behave as the handlers expect; nullptr
// for the kinds that are no widget (the window, a menu item).
QWidget* NewWidget(const WidgetLook& look, QWidget* parent);

// A Bars control: a row for each part of a task, its name, a bar and how it stands; read by a
// screen reader as a table of three columns, the bar's cell "40 %".
void SetBarRows(QWidget& bars, const std::vector<BarRow>& rows);
void SetBarRow(QWidget& bars, std::size_t n, const BarRow& row);
// Its rows, one a line: the name, the bar's steps and the state, between tabs.
std::string BarRowsText(const QWidget& bars);

// Leaving a field means focus moving elsewhere in the program, not a pop-up opening or a
// switch to another window.
bool IsLeavingField(const QEvent& event);

// The dragged or dropped files as the system's own paths; anything that is not a local file
// makes the drop unusable, and gives none.
std::vector<std::string> DroppedPaths(const QMimeData* mime);

} // namespace lumeto
