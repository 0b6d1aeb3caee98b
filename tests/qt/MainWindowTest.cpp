// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include "rules/PlatformRules.h"
#include "rules/Scenarios.h"

#include "qt/ErrorReport.h"
#include "qt/Program.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace lumeto;
using namespace lumeto::test;

namespace {

QString Bps(const QtForm1& f) { return f.Widget<QLabel>(M::Label5)->text(); }
QString Kbps(const QtForm1& f) { return f.Widget<QLabel>(M::Label7)->text(); }

} // namespace

// The Qt window's user, for the scenarios every front end runs: real keys and clicks.
class QtUser : public UserDriver {
public:
    void Start(const std::vector<StoredSetting>& stored) override
    {
        std::string values;
        for (const StoredSetting& v : stored) {
            char line[128];
            if (const auto* n = std::get_if<std::int32_t>(&v.Value))
                std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", v.Name.c_str(), static_cast<unsigned>(*n));
            else
                std::snprintf(line, sizeof line, "\"%s\"=\"%s\"\n", v.Name.c_str(), std::get<std::string>(v.Value).c_str());
            values += line;
        }
        form_.reset();
        StoreSettingsFile(stored.empty() ? std::string() : SettingsText(values));
        form_ = ShowForm(true);
    }
    void Type(C edit, const std::string& text) override
    {
        TypeInto(form_->Widget<QLineEdit>(edit), QString::fromStdString(text));
    }
    void Leave(C edit) override { lumeto::test::Leave(form_->Widget<QLineEdit>(edit)); }
    void Click(C control) override
    {
        QWidget* w = form_->Widget(control);
        // On the box or circle of a check box or radio button, where a click always lands.
        const bool indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, indicator ? QPoint(6, w->height() / 2) : w->rect().center());
    }
    void Pick(C list, const std::string& entry) override
    {
        PickWithKeyboard(form_->Widget<QComboBox>(list), QString::fromStdString(entry));
    }
    std::string Text(C control) override { return form_->Text(control); }
    bool Checked(C control) override { return form_->Checked(control); }
    bool Enabled(C control) override { return form_->Enabled(control); }
    CalculatorState& State() override { return form_->State(); }

private:
    std::unique_ptr<QtForm1> form_;
};

TEST(Scenarios, QtWidgets)
{
    QtUser user;
    RunScenarios(user);
}

TEST(MainWindow, AFirstStartStandsAtItsDefaultPlaceAndSize)
{
    auto form = ShowForm();
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    EXPECT_EQ(form->size(), QSize(392, 284));
    EXPECT_EQ(form->State().AudioKbps, 128);
    EXPECT_EQ(form->State().SizeMB, 700);
}

TEST(MainWindow, StartUpRunsOnceOnly)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    form->hide();
    form->show();
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), "90");
    EXPECT_EQ(form->State().LengthMin, 90);
}

TEST(MainWindow, EveryKeystrokeRecalculates)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "9");
    EXPECT_EQ(form->State().LengthMin, 9);
    EXPECT_EQ(Bps(*form), "10670531 bps");
    QTest::keyClicks(form->Widget<QLineEdit>(M::Edit1), "0");
    EXPECT_EQ(form->State().LengthMin, 90);
    EXPECT_EQ(Bps(*form), "951853 bps");
    EXPECT_EQ(Kbps(*form), "951 kbps");
    QTest::keyClicks(form->Widget<QLineEdit>(M::Edit1), "a");
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), "90a");
    EXPECT_EQ(form->State().LengthMin, 90);
    Leave(form->Widget<QLineEdit>(M::Edit1));
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), "90");
    EXPECT_EQ(Bps(*form), "951853 bps");
}

TEST(MainWindow, LeavingAFieldRewritesItsText)
{
    struct Case {
        const char* Typed;
        const char* After;
        std::int32_t Length;
    };
    const Case cases[] = {
        {"$5A", "90", 90}, {" 45", "45", 45}, {"0", "0", 0}, {"", "0", 0}, {"00", "0", 0}, {"abc", "30", 30}, {"-5", "-5", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        auto form = ShowForm();
        TypeInto(form->Widget<QLineEdit>(M::Edit1), "30");
        TypeInto(form->Widget<QLineEdit>(M::Edit1), c.Typed);
        Leave(form->Widget<QLineEdit>(M::Edit1));
        EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), c.After);
        EXPECT_EQ(form->State().LengthMin, c.Length);
        if (c.Length <= 0) {
            EXPECT_EQ(Bps(*form), "-");
            EXPECT_EQ(Kbps(*form), "-");
        }
    }
}

