// SPDX-License-Identifier: MIT
#pragma once

#include "settings/FileRegistry.h"
#include "qt/QtForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <type_traits>

#include <ostream>

// Readable failure messages for QString comparisons.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumeto::test {

using M = mainwindow::Control;
using D = tuningdialog::Control;

// Focus moves, and so fields are left, only in the active window; under load the platform can
// be slow to make a new window active, so wait for it.
inline void MakeActive(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
}

// A settings file holding the key with these value lines.
inline std::string SettingsText(const std::string& values)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n" + values;
}

// Puts a settings file in place for the next start, or removes it.
inline void StoreSettingsFile(const std::string& text)
{
    const std::string file = DefaultSettingsFile();
    std::filesystem::remove(file);
    if (text.empty())
        return;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string StoredSettingsFile()
{
    std::ifstream in(DefaultSettingsFile(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The main window as a user gets it: shown, start-up sequence run, active. Unless told to keep
// them, each test starts without stored settings.
inline std::unique_ptr<QtForm1> ShowForm(bool keepSettings = false)
{
    if (!keepSettings)
        StoreSettingsFile({});
    auto form = std::make_unique<QtForm1>();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    MakeActive(form.get());
    return form;
}

// Replaces a field's text the way a user does: select all, then type (or erase).
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Leaves the field with Tab, as a user moving on.
inline void Leave(QLineEdit* edit)
{
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// How many message boxes the running test is waiting for; any other box fails it at once
// (FailOnUnexpectedBoxes) rather than leaving it stuck in the box's loop.
inline int& AwaitedBoxes()
{
    static int count = 0;
    return count;
}

// Runs `act` on the next modal widget of type W to appear, from inside its own event loop.
template <typename W>
void WhenModal(std::function<void(W*)> act)
{
    constexpr bool box = std::is_same_v<W, QMessageBox>;
    if (box)
        ++AwaitedBoxes();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w && ++*tries <= 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (w) {
            MakeActive(w);
            act(w);
        } else {
            ADD_FAILURE() << "no modal window appeared";
        }
        // Only now: waiting for the box to become active runs the event loop, guard and all.
        if (box)
            --AwaitedBoxes();
    });
    timer->start(10);
}

// Watches, for the whole run, for a message box no test asked for: the test fails, saying what
// the box said, and the box is closed so the run goes on.
inline void FailOnUnexpectedBoxes()
{
    auto* guard = new QTimer(qApp);
    QObject::connect(guard, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || AwaitedBoxes() > 0)
            return;
        ADD_FAILURE() << "an unexpected message box: \"" << box->windowTitle().toStdString() << "\": \""
                      << box->text().toStdString() << '"';
        box->reject();
    });
    guard->start(50);
}

struct SeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool Seen = false;
};

// Records the next message box and closes it with `button`.
inline std::shared_ptr<SeenBox> CatchNextBox(QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto seen = std::make_shared<SeenBox>();
    WhenModal<QMessageBox>([seen, button](QMessageBox* box) {
        seen->Title = box->windowTitle();
        seen->Text = box->text();
        seen->Icon = box->icon();
        seen->Seen = true;
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    return seen;
}

// Picks a list entry with the keyboard, which is how a user's choice reaches the handler.
inline void PickWithKeyboard(QComboBox* list, const QString& entry)
{
    const int target = list->findText(entry);
    ASSERT_GE(target, 0) << entry.toStdString();
    list->setFocus(Qt::MouseFocusReason);
    while (list->currentIndex() != target)
        QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace lumeto::test
