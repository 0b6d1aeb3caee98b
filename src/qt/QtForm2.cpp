// SPDX-License-Identifier: MIT
#include "QtForm2.h"

#include "QtForm1.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <vector>

namespace lumeto {
namespace {

using tuningdialog::Control;

// The dropped files as the system's own paths; anything that is not a local file makes the drop
// unusable.
std::vector<std::string> DroppedPaths(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

} // namespace

QtForm2::QtForm2(QtForm1& main, TForm2& handlers)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      QtControls(static_cast<QWidget&>(*this), tuningdialog::Controls), main_(main), handlers_(handlers)
{
    setModal(true);
    Build(handlers_);
    // The encoded file dropped anywhere on the dialog gives its size; the fields take no drops of
    // their own, so a dropped file's name never lands in them as text.
    setAcceptDrops(true);
    for (Control field : {Control::Edit2, Control::Edit1})
        Widget(field)->setAcceptDrops(false);
}

WindowRect QtForm2::Frame() const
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

void QtForm2::closeEvent(QCloseEvent* event)
{
    // The handler closes the dialog itself when it should.
    event->ignore();
    Run(Control::Form2, Event::Close);
}

void QtForm2::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsDroppableFile(DroppedPaths(event->mimeData())))
        event->acceptProposedAction();
}

void QtForm2::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    bool taken = false;
    Guard([&] { taken = handlers_.FilesDropped(paths); });
    if (taken)
        event->acceptProposedAction();
}

} // namespace lumeto
