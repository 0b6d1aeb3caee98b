// SPDX-License-Identifier: MIT
#include "qt/Program.h"

#include "ui/Application.h"
#include "qt/ErrorReport.h"
#include "qt/QtForm1.h"
#include "qt/UiStyle.h"

#include <QApplication>

namespace lumeto {

// Creates, shows and runs the main window inside Guarded, so an error that stops this sequence
// leaves the result at 0.
int RunProgram(QApplication& app, const std::function<std::unique_ptr<QtForm1>()>& createMainWindow)
{
    int result = 0;
    Guarded([](std::string_view text) { ShowErrorReport(nullptr, text); },
            [&] {
                ApplyAppStyle(app);
                const std::unique_ptr<QtForm1> form = createMainWindow();
                // Queued, so the quit waits for the event loop and the handler that asked for it
                // can return first.
                QObject::connect(form.get(), &QtForm1::quitRequested, &app, &QApplication::quit,
                                 Qt::QueuedConnection);
                form->show();
                result = app.exec();
            });
    return result;
}

} // namespace lumeto
