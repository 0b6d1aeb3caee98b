// SPDX-License-Identifier: MIT
// Memory that stays flat: resident memory before and after 1,000 tuning runs and 1,000
// language switches through the real window. Prints the figures; asserts nothing.
#include "qt/UiStyle.h"
#include "qt/QtForm1.h"
#include "qt/QtForm2.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using M = lumeto::mainwindow::Control;
using D = lumeto::tuningdialog::Control;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

int tuned = 0;

// One tuning run: open, fill in a measured size, Tune, closed.
void TuneOnce(lumeto::QtForm1& form)
{
    // Polls from inside the dialog's own event loop until the dialog is there.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        auto* dialog = qobject_cast<lumeto::QtForm2*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        dialog->Widget<QLineEdit>(D::Edit2)->setText(QStringLiteral("950"));
        dialog->Widget<QLineEdit>(D::Edit1)->setText(QStringLiteral("734003200"));
        dialog->Widget<QPushButton>(D::Button1)->click();
        ++tuned;
    });
    poll.start();
    form.Widget<QPushButton>(M::Button4)->click();
}

void SwitchTwice(lumeto::QtForm1& form)
{
    QTest::keyClick(form.Widget<QComboBox>(M::ComboBox1), Qt::Key_Up);
    QTest::keyClick(form.Widget<QComboBox>(M::ComboBox1), Qt::Key_Down);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumeto::ApplyAppStyle(app);
    lumeto::QtForm1 form;
    form.show();
    // The start-up sequence runs when the window is first exposed.
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.Widget<QLineEdit>(M::Edit1)->setText(QStringLiteral("90"));

    // Warm-up: first uses load fonts, styles and caches that stay for the run.
    for (int i = 0; i < 50; ++i) {
        TuneOnce(form);
        SwitchTwice(form);
    }
    const long before = ResidentKiB();
    for (int i = 0; i < 1000; ++i)
        TuneOnce(form);
    const long afterTuning = ResidentKiB();
    for (int i = 0; i < 500; ++i)
        SwitchTwice(form);
    const long after = ResidentKiB();
    std::printf("tuning runs completed: %d\n", tuned);
    std::printf("resident KiB before: %ld\n", before);
    std::printf("after 1000 tuning runs: %+ld KiB\n", afterTuning - before);
    std::printf("after 1000 language switches as well: %+ld KiB\n", after - before);
    return 0;
}
