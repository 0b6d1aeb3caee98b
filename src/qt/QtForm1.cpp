// SPDX-License-Identifier: MIT
#include "qt/QtForm1.h"

#include "qt/QtForm2.h"
#include "qt/QtText.h"
#include "ui/Application.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace lumeto {

using mainwindow::Control;

QtForm1::QtForm1(RegistryFactory registry, QWidget* parent)
    : QWidget(parent, Qt::Window),
      QtControls(static_cast<QWidget&>(*this), mainwindow::Controls), logic_(*this, *this, std::move(registry)),
      fitServices_(fit::SystemServices())
{
    Build(logic_);
}

QtForm1::~QtForm1() = default;

void QtForm1::OpenFit(const FitStart& start)
{
    if (!fit_) {
        fit_ = std::make_unique<QtFitWindow>(this, fitServices_, logic_.Registry());
        // Beside the main window, its top at the main window's.
        const QRect main = frameGeometry();
        fit_->move(main.right() + 8, main.top());
    }
    fit_->Logic().Open(start);
}

void QtForm1::FitLanguage(int language)
{
    if (fit_)
        fit_->Logic().ApplyLanguage(language);
}

bool QtForm1::MayEnd() { return !fit_ || fit_->Logic().StopForEnd(); }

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
    QMessageBox box(QMessageBox::NoIcon, ToQString(AppTitle), ToQString(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SettingsMessage"));
    box.exec();
}

namespace {

// Esc is no answer to the question, as in Windows' own Yes/No box, which has no Cancel: only Yes
// or No is.
class EscapeIgnored : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
};

} // namespace

bool QtForm1::Confirm(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, ToQString(ConfirmTitle), ToQString(question),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box from its frame answers No.
    box.setEscapeButton(QMessageBox::No);
    EscapeIgnored escape;
    box.installEventFilter(&escape);
    return box.exec() == QMessageBox::Yes;
}

void QtForm1::EndProgram() { emit quitRequested(); }

} // namespace lumeto
