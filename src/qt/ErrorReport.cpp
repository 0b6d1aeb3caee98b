// SPDX-License-Identifier: MIT
#include "ErrorReport.h"

#include "Application.h"
#include "Controls.h"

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

void ShowErrorReport(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::Critical, Text(AppTitle), Text(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

} // namespace lumeto
