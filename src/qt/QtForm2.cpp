// SPDX-License-Identifier: MIT
#include "qt/QtForm2.h"

#include "qt/QtForm1.h"

#include <QKeyEvent>

namespace lumeto {

QtForm2::QtForm2(QtForm1& main, TForm2& handlers)
    : QDialog(&main, Qt::Dialog), QtControls(static_cast<QWidget&>(*this), tuningdialog::Controls), main_(main)
{
    setModal(true);
    Build(handlers);
}

Rect QtForm2::Frame() const
{
    if (isVisible())
        return QtControls::Frame();
    // The frame is unknown until the dialog is shown; it gets the same decorations as the main
    // window, so its outer size is its own plus the main window's frame.
    const QRect mainFrame = main_.frameGeometry();
    const QSize outer = size() + (mainFrame.size() - main_.size());
    return {pos().x(), pos().y(), outer.width(), outer.height()};
}

void QtForm2::ShowModal() { exec(); }

void QtForm2::Close() { accept(); }

void QtForm2::keyPressEvent(QKeyEvent* event)
{
    // Esc is not a way out of this dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lumeto
