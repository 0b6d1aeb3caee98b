#pragma once
// No exception may cross the event loop: every handler entry point runs through Guarded.

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace lumeto {

inline constexpr const char* AppTitle = "Lumeto";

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
