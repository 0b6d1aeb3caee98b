// SPDX-License-Identifier: MIT
#include "ErrorReport.h"

#include "core/ErrorText.h"

#include <QFocusEvent>
#include <QMessageBox>

namespace lumeto {

bool IsLeavingField(const QEvent& event)
{
    if (event.type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void ShowErrorReport(QWidget* parent, const QString& message)
{
    const QString text = QString::fromStdString(ErrorReportText(message.toStdString()));
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(AppTitle), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

} // namespace lumeto
