// SPDX-License-Identifier: MIT
#include "Program.h"

#include "ErrorReport.h"
#include "QtForm1.h"
#include "UiStyle.h"

#include <QApplication>

namespace lumeto {

int RunProgram(QApplication& app, const std::function<std::unique_ptr<QtForm1>()>& createMainWindow)
{
    try {
        ApplyAppStyle(app);
        const std::unique_ptr<QtForm1> form = createMainWindow();
        QObject::connect(form.get(), &QtForm1::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
        form->show();
        return app.exec();
    } catch (const std::exception& e) {
        ShowErrorReport(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorReport(nullptr, QStringLiteral("Unknown error"));
    }
    return 0;
}

} // namespace lumeto
