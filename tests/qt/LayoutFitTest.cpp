// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include "rules/WrittenPlaces.h"
#include "qt/UiStyle.h"
#include "qt/QtForm2.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <QPixmap>

#include <climits>

using namespace lumeto;
using namespace lumeto::test;

namespace {

// The part of a widget that its parent does not cut off.
QRect VisibleRect(const QWidget& w)
{
    QRect r = w.rect();
    if (const QWidget* p = w.parentWidget(); p && !w.isWindow())
        r &= QRect(-w.x(), -w.y(), p->width(), p->height());
    return r;
}

// Returns what does not fit, empty when everything does.
QString Misfit(const QWidget& w)
{
    const QFontMetrics fm = w.fontMetrics();
    const QRect visible = VisibleRect(w);
    const QString name = w.objectName();
    auto tooWide = [&](const QString& text, int room) {
        return fm.horizontalAdvance(text) > room
                   ? QStringLiteral("%1: '%2' needs %3 px, has %4").arg(name, text).arg(fm.horizontalAdvance(text)).arg(room)
                   : QString();
    };
    if (auto* l = qobject_cast<const QLabel*>(&w)) {
        const QString text = l->text();
        if (!l->wordWrap()) {
            if (fm.height() > visible.height())
                return name + ": line taller than its box";
            return tooWide(text, visible.width());
        }
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            if (QString m = tooWide(word, visible.width()); !m.isEmpty())
                return m;
        const QRect need = fm.boundingRect(QRect(0, 0, visible.width(), INT_MAX / 2), Qt::TextWordWrap, text);
        if (need.height() > visible.height())
            return QStringLiteral("%1: '%2' needs %3 px high, has %4").arg(name, text).arg(need.height()).arg(visible.height());
        return {};
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(&w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = visible;
        opt.text = b->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(b))
            contents = QStyle::SE_RadioButtonContents;
        const QRect room = b->style()->subElementRect(contents, &opt, b);
        if (fm.height() > room.height() + 2)
            return name + ": caption taller than its button";
        return tooWide(b->text(), room.width());
    }
    if (auto* g = qobject_cast<const QGroupBox*>(&w)) {
        // The title starts past the frame's rounded corner and must end before the other one.
        const int room = g->width() - 2 * g->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, g);
        return tooWide(g->title(), room);
    }
    return {};
}

void ExpectEverythingFits(QWidget& root)
{
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        const QString misfit = Misfit(*w);
        EXPECT_TRUE(misfit.isEmpty()) << misfit.toStdString();
    }
}

} // namespace

TEST(LayoutFit, TheWindowUsesTheChosenFontAtTheLayoutSizes)
{
    auto form = ShowForm();
    EXPECT_EQ(QFontInfo(form->Widget<QLabel>(M::Label1)->font()).family(), "Liberation Sans Narrow");
    EXPECT_EQ(QFontInfo(form->Widget<QLabel>(M::Label1)->font()).pixelSize(), WindowFontPixels);
    EXPECT_EQ(QFontInfo(form->Widget<QLabel>(M::Label5)->font()).pixelSize(), WindowFontPixels);
    EXPECT_EQ(QFontInfo(form->Widget<QLabel>(M::Label7)->font()).pixelSize(), 24);
    EXPECT_EQ(QFontInfo(form->Widget<QPushButton>(M::Button4)->font()).family(), "Liberation Sans Narrow");
}

TEST(LayoutFit, EveryCaptionFitsInBothLanguages)
{
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        auto form = ShowForm();
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language);
        // A wide but ordinary result: a short film on two CDs.
        TypeInto(form->Widget<QLineEdit>(M::Edit1), "45");
        TypeInto(form->Widget<QLineEdit>(M::Edit3), "1400");
        ASSERT_EQ(form->Widget<QLabel>(M::Label7)->text().size(), QString("4248 kbps").size());
        ExpectEverythingFits(*form);
    }
}

TEST(LayoutFit, EveryControlStandsAtItsPlaceInItsParent)
{
    auto form = ShowForm();
    ExpectWrittenPlaces(*form);
    bool checked = false;
    WhenModal<QtForm2>([&](QtForm2* dialog) {
        ExpectWrittenPlaces(*dialog);
        checked = true;
        dialog->Widget<QPushButton>(D::Button2)->click();
    });
    form->Widget<QPushButton>(M::Button4)->click();
    EXPECT_TRUE(checked);
}

TEST(LayoutFit, TheTuningDialogFitsInBothLanguages)
{
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        auto form = ShowForm();
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language);
        TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
        bool checked = false;
        WhenModal<QtForm2>([&](QtForm2* dialog) {
            ExpectEverythingFits(*dialog);
            // These labels are sized to their text in each language.
            for (QLabel* l : {dialog->Widget<QLabel>(D::Label1), dialog->Widget<QLabel>(D::Label2), dialog->Widget<QLabel>(D::Label3), dialog->Widget<QLabel>(D::Label4)}) {
                EXPECT_LE(l->x() + l->width(), dialog->width()) << l->objectName().toStdString();
                EXPECT_EQ(l->size(), l->sizeHint()) << l->objectName().toStdString();
            }
            checked = true;
            dialog->Widget<QPushButton>(D::Button2)->click();
        });
        form->Widget<QPushButton>(M::Button4)->click();
        EXPECT_TRUE(checked);
    }
}

// The same fit rule at the screen's scale (the test runs again with QT_SCALE_FACTOR=2), on a grab
// of each window: it is the scaled size, and nothing in it is cut.
TEST(LayoutFit, AtTheScreensScaleTheWindowsGrowAndEverythingFits)
{
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    ASSERT_GT(scale, 0.0);
    auto grabbed = [&](QWidget& w, QSize logical) {
        const QPixmap shot = w.grab();
        EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), scale) << w.objectName().toStdString();
        EXPECT_EQ(shot.size(), logical * scale) << w.objectName().toStdString();
        EXPECT_EQ(shot.deviceIndependentSize().toSize(), logical);
    };
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        auto form = ShowForm();
        EXPECT_DOUBLE_EQ(form->devicePixelRatioF(), scale);
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language);
        TypeInto(form->Widget<QLineEdit>(M::Edit1), "45");
        TypeInto(form->Widget<QLineEdit>(M::Edit3), "1400");
        grabbed(*form, QSize(392, 284));
        ExpectEverythingFits(*form);
        bool checked = false;
        WhenModal<QtForm2>([&](QtForm2* dialog) {
            grabbed(*dialog, QSize(183, 165));
            ExpectEverythingFits(*dialog);
            checked = true;
            dialog->Widget<QPushButton>(D::Button2)->click();
        });
        form->Widget<QPushButton>(M::Button4)->click();
        EXPECT_TRUE(checked);
    }
}
