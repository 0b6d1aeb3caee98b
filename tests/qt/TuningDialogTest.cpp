// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include "qt/QtForm2.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using namespace lumeto;
using namespace lumeto::test;

namespace {

// Opens the tuning dialog from the main window and runs `act` inside it.
void RunTuning(QtForm1& form, std::function<void(QtForm2*)> act)
{
    bool ran = false;
    WhenModal<QtForm2>([&](QtForm2* dialog) {
        ran = true;
        act(dialog);
    });
    QTest::mouseClick(form.Widget<QPushButton>(M::Button4), Qt::LeftButton);
    EXPECT_TRUE(ran) << "the dialog never appeared";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is still open";
}

std::unique_ptr<QtForm1> Film(const char* length = "90", const char* language = "English")
{
    auto form = ShowForm();
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language);
    TypeInto(form->Widget<QLineEdit>(M::Edit1), length);
    return form;
}

} // namespace

TEST(Tuning, TheWorkedCaseCorrectsTheResult)
{
    auto form = Film();
    QTest::mouseClick(form->Widget<QRadioButton>(M::RadioButton8), Qt::LeftButton);
    RunTuning(*form, [](QtForm2* d) {
        EXPECT_EQ(d->windowTitle(), "Lumeto tuning (experimental)");
        EXPECT_EQ(d->size(), QSize(183, 165));
        EXPECT_EQ(d->Widget<QLabel>(D::Label1)->text(), "Length (min.): 90");
        EXPECT_EQ(d->Widget<QLabel>(D::Label2)->text(), "Audio bitrate: 128");
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit2)->text(), "951");
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit1)->text(), "0");
        EXPECT_EQ(d->focusWidget(), d->Widget<QLineEdit>(D::Edit2));
        // Typed straight away, the rate replaces the prefill.
        QTest::keyClicks(d->Widget<QLineEdit>(D::Edit2), "950");
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit2)->text(), "950");
        TypeInto(d->Widget<QLineEdit>(D::Edit1), "734003200");
        QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
    });
    EXPECT_NEAR(form->State().Overhead, 0.0087311207311207, 1e-13);
    EXPECT_EQ(form->Widget<QLabel>(M::Label5)->text(), "950000 bps");
    EXPECT_EQ(form->Widget<QLabel>(M::Label7)->text(), "950 kbps");
    // Back to the checked button's mode, without recalculating yet.
    EXPECT_EQ(form->State().Mode, 1);
    TypeInto(form->Widget<QLineEdit>(M::Edit3), "701");
    EXPECT_NE(form->Widget<QLabel>(M::Label5)->text(), "950000 bps");
}

TEST(Tuning, SizesAboveFourGigabytesTune)
{
    auto form = Film();
    RunTuning(*form, [](QtForm2* d) {
        TypeInto(d->Widget<QLineEdit>(D::Edit2), "6000");
        TypeInto(d->Widget<QLineEdit>(D::Edit1), "4700000000");
        Leave(d->Widget<QLineEdit>(D::Edit1));
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit1)->text(), "4700000000");
        QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
    });
    EXPECT_NEAR(form->State().Overhead, 4700000000.0 / 4136400000.0 - 1.0, 1e-12);
}

TEST(Tuning, AbortChangesNothing)
{
    auto form = Film();
    QTest::mouseClick(form->Widget<QCheckBox>(M::CheckBox1), Qt::LeftButton);
    QTest::mouseClick(form->Widget<QRadioButton>(M::RadioButton10), Qt::LeftButton);
    const QString shown = form->Widget<QLabel>(M::Label5)->text();
    RunTuning(*form, [](QtForm2* d) { QTest::mouseClick(d->Widget<QPushButton>(D::Button2), Qt::LeftButton); });
    EXPECT_EQ(form->State().Mode, 8);
    EXPECT_DOUBLE_EQ(form->State().Overhead, 0.008);
    EXPECT_EQ(form->Widget<QLabel>(M::Label5)->text(), shown);
}

