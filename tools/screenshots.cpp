// SPDX-License-Identifier: MIT
// Renders the README's pictures from the real windows: the main window in Italian and in
// English, and the tuning dialog, each for a 90-minute film on one 700 MB CD; and, where a film
// is given, the fit window once it has made that film fit 1 MB with the system's FFmpeg.
// usage: lumeto_screenshots output-folder [film]
#include "qt/UiStyle.h"
#include "qt/QtForm1.h"
#include "qt/QtForm2.h"
#include "qt/QtFitWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using M = lumeto::mainwindow::Control;
using D = lumeto::tuningdialog::Control;

bool Save(QWidget& window, const QString& path)
{
    // No text cursor or focus frame in a picture: nothing has the focus.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Type(QLineEdit* edit, const char* text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

void PickLanguage(lumeto::QtForm1& form, const char* language)
{
    QComboBox* list = form.Widget<QComboBox>(M::ComboBox1);
    const int target = list->findText(QString::fromLatin1(language));
    list->setFocus(Qt::OtherFocusReason);
    while (list->currentIndex() != target)
        QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// The fit window as a user leaves it: the film made to fit 1 MB (several films 2 MB, into a
// folder of their own), the bars at their end, the result and the lines of the fit; what it
// wrote removed again.
bool SaveFitWindow(lumeto::QtForm1& form, const std::vector<std::string>& films, const QString& path)
{
    using F = lumeto::fitwindow::Control;
    form.Widget<QPushButton>(M::Button5)->click();
    lumeto::QtFitWindow* w = form.FitWindow();
    if (!w || !QTest::qWaitForWindowExposed(w)) {
        std::fputs("the fit window did not open\n", stderr);
        return false;
    }
    w->move(form.frameGeometry().right() + 8, form.y());
    w->Widget<QLineEdit>(F::FilmEdit)->setText(QString::fromStdString(lumeto::TFitWindow::FilmsText(films)));
    const QString folder = QFileInfo(QString::fromStdString(films.front())).absolutePath() + QStringLiteral("/fitted");
    if (films.size() > 1)
        w->Widget<QLineEdit>(F::OutputEdit)->setText(folder);
    Type(w->Widget<QLineEdit>(F::TargetEdit), films.size() > 1 ? "2MB" : "1MB");
    w->Widget<QPushButton>(F::StartButton)->click();
    if (!QTest::qWaitFor([&] { return w->Widget(F::StartButton)->isEnabled(); }, 300000)) {
        std::fputs("the fit did not end\n", stderr);
        return false;
    }
    const bool saved = Save(*w, path);
    if (films.size() > 1)
        QDir(folder).removeRecursively();
    else
        QFile::remove(w->Widget<QLineEdit>(F::OutputEdit)->text());
    return saved;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: lumeto_screenshots output-folder [film [another film...]]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A first run's window: no stored settings are read, none are left behind.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    lumeto::ApplyAppStyle(app);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    lumeto::QtForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QApplication::setActiveWindow(&form);
    Type(form.Widget<QLineEdit>(M::Edit1), "90");
    Type(form.Widget<QLineEdit>(M::Edit3), "700");

    bool ok = true;
    PickLanguage(form, "Italiano");
    ok = Save(form, out.filePath(QStringLiteral("lumeto-it.png"))) && ok;
    PickLanguage(form, "English");
    ok = Save(form, out.filePath(QStringLiteral("lumeto-en.png"))) && ok;

    bool dialogSeen = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<lumeto::QtForm2*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = QTest::qWaitForWindowExposed(dialog);
        dialog->Widget<QLineEdit>(D::Edit1)->setText(QStringLiteral("734003200"));
        ok = Save(*dialog, out.filePath(QStringLiteral("lumeto-tuning.png"))) && ok;
        dialog->Widget<QPushButton>(D::Button2)->click();
    });
    form.Widget<QPushButton>(M::Button4)->click();
    if (!dialogSeen) {
        std::fputs("the tuning dialog did not open\n", stderr);
        ok = false;
    }
    const std::vector<std::string> films(argv + 2, argv + argc);
    if (!films.empty())
        ok = SaveFitWindow(form, {films.front()}, out.filePath(QStringLiteral("lumeto-fit.png"))) && ok;
    if (films.size() > 1)
        ok = SaveFitWindow(form, films, out.filePath(QStringLiteral("lumeto-fit-many.png"))) && ok;
    return ok ? 0 : 1;
}
