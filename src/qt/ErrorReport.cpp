// SPDX-License-Identifier: MIT
#include "ErrorReport.h"

#include "Application.h"
#include "QtText.h"

#include <QMessageBox>

namespace lumeto {

void ShowErrorReport(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::Critical, ToQString(AppTitle), ToQString(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

} // namespace lumeto
