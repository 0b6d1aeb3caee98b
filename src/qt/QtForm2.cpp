// SPDX-License-Identifier: MIT
#include "QtForm2.h"

#include "ErrorReport.h"
#include "Layout.h"
#include "QtForm1.h"
#include "UiStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <vector>

namespace lumeto {
namespace {

using namespace tuningdialog;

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
      QtControls<TuningDialogView>(static_cast<QWidget&>(*this)), main_(main), handlers_(handlers)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setFont(UiFont());
    setFixedSize(tuningdialog::ClientWidth, tuningdialog::ClientHeight);
    setModal(true);
    move(DesignLeft, DesignTop);

    Label1 = MakeLabel(this, "Label1");
    Label2 = MakeLabel(this, "Label2");
    Label3 = MakeLabel(this, "Label3");
    Label4 = MakeLabel(this, "Label4");
    Edit2 = Make<QLineEdit>(this, "Edit2");
    Edit1 = Make<QLineEdit>(this, "Edit1");
    Button1 = Make<QPushButton>(this, "Button1");
    Button2 = Make<QPushButton>(this, "Button2");
    for (const ControlGeometry& g : Layout) {
        QWidget* w = Find(g.Name);
        if (g.Width == 0) {
            w->move(g.Left, g.Top);
            GrowWithText(g.Name);
        } else {
            w->setGeometry(g.Left, g.Top, g.Width, g.Height);
        }
    }
    Edit1->setText(QStringLiteral("0"));
    // Neither button answers Enter: the user's ways out are the two buttons themselves.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (std::size_t i = 1; i < std::size(TabOrder); ++i)
        setTabOrder(Find(TabOrder[i - 1]), Find(TabOrder[i]));
    for (const auto& [input, label] : Captions)
        qobject_cast<QLabel*>(Find(label))->setBuddy(Find(input));

    // The encoded file dropped anywhere on the dialog gives its size; the fields take no drops of
    // their own, so a dropped file's name never lands in them as text.
    setAcceptDrops(true);
    Edit2->setAcceptDrops(false);
    Edit1->setAcceptDrops(false);

    for (const DialogBinding& b : DialogClickHandlers)
        connect(qobject_cast<QPushButton*>(Find(b.Control)), &QPushButton::clicked, this,
                [this, run = b.Run] { Run(run); });
    for (const DialogBinding& b : DialogExitHandlers)
        Find(b.Control)->installEventFilter(this);
}

void QtForm2::Run(DialogHandler handler)
{
    Guarded(this, [&] { (handlers_.*handler)(); });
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

bool QtForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (IsLeavingField(*event))
        for (const DialogBinding& b : DialogExitHandlers)
            if (watched == Find(b.Control))
                Run(b.Run);
    return QDialog::eventFilter(watched, event);
}

void QtForm2::keyPressEvent(QKeyEvent* event)
{
    // Esc is not a way out of this dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
    Guarded(this, [&] { taken = handlers_.FilesDropped(paths); });
    if (taken)
        event->acceptProposedAction();
}

} // namespace lumeto
