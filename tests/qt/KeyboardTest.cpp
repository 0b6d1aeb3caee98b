// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include "qt/QtForm2.h"

#include <QStringList>

using namespace lumeto;
using namespace lumeto::test;

namespace {

// A key as the platform delivers it: to the open pop-up, else to the focused widget.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the keyboard";
    QTest::keyClick(target, key, modifiers);
}

void Type(const QString& text)
{
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Moves on with Tab until `name` has the focus, as a user looking for a control does.
void TabTo(const QString& name)
{
    for (int i = 0; i < 20 && FocusName() != name; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), name);
}

// Records where the focus goes over one full round of Tab (or Shift+Tab) from `first`.
QStringList TabRound(QWidget* first, int stops, bool backwards)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList seen{FocusName()};
    for (int i = 0; i < stops; ++i) {
        Press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        seen << FocusName();
    }
    return seen;
}

QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

const QStringList MainWindowOrder{"CheckBox1", "RadioButton7", "RadioButton8", "RadioButton9",
                                  "RadioButton10", "Edit1",    "ComboBox2",    "Edit3",
                                  "Button2",       "Button3",  "ComboBox1",    "Button1",
                                  "Button4",       "Button5"};
const QStringList DialogOrder{"Edit2", "Edit1", "Button1", "Button2"};

} // namespace

TEST(Keyboard, TabWalksTheMainWindowInTheLayoutsOrder)
{
    auto form = ShowForm();
    // The profiles switch the older modes off; without them all four modes are offered.
    form->Widget<QCheckBox>(M::CheckBox1)->setChecked(false);
    // With a mode checked, as after every start-up, each mode button is still its own stop.
    ASSERT_TRUE(form->Widget<QRadioButton>(M::RadioButton8)->isChecked());
    EXPECT_EQ(TabRound(form->Widget<QCheckBox>(M::CheckBox1), MainWindowOrder.size(), false), MainWindowOrder + QStringList{"CheckBox1"});
    EXPECT_EQ(TabRound(form->Widget<QPushButton>(M::Button5), MainWindowOrder.size(), true),
              Reversed(MainWindowOrder) + QStringList{"Button5"});
    // Checking another mode, by key, keeps them all in the chain.
    form->Widget<QRadioButton>(M::RadioButton10)->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    ASSERT_TRUE(form->Widget<QRadioButton>(M::RadioButton10)->isChecked());
    EXPECT_EQ(TabRound(form->Widget<QCheckBox>(M::CheckBox1), MainWindowOrder.size(), false), MainWindowOrder + QStringList{"CheckBox1"});

    // With the profiles on, the switched-off modes are skipped.
    form->Widget<QCheckBox>(M::CheckBox1)->setChecked(true);
    QStringList withProfiles = MainWindowOrder;
    withProfiles.removeAll("RadioButton9");
    withProfiles.removeAll("RadioButton10");
    EXPECT_EQ(TabRound(form->Widget<QCheckBox>(M::CheckBox1), withProfiles.size(), false), withProfiles + QStringList{"CheckBox1"});
}

TEST(Keyboard, TabWalksTheTuningDialogInItsOrder)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    QStringList forward, backward;
    QString first;
    WhenModal<QtForm2>([&](QtForm2* d) {
        first = FocusName();
        forward = TabRound(d->Widget<QLineEdit>(D::Edit2), DialogOrder.size(), false);
        backward = TabRound(d->Widget<QPushButton>(D::Button2), DialogOrder.size(), true);
        // Abort, by key.
        Press(Qt::Key_Space);
    });
    form->Widget<QPushButton>(M::Button4)->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Space on Abort left the dialog open";
    EXPECT_EQ(first, "Edit2");
    EXPECT_EQ(forward, DialogOrder + QStringList{"Edit2"});
    EXPECT_EQ(backward, Reversed(DialogOrder) + QStringList{"Button2"});
}

