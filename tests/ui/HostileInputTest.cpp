// SPDX-License-Identifier: MIT
#include "UiTestSupport.h"

#include "core/IntText.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace lumeto;
using namespace lumeto::test;

// Whatever is pasted into a field, the program goes on, the field rules hold and the result
// lines show a number or "-".
TEST(HostileInput, PastedJunkFollowsTheFieldRules)
{
    const QString texts[] = {
        QString(100000, QLatin1Char('9')),
        QString(100000, QLatin1Char('x')),
        QStringLiteral("\x01\x02\t\r\n\x7f"),
        QString::fromUtf8("\xC3\xA0\xE2\x82\xAC\xF0\x9F\x8E\xAC 90"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("99999999999999999999"),
        QStringLiteral("$FFFFFFFF"),
        QStringLiteral("2147483647"),
    };
    auto form = ShowForm();
    for (QLineEdit* field : {form->Edit1, form->Edit3}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(field->objectName().toStdString() + ": " + text.left(20).toStdString());
            TypeInto(field, "45");
            QGuiApplication::clipboard()->setText(text);
            field->setFocus(Qt::MouseFocusReason);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            const std::int32_t& value = field == form->Edit1 ? form->State().LengthMin : form->State().SizeMB;
            const std::string shown = field->text().toStdString();
            const std::int32_t usable = TextToIntDef(shown, 0);
            EXPECT_EQ(value, usable != 0 ? usable : 45);
            Leave(field);
            EXPECT_EQ(field->text().toStdString(), IntToText(value));
            for (QLabel* label : {form->Label5, form->Label7}) {
                const QString t = label->text();
                bool isNumber = false;
                t.section(' ', 0, 0).toLongLong(&isNumber);
                EXPECT_TRUE(t == "-" || isNumber) << t.toStdString();
            }
        }
    }
}
