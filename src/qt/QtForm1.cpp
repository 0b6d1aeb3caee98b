// SPDX-License-Identifier: MIT
#include "QtForm1.h"

#include "Application.h"
#include "QtForm2.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace lumeto {

using mainwindow::Control;

QtForm1::QtForm1(RegistryFactory registry, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      QtControls(static_cast<QWidget&>(*this), mainwindow::Controls), logic_(*this, *this, std::move(registry))
{
    Build(logic_);
}

QtForm1::~QtForm1() = default;

void QtForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Under a window manager the frame is added only once the window is mapped, and the
    // window's place is the frame's: the start-up sequence waits for the first exposure, when
    // the frame is known, and runs once whatever the window manager does with the focus.
    if (!activated_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool QtForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!activated_ && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        activated_ = true;
        windowHandle()->removeEventFilter(this);
        Run(Control::Form1, Event::Activate);
    }
    return QWidget::eventFilter(watched, event);
}

int QtForm1::ScreenWidth() const { return QGuiApplication::primaryScreen()->geometry().width(); }
int QtForm1::ScreenHeight() const { return QGuiApplication::primaryScreen()->geometry().height(); }

bool QtForm1::CanPlaceWindows() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtForm1::PopupCdMenu(int screenX, int screenY) { Widget<QMenu>(Control::PopupMenu1)->popup(QPoint(screenX, screenY)); }

std::unique_ptr<TuningDialogView> QtForm1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<QtForm2>(*this, handlers);
}

void QtForm1::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, ::lumeto::Text(AppTitle), ::lumeto::Text(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SettingsMessage"));
    box.exec();
}

bool QtForm1::Confirm(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, ::lumeto::Text(ConfirmTitle), ::lumeto::Text(question),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtForm1::EndProgram() { emit quitRequested(); }

} // namespace lumeto