TEST(MainWindow, EmptySizeShowsNoResult)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    TypeInto(form->Widget<QLineEdit>(M::Edit3), "");
    EXPECT_EQ(form->State().SizeMB, 0);
    EXPECT_EQ(Bps(*form), "-");
    Leave(form->Widget<QLineEdit>(M::Edit3));
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit3)->text(), "0");
}

TEST(MainWindow, ModesAndAudioChangeTheResult)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    form->Widget<QCheckBox>(M::CheckBox1)->click();
    struct Case {
        QRadioButton* Button;
        const char* Bps;
        std::int32_t Mode;
    };
    const Case cases[] = {
        {form->Widget<QRadioButton>(M::RadioButton7), "981604 bps", 2},
        {form->Widget<QRadioButton>(M::RadioButton9), "993043 bps", 4},
        {form->Widget<QRadioButton>(M::RadioButton10), "950781 bps", 8},
        {form->Widget<QRadioButton>(M::RadioButton8), "951853 bps", 1},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(c.Button, Qt::LeftButton);
        EXPECT_TRUE(c.Button->isChecked());
        EXPECT_EQ(form->State().Mode, c.Mode);
        EXPECT_EQ(Bps(*form), c.Bps);
    }
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox2), "448");
    EXPECT_EQ(form->State().AudioKbps, 448);
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox2), "0");
    EXPECT_EQ(form->State().AudioKbps, 0);
}

// A stale result on screen shows that a handler did not run.
TEST(MainWindow, HandlersRunOnlyWhenTheirControlReallyChanges)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    ASSERT_EQ(Bps(*form), "951853 bps");
    form->State().AudioKbps = 0; // behind the window's back

    // Setting the text the field already holds runs nothing.
    form->Widget<QLineEdit>(M::Edit3)->setText("700");
    EXPECT_EQ(Bps(*form), "951853 bps");
    // A click on the checked radio button runs nothing.
    QTest::mouseClick(form->Widget<QRadioButton>(M::RadioButton8), Qt::LeftButton);
    EXPECT_EQ(Bps(*form), "951853 bps");
    // Selecting a list entry from the program runs nothing.
    form->Widget<QComboBox>(M::ComboBox2)->setCurrentIndex(form->Widget<QComboBox>(M::ComboBox2)->findText("448"));
    EXPECT_EQ(form->State().AudioKbps, 0);
    // Setting the check box to the state it has runs nothing.
    form->Widget<QCheckBox>(M::CheckBox1)->setChecked(true);
    EXPECT_EQ(Bps(*form), "951853 bps");
    // Enter in a field is not leaving it.
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90a");
    QTest::keyClick(form->Widget<QLineEdit>(M::Edit1), Qt::Key_Return);
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit1)->text(), "90a");
    // A different text does run the change rule.
    form->Widget<QLineEdit>(M::Edit3)->setText("701");
    EXPECT_NE(Bps(*form), "951853 bps");
    EXPECT_EQ(form->State().SizeMB, 701);
}

TEST(MainWindow, CdPresetsFillTheSizeAndRepeatingOneRecalculatesNothing)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    const std::pair<QAction*, const char*> presets[] = {
        {form->Widget<QAction>(M::N1x74min1), "650"}, {form->Widget<QAction>(M::N1x80min1), "700"}, {form->Widget<QAction>(M::N2x74min1), "1300"}, {form->Widget<QAction>(M::N2x80min1), "1400"}};
    for (const auto& [item, size] : presets) {
        QTest::mouseClick(form->Widget<QPushButton>(M::Button2), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget<QMenu>(M::PopupMenu1)));
        QTest::mouseClick(form->Widget<QMenu>(M::PopupMenu1), Qt::LeftButton, {}, form->Widget<QMenu>(M::PopupMenu1)->actionGeometry(item).center());
        EXPECT_EQ(form->Widget<QLineEdit>(M::Edit3)->text(), size);
        EXPECT_EQ(form->State().SizeMB, QString(size).toInt());
    }
    const QString shown = Bps(*form);
    form->State().AudioKbps = 0;
    form->Widget<QAction>(M::N2x80min1)->trigger();
    EXPECT_EQ(Bps(*form), shown) << "the same preset again must not recalculate";
}