// One whole session of use with nothing but keys: every control a user needs, reached with Tab.
TEST(Keyboard, AFullUseNeedsNoMouse)
{
    auto form = ShowForm();
    QSignalSpy quit(form.get(), &QtForm1::quitRequested);

    // The language list: Italiano is below English.
    TabTo("ComboBox1");
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    EXPECT_EQ(form->Widget<QPushButton>(M::Button1)->text(), "Exit");
    Press(Qt::Key_Down);
    EXPECT_EQ(form->Widget<QPushButton>(M::Button1)->text(), "Chiudi");
    Press(Qt::Key_Up);
    EXPECT_EQ(form->Widget<QPushButton>(M::Button1)->text(), "Exit");

    // Typing a length, then leaving the field, rewrites it as a number.
    TabTo("Edit1");
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("0090");
    EXPECT_EQ(form->State().LengthMin, 90);
    Press(Qt::Key_Tab);
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), "90");
    EXPECT_EQ(FocusName(), "ComboBox2");

    // The audio list.
    const int audio = form->State().AudioKbps;
    Press(Qt::Key_Down);
    EXPECT_GT(form->State().AudioKbps, audio);
    Press(Qt::Key_Up);
    EXPECT_EQ(form->State().AudioKbps, audio);

    // The CD menu opens at the button, and a preset is picked from it.
    TabTo("Button2");
    Press(Qt::Key_Space);
    ASSERT_TRUE(form->Widget<QMenu>(M::PopupMenu1)->isVisible());
    EXPECT_EQ(form->Widget<QMenu>(M::PopupMenu1)->pos(), form->Widget<QPushButton>(M::Button2)->mapToGlobal(QPoint(0, form->Widget<QPushButton>(M::Button2)->height())));
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_FALSE(form->Widget<QMenu>(M::PopupMenu1)->isVisible());
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit3)->text(), "700");
    const QString onOneCd = form->Widget<QLabel>(M::Label5)->text();

    // The profile check box, then a mode button chosen with Space.
    TabTo("CheckBox1");
    ASSERT_TRUE(form->Widget<QCheckBox>(M::CheckBox1)->isChecked());
    Press(Qt::Key_Space);
    EXPECT_FALSE(form->Widget<QCheckBox>(M::CheckBox1)->isChecked());
    EXPECT_TRUE(form->Widget<QRadioButton>(M::RadioButton10)->isEnabled());
    TabTo("RadioButton10");
    Press(Qt::Key_Space);
    EXPECT_TRUE(form->Widget<QRadioButton>(M::RadioButton10)->isChecked());
    const QString twoPass = form->Widget<QLabel>(M::Label5)->text();
    TabTo("RadioButton8");
    Press(Qt::Key_Space);
    EXPECT_TRUE(form->Widget<QRadioButton>(M::RadioButton8)->isChecked());
    EXPECT_NE(form->Widget<QLabel>(M::Label5)->text(), twoPass);
    EXPECT_NE(onOneCd, "-");

    // Tuning: the dialog's fields and its Tune button, by keys alone.
    bool tuned = false;
    WhenModal<QtForm2>([&](QtForm2*) {
        EXPECT_EQ(FocusName(), "Edit2");
        Press(Qt::Key_Tab);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("734003200");
        Press(Qt::Key_Tab);
        EXPECT_EQ(FocusName(), "Button1");
        Press(Qt::Key_Space);
        tuned = true;
    });
    TabTo("Button4");
    Press(Qt::Key_Space);
    EXPECT_TRUE(tuned);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(form->State().Overhead, 0.0);
    // Offscreen, no window manager hands the activation back when the dialog closes.
    MakeActive(form.get());
    EXPECT_EQ(FocusName(), "Button4");

    // Uninstall: Esc is no answer to its question, as in Windows' Yes/No box; No is.
    auto seen = std::make_shared<bool>(false);
    WhenModal<QMessageBox>([seen](QMessageBox* box) {
        Press(Qt::Key_Escape);
        *seen = box->isVisible();
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
    });
    TabTo("Button3");
    Press(Qt::Key_Space);
    EXPECT_TRUE(*seen);
    EXPECT_EQ(quit.count(), 0);
    MakeActive(form.get());

    // Exit saves and ends.
    TabTo("Button1");
    Press(Qt::Key_Space);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_NE(StoredSettingsFile().find("\"Durata\"=dword:0000005a"), std::string::npos);
}