TEST(Tuning, EscapeAndEnterDoNotCloseTheDialogButACloseRequestAborts)
{
    auto form = Film();
    RunTuning(*form, [](QtForm2* d) {
        QTest::keyClick(d->Widget<QLineEdit>(D::Edit2), Qt::Key_Escape);
        QTest::keyClick(d->Widget<QLineEdit>(D::Edit2), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        d->close();
    });
    EXPECT_EQ(form->State().Mode, 1);
}

TEST(Tuning, UnusableRateOrSizeSendsTheFocusBack)
{
    struct Case {
        const char* Rate;
        const char* Size;
        const char* Focused;
    };
    for (const Case c : {Case{"0", "734003200", "Edit2"}, Case{"-950", "734003200", "Edit2"},
                         Case{"950", "0", "Edit1"}, Case{"950", "abc", "Edit1"}}) {
        SCOPED_TRACE(std::string(c.Rate) + " / " + c.Size);
        auto form = Film();
        RunTuning(*form, [&](QtForm2* d) {
            TypeInto(d->Widget<QLineEdit>(D::Edit2), c.Rate);
            TypeInto(d->Widget<QLineEdit>(D::Edit1), c.Size);
            QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            auto* field = d->findChild<QLineEdit*>(c.Focused);
            EXPECT_EQ(d->focusWidget(), field);
            EXPECT_EQ(field->selectedText(), field->text()) << "what the user types next replaces it";
            QTest::mouseClick(d->Widget<QPushButton>(D::Button2), Qt::LeftButton);
        });
        EXPECT_EQ(form->State().Mode, 1);
    }
}

TEST(Tuning, LeavingTheFieldsNormalisesThem)
{
    auto form = Film();
    RunTuning(*form, [](QtForm2* d) {
        TypeInto(d->Widget<QLineEdit>(D::Edit2), "0950");
        Leave(d->Widget<QLineEdit>(D::Edit2));
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit2)->text(), "950");
        TypeInto(d->Widget<QLineEdit>(D::Edit1), "$10");
        Leave(d->Widget<QLineEdit>(D::Edit1));
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit1)->text(), "16");
        TypeInto(d->Widget<QLineEdit>(D::Edit1), "big");
        Leave(d->Widget<QLineEdit>(D::Edit1));
        EXPECT_EQ(d->Widget<QLineEdit>(D::Edit1)->text(), "0");
        d->Widget<QPushButton>(D::Button2)->click();
    });
}

TEST(Tuning, NoLengthIsADivisionErrorAndKeepsTheDialogOpen)
{
    for (const char* length : {"0", "-90"}) {
        SCOPED_TRACE(length);
        auto form = Film(length);
        const double overhead = form->State().Overhead;
        RunTuning(*form, [&](QtForm2* d) {
            EXPECT_EQ(d->Widget<QLineEdit>(D::Edit2)->text(), "0") << "prefill when the result shows '-'";
            TypeInto(d->Widget<QLineEdit>(D::Edit2), "950");
            TypeInto(d->Widget<QLineEdit>(D::Edit1), "734003200");
            auto box = CatchNextBox();
            QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
            EXPECT_TRUE(box->Seen);
            EXPECT_EQ(box->Title, "Lumeto");
            EXPECT_EQ(box->Text, "Floating point division by zero.");
            EXPECT_EQ(box->Icon, QMessageBox::Critical);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(form->State().Mode, 1);
            EXPECT_EQ(form->State().Overhead, overhead);
            d->Widget<QPushButton>(D::Button2)->click();
        });
    }
}

TEST(Tuning, ABadAudioTextIsReportedByTheStrictConversion)
{
    auto form = Film();
    form->Widget<QComboBox>(M::ComboBox2)->setCurrentIndex(-1);
    RunTuning(*form, [&](QtForm2* d) {
        TypeInto(d->Widget<QLineEdit>(D::Edit2), "950");
        TypeInto(d->Widget<QLineEdit>(D::Edit1), "734003200");
        auto box = CatchNextBox();
        QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
        EXPECT_EQ(box->Text, "'' is not a valid integer value.");
        EXPECT_TRUE(d->isVisible());
        d->Widget<QPushButton>(D::Button2)->click();
    });
}

TEST(Tuning, SpeaksTheMainWindowsLanguage)
{
    auto form = Film("90", "Italiano");
    RunTuning(*form, [](QtForm2* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Lumeto modalit\xC3\xA0 adattamento"));
        EXPECT_EQ(d->Widget<QLabel>(D::Label1)->text(), "Durata (min.): 90");
        EXPECT_EQ(d->Widget<QLabel>(D::Label2)->text(), "Bitrate audio: 128");
        EXPECT_EQ(d->Widget<QLabel>(D::Label3)->text(), "Bitrate video: ");
        EXPECT_EQ(d->Widget<QLabel>(D::Label4)->text(), "Dimensione ottenuta:");
        EXPECT_EQ(d->Widget<QPushButton>(D::Button1)->text(), "Adatta");
        EXPECT_EQ(d->Widget<QPushButton>(D::Button2)->text(), "Annulla");
        d->Widget<QPushButton>(D::Button2)->click();
    });
}