TEST(MainWindow, CdMenuOpensWhereThePointerWasOrBelowTheButton)
{
    auto form = ShowForm();
    const QPoint belowButton = form->Widget<QPushButton>(M::Button2)->mapToGlobal(QPoint(0, form->Widget<QPushButton>(M::Button2)->height()));
    // From the keyboard, before the pointer was ever over the button.
    form->Widget<QPushButton>(M::Button2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Widget<QPushButton>(M::Button2), Qt::Key_Space);
    ASSERT_TRUE(form->Widget<QMenu>(M::PopupMenu1)->isVisible());
    EXPECT_EQ(form->Widget<QMenu>(M::PopupMenu1)->pos(), belowButton);
    form->Widget<QMenu>(M::PopupMenu1)->hide();

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 7), form->Widget<QPushButton>(M::Button2)->mapToGlobal(QPointF(5, 7)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->Widget<QPushButton>(M::Button2), &move);
    EXPECT_EQ(form->State().PosX, 5);
    EXPECT_EQ(form->State().PosY, 7);
    QTest::mouseClick(form->Widget<QPushButton>(M::Button2), Qt::LeftButton, {}, QPoint(5, 7));
    ASSERT_TRUE(form->Widget<QMenu>(M::PopupMenu1)->isVisible());
    EXPECT_EQ(form->Widget<QMenu>(M::PopupMenu1)->pos(), form->Widget<QPushButton>(M::Button2)->mapToGlobal(QPoint(5, 7)));
    form->Widget<QMenu>(M::PopupMenu1)->hide();

    // From the keyboard again, after the pointer was there: still below the button.
    form->Widget<QPushButton>(M::Button2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Widget<QPushButton>(M::Button2), Qt::Key_Space);
    ASSERT_TRUE(form->Widget<QMenu>(M::PopupMenu1)->isVisible());
    EXPECT_EQ(form->Widget<QMenu>(M::PopupMenu1)->pos(), belowButton);
    form->Widget<QMenu>(M::PopupMenu1)->hide();
}

TEST(MainWindow, ExitAsksTheProgramToEnd)
{
    auto form = ShowForm();
    QSignalSpy quit(form.get(), &QtForm1::quitRequested);
    QTest::mouseClick(form->Widget<QPushButton>(M::Button1), Qt::LeftButton);
    EXPECT_EQ(quit.count(), 1);
}

TEST(MainWindow, AnEscapingErrorIsReportedAndTheProgramGoesOn)
{
    auto form = ShowForm();
    form->Widget<QComboBox>(M::ComboBox2)->setCurrentIndex(-1);
    auto box = CatchNextBox();
    // The list's own signal, as a pick reaches the handler: with no entry selected, its text is
    // empty and the audio rate cannot be read.
    emit form->Widget<QComboBox>(M::ComboBox2)->activated(-1);
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Title, "Lumeto");
    EXPECT_EQ(box->Text, "'' is not a valid integer value.");
    EXPECT_EQ(box->Icon, QMessageBox::Critical);
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    EXPECT_EQ(form->State().LengthMin, 90);
}

TEST(PlatformRules, QtWidgets)
{
    auto form = ShowForm();
    CheckPlatformRules(
        {*form, form->State(), [&](M control) { QTest::mouseClick(form->Widget(control), Qt::LeftButton); }});
}

TEST(EntryRoutine, AnEscapingErrorIsReportedWhileTheApplicationStillExists)
{
    auto box = CatchNextBox();
    const int result = RunProgram(*qApp, []() -> std::unique_ptr<QtForm1> {
        throw std::runtime_error("Out of system resources");
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Title, "Lumeto");
    EXPECT_EQ(box->Text, "Out of system resources.");
    EXPECT_EQ(box->Icon, QMessageBox::Critical);
}
