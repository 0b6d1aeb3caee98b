// SPDX-License-Identifier: MIT
#include "qt/QtFitWindow.h"

#include "qt/ErrorReport.h"
#include "qt/QtText.h"
#include "qt/QtWidgets.h"
#include "ui/Application.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

namespace lumeto {

using fitwindow::Control;

namespace {

std::optional<std::string> Chosen(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(name).toStdString();
}

const QString Films = QStringLiteral("*.mkv *.mp4 *.m4v *.mov *.webm *.avi *.ts *.m2ts *.mts *.mpg *.mpeg *.vob *.wmv *.flv *.3gp");

} // namespace

QtFitWindow::QtFitWindow(QWidget* main, fit::Services services, RegistryFactory registry)
    : QDialog(main, Qt::Window), QtControls(static_cast<QWidget&>(*this), fitwindow::Controls),
      logic_(*this, std::move(services), std::move(registry))
{
    setModal(false);
    Build(logic_);
}

// The fit is stopped, and waited for, while the window's controls are all still there.
QtFitWindow::~QtFitWindow() = default;

void QtFitWindow::ShowWindow()
{
    show();
    raise();
    activateWindow();
}

void QtFitWindow::HideWindow() { hide(); }

std::optional<std::vector<std::string>> QtFitWindow::ChooseFilms(const std::string& current)
{
    const QStringList names = QFileDialog::getOpenFileNames(this, ToQString(Text(Control::FilmLabel)), ToQString(current),
                                                            QStringLiteral("Films (%1);;* (*)").arg(Films));
    if (names.isEmpty())
        return std::nullopt;
    std::vector<std::string> films;
    for (const QString& name : names)
        films.push_back(QDir::toNativeSeparators(name).toStdString());
    return films;
}

std::optional<std::string> QtFitWindow::ChooseFolder(const std::string& current)
{
    return Chosen(QFileDialog::getExistingDirectory(this, ToQString(Text(Control::OutputLabel)), ToQString(current)));
}

std::optional<std::string> QtFitWindow::ChooseOutput(const std::string& suggested)
{
    return Chosen(QFileDialog::getSaveFileName(this, ToQString(Text(Control::OutputLabel)), ToQString(suggested),
                                               QStringLiteral("MP4 (*.mp4);;MKV (*.mkv);;WebM (*.webm);;AVI (*.avi)")));
}

std::optional<std::string> QtFitWindow::ChooseFfmpeg()
{
    return Chosen(QFileDialog::getOpenFileName(this, QStringLiteral("FFmpeg"), QString(), QStringLiteral("ffmpeg (ffmpeg*);;* (*)")));
}

bool QtFitWindow::Ask(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, ToQString(AppTitle), ToQString(question), QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("FitQuestion"));
    // Alt+Y and Alt+N, as in the system's message boxes; No, what changes nothing, is the default.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtFitWindow::SetItems(Control list, const std::vector<std::string>& items)
{
    auto* box = Widget<QComboBox>(list);
    box->clear();
    for (const std::string& item : items)
        box->addItem(ToQString(item));
    box->setCurrentIndex(-1);
}

void QtFitWindow::SetProgress(int steps) { Widget<QProgressBar>(Control::Bar)->setValue(steps); }

void QtFitWindow::SetRows(Control bars, const std::vector<BarRow>& rows) { SetBarRows(*Widget(bars), rows); }

void QtFitWindow::SetRow(Control bars, std::size_t n, const BarRow& row) { SetBarRow(*Widget(bars), n, row); }

void QtFitWindow::AddLine(const std::string& line)
{
    auto* log = Widget<QPlainTextEdit>(Control::LogBox);
    log->appendPlainText(ToQString(line));
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void QtFitWindow::Post(std::function<void()> task)
{
    // Queued to this window: run by its event loop, one handler at a time, and dropped with it.
    QMetaObject::invokeMethod(this, [this, task = std::move(task)] { Guarded([this](std::string_view text) { ShowErrorReport(this, text); }, task); },
                              Qt::QueuedConnection);
}

void QtFitWindow::ShowInFileManager(const std::string& path)
{
    // The desktop's file manager, on the file's folder: xdg-open names no file to select.
    const QString folder = QFileInfo(ToQString(path)).absolutePath();
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder}))
        logic_.ShowManagerFailed();
}

} // namespace lumeto
