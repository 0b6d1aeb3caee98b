// SPDX-License-Identifier: MIT
#include "qt/ErrorReport.h"

#include "ui/Application.h"
#include "qt/QtText.h"

#include <QMessageBox>

namespace lumeto {

// Builds the box on the stack and runs it modally, so the call returns only after the user has
// dismissed it.
void ShowErrorReport(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::Critical, ToQString(AppTitle), ToQString(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

} // namespace lumeto
