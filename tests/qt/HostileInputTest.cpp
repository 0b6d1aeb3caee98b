// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace lumeto;
using namespace lumeto::test;

// Whatever is pasted into a field, the program goes on, the field rules hold and the result
// lines show a number or "-".
TEST(HostileInput, PastedJunkFollowsTheFieldRules)
{
    struct Case {
        const char* What;
        QString Pasted;
        std::int32_t Value;    // the field's value, before and after leaving it
        const char* LeftText;  // what leaving the field writes back
    };
    // Each field holds 45 before the paste; nothing usable keeps it.
    const Case cases[] = {
        {"a hundred thousand nines", QString(100000, QLatin1Char('9')), 45, "45"},
        {"a hundred thousand letters", QString(100000, QLatin1Char('x')), 45, "45"},
        {"control characters", QStringLiteral("\x01\x02\t\r\n\x7f"), 45, "45"},
        {"letters beyond ASCII, then a number", QString::fromUtf8("\xC3\xA0\xE2\x82\xAC\xF0\x9F\x8E\xAC 90"), 45, "45"},
        {"one past the largest integer", QStringLiteral("2147483648"), 45, "45"},
        {"one below the smallest", QStringLiteral("-2147483649"), 45, "45"},
        {"twenty digits", QStringLiteral("99999999999999999999"), 45, "45"},
        {"every bit in hex", QStringLiteral("$FFFFFFFF"), -1, "-1"},
        {"the largest integer", QStringLiteral("2147483647"), 2147483647, "2147483647"},
    };
    auto form = ShowForm();
    for (M field : {M::Edit1, M::Edit3}) {
        QLineEdit* edit = form->Widget<QLineEdit>(field);
        const std::int32_t& value = field == M::Edit1 ? form->State().LengthMin : form->State().SizeMB;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mainwindow::Controls[field].Name) + ": " + c.What);
            TypeInto(edit, "45");
            QGuiApplication::clipboard()->setText(c.Pasted);
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(value, c.Value);
            Leave(edit);
            EXPECT_EQ(edit->text().toStdString(), c.LeftText);
            EXPECT_EQ(value, c.Value);
            for (M line : {M::Label5, M::Label7}) {
                const QString t = form->Widget<QLabel>(line)->text();
                bool isNumber = false;
                t.section(' ', 0, 0).toLongLong(&isNumber);
                EXPECT_TRUE(t == "-" || isNumber) << t.toStdString();
            }
        }
    }
}