TEST(Tuning, CentredOverTheMainWindowAndReleasedAfterwards)
{
    // From a place whose left and top differ, so that neither can stand in for the other.
    StoreSettingsFile("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                      "\"WndPosX\"=dword:0000012c\n\"WndPosY\"=dword:00000028\n");
    auto form = ShowForm(true);
    ASSERT_EQ(form->frameGeometry().topLeft(), QPoint(300, 40));
    QPointer<QtForm2> seen;
    RunTuning(*form, [&](QtForm2* d) {
        seen = d;
        const QRect m = form->frameGeometry();
        const QRect f = d->frameGeometry();
        EXPECT_EQ(f.left(), m.left() + (m.width() - f.width()) / 2);
        EXPECT_EQ(f.top(), m.top() + (m.height() - f.height()) / 2);
        d->Widget<QPushButton>(D::Button2)->click();
    });
    EXPECT_TRUE(seen.isNull()) << "the closed dialog was kept";
}

namespace {

// Drags `urls` over the dialog's size field and drops them, as a file manager does.
void DropOnSizeField(QtForm2* d, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    mime.setText(urls.isEmpty() ? QString() : urls.front().toString());
    const QPoint at = d->Widget<QLineEdit>(D::Edit1)->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d->windowHandle(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d->windowHandle(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d->windowHandle(), &drop);
}

} // namespace

TEST(Tuning, DroppingTheEncodedFileFillsTheSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString encoded = dir.filePath(QStringLiteral("film.avi"));
    const QString other = dir.filePath(QStringLiteral("other.avi"));
    for (const auto& [path, bytes] : {std::pair{encoded, 12345}, std::pair{other, 7}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    const QUrl file = QUrl::fromLocalFile(encoded);
    struct Case {
        const char* What;
        QList<QUrl> Urls;
        const char* Expected;
    };
    const Case cases[] = {
        {"one file", {file}, "12345"},
        {"a folder", {QUrl::fromLocalFile(dir.path())}, "77"},
        {"two files", {file, QUrl::fromLocalFile(other)}, "77"},
        {"a missing file", {QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.avi")))}, "77"},
        {"not a local file", {QUrl(QStringLiteral("https://example.org/film.avi"))}, "77"},
    };
    auto form = Film();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        RunTuning(*form, [&](QtForm2* d) {
            TypeInto(d->Widget<QLineEdit>(D::Edit1), "77");
            DropOnSizeField(d, c.Urls);
            EXPECT_EQ(d->Widget<QLineEdit>(D::Edit1)->text(), c.Expected);
            EXPECT_TRUE(d->isVisible());
            d->Widget<QPushButton>(D::Button2)->click();
        });
    }
    // Tune can be pressed right after the drop, with the prefilled rate.
    RunTuning(*form, [&](QtForm2* d) {
        DropOnSizeField(d, {file});
        QTest::mouseClick(d->Widget<QPushButton>(D::Button1), Qt::LeftButton);
    });
    EXPECT_DOUBLE_EQ(form->State().Overhead, 12345.0 / ((128 + 951) * 5400 * 125.0) - 1.0);
}

// Under load the platform can leave the focus in a field of the dialog it has just hidden, and
// Qt then takes the focus away as the field is deleted, after the dialog's handler side has gone.
// That leaving must run no handler; here the same event is sent to the size field as the first of
// the dialog's controls is deleted.
TEST(Tuning, AFieldLeftAsTheDialogIsDeletedRunsNoHandler)
{
    auto form = Film();
    QString afterLeaving;
    RunTuning(*form, [&](QtForm2* d) {
        QLineEdit* size = d->Widget<QLineEdit>(D::Edit1);
        TypeInto(size, "12x");
        QObject::connect(d->Widget(D::Label1), &QObject::destroyed, [size, &afterLeaving] {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(size, &out);
            afterLeaving = size->text();
        });
        d->Widget<QPushButton>(D::Button2)->click();
    });
    // Leaving the field of a live dialog would have made it "0".
    EXPECT_EQ(afterLeaving, "12x");
}
