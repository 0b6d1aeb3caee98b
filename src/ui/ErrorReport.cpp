#include "ErrorReport.h"

#include "core/ErrorText.h"

#include <QMessageBox>

namespace lumeto {

void ShowErrorReport(QWidget* parent, const QString& message)
{
    const QString text = QString::fromStdString(ErrorReportText(message.toStdString()));
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(AppTitle), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

} // namespace lumeto
