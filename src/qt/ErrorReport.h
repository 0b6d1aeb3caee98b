// SPDX-License-Identifier: MIT
#pragma once
// No exception may cross the event loop: every handler entry point runs through Guarded.

#include <QString>

#include <exception>
#include <utility>

class QEvent;
class QWidget;

namespace lumeto {

inline constexpr const char* AppTitle = "Lumeto";

// Leaving a field means focus moving elsewhere in the program, not a pop-up opening or a
// switch to another window.
bool IsLeavingField(const QEvent& event);

// The general error report: a stop box titled with the application title.
void ShowErrorReport(QWidget* parent, const QString& message);

template <typename F>
void Guarded(QWidget* parent, F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        ShowErrorReport(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorReport(parent, QStringLiteral("Unknown error"));
    }
}

} // namespace lumeto
