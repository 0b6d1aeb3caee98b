// SPDX-License-Identifier: MIT
#include "UiTestSupport.h"

#include "Languages.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

using namespace lumeto;
using namespace lumeto::test;

namespace {

// What the widget named in the entry shows for it; empty when the entry is not a widget text.
QString Shown(QWidget& root, const TextEntry& e)
{
    if (e.Role != TextRole::Caption && e.Role != TextRole::Hint && e.Role != TextRole::VersionLine &&
        e.Role != TextRole::AccessibleName)
        return {};
    QWidget* w = *e.Object ? root.findChild<QWidget*>(e.Object) : &root;
    if (!w)
        return QStringLiteral("<missing %1>").arg(e.Object);
    if (e.Role == TextRole::Hint)
        return w->toolTip();
    if (e.Role == TextRole::AccessibleName)
        return w->accessibleName();
    if (!*e.Object)
        return w->windowTitle();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return QStringLiteral("<no caption>");
}

void ExpectLanguage(QtForm1& form, int language)
{
    for (const TextEntry& e : MainWindowTexts()) {
        const QString want = QString::fromUtf8(e.Text[language]);
        switch (e.Role) {
        case TextRole::UninstallPrompt:
            EXPECT_EQ(form.State().UninstallPrompt, e.Text[language]);
            break;
        case TextRole::BpsSuffix:
            EXPECT_EQ(form.State().BpsSuffix, e.Text[language]);
            break;
        case TextRole::KbpsSuffix:
            EXPECT_EQ(form.State().KbpsSuffix, e.Text[language]);
            break;
        case TextRole::VersionLine:
            EXPECT_EQ(Shown(form, e), want + "1.503 beta - lumeto@example.org");
            break;
        default:
            EXPECT_EQ(Shown(form, e), want) << e.Object;
        }
    }
}

} // namespace

TEST(Languages, SwitchingRewritesEveryTextAndKeepsTheNumbers)
{
    auto form = ShowForm();
    TypeInto(form->Edit1, "90");
    ExpectLanguage(*form, 1);
    EXPECT_EQ(form->GroupBox3->title(), QString::fromUtf8("Modalit\xC3\xA0 di codifica"));
    EXPECT_EQ(form->Label7->text(), "951 kbps");

    PickWithKeyboard(form->ComboBox1, "English");
    ExpectLanguage(*form, 0);
    EXPECT_EQ(form->Button3->text(), "Unistall");
    EXPECT_EQ(form->Button2->toolTip(), "Clic to select CD size");
    EXPECT_EQ(form->Label5->text(), "951853 bps");
    EXPECT_EQ(form->Label7->text(), "951 kbps");

    PickWithKeyboard(form->ComboBox1, "Italiano");
    ExpectLanguage(*form, 1);
}

TEST(Languages, OnlyControlsWithHintsHaveTooltips)
{
    auto form = ShowForm();
    EXPECT_TRUE(form->Edit1->toolTip().isEmpty());
    EXPECT_TRUE(form->Edit3->toolTip().isEmpty());
    EXPECT_FALSE(form->ComboBox2->toolTip().isEmpty());
    EXPECT_FALSE(form->RadioButton10->toolTip().isEmpty());
}

TEST(Languages, TheUninstallQuestionKeepsItsLineBreaks)
{
    auto form = ShowForm();
    PickWithKeyboard(form->ComboBox1, "English");
    EXPECT_EQ(form->State().UninstallPrompt,
              "The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?");
}
