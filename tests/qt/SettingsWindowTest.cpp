// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include <QGuiApplication>
#include <QScreen>

using namespace lumeto;
using namespace lumeto::test;

namespace {

std::unique_ptr<QtForm1> StartWith(const std::string& values)
{
    StoreSettingsFile(SettingsText(values));
    return ShowForm(true);
}

} // namespace

TEST(StoredSettings, ExitSavesAndTheNextStartRestores)
{
    auto form = ShowForm();
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "95");
    TypeInto(form->Widget<QLineEdit>(M::Edit3), "1400");
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox2), "192");
    form->Widget<QCheckBox>(M::CheckBox1)->click();
    QTest::mouseClick(form->Widget<QRadioButton>(M::RadioButton10), Qt::LeftButton);
    form->move(140, 120);
    QSignalSpy quit(form.get(), &QtForm1::quitRequested);
    QTest::mouseClick(form->Widget<QPushButton>(M::Button1), Qt::LeftButton);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(StoredSettingsFile(), SettingsText("\"WndPosX\"=dword:0000008c\n\"WndPosY\"=dword:00000078\n"
                                             "\"Durata\"=dword:0000005f\n\"Audio\"=\"192\"\n"
                                             "\"Dimensione\"=dword:00000578\n\"Modalita\"=dword:00000008\n"
                                             "\"Lingua\"=\"English\"\n"));
    form.reset();

    auto again = ShowForm(true);
    EXPECT_EQ(again->pos(), QPoint(140, 120));
    EXPECT_EQ(again->Widget<QLineEdit>(M::Edit1)->text(), "95");
    EXPECT_EQ(again->Widget<QLineEdit>(M::Edit3)->text(), "1400");
    EXPECT_EQ(again->Widget<QComboBox>(M::ComboBox2)->currentText(), "192");
    EXPECT_TRUE(again->Widget<QRadioButton>(M::RadioButton10)->isChecked());
    EXPECT_FALSE(again->Widget<QCheckBox>(M::CheckBox1)->isChecked());
    EXPECT_EQ(again->Widget<QComboBox>(M::ComboBox1)->currentText(), "English");
    EXPECT_EQ(again->Widget<QLabel>(M::Label1)->text(), "Length (min.):");
}

TEST(StoredSettings, APositionOffTheScreenIsCentred)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    struct Case {
        std::int32_t X, Y;
    };
    for (const Case c : {Case{-5, -5}, Case{screen.width() - 100, screen.height() - 50}}) {
        char values[96];
        std::snprintf(values, sizeof values, "\"WndPosX\"=dword:%08x\n\"WndPosY\"=dword:%08x\n",
                      static_cast<std::uint32_t>(c.X), static_cast<std::uint32_t>(c.Y));
        auto form = StartWith(values);
        const QRect frame = form->frameGeometry();
        EXPECT_EQ(form->pos().x(), (screen.width() - frame.width()) / 2);
        EXPECT_EQ(form->pos().y(), (screen.height() - frame.height()) / 2);
    }
}

TEST(StoredSettings, ACorruptFileIsReportedAndStartUpGoesOn)
{
    StoreSettingsFile(SettingsText("\"Durata\"=dword:zz\n"));
    auto box = CatchNextBox();
    auto form = ShowForm(true);
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Title, "Lumeto");
    EXPECT_EQ(box->Icon, QMessageBox::NoIcon);
    EXPECT_TRUE(box->Text.contains("line 4")) << box->Text.toStdString();
    EXPECT_TRUE(box->Text.contains(".bad")) << box->Text.toStdString();
    // The whole start-up ran: defaults, selections and texts are all there.
    EXPECT_EQ(form->Widget<QLineEdit>(M::Edit3)->text(), "700");
    EXPECT_EQ(form->Widget<QComboBox>(M::ComboBox2)->currentText(), "128");
    EXPECT_EQ(form->Widget<QComboBox>(M::ComboBox1)->currentText(), "Italiano");
    EXPECT_EQ(form->Widget<QPushButton>(M::Button3)->text(), "Disinstalla");
    EXPECT_FALSE(form->State().UninstallPrompt.empty());
}

TEST(StoredSettings, AFailedSaveKeepsTheProgramOpen)
{
    const std::string file = DefaultSettingsFile();
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    auto form = ShowForm(true);
    QSignalSpy quit(form.get(), &QtForm1::quitRequested);
    auto box = CatchNextBox();
    QTest::mouseClick(form->Widget<QPushButton>(M::Button1), Qt::LeftButton);
    EXPECT_TRUE(box->Seen);
    EXPECT_TRUE(box->Text.startsWith("Failed to set data for 'WndPosX'")) << box->Text.toStdString();
    EXPECT_EQ(box->Icon, QMessageBox::NoIcon);
    EXPECT_EQ(quit.count(), 0);
    std::filesystem::remove(folder);
}

TEST(StoredSettings, UninstallAsksAndRemovesOnlyOnYes)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        auto form = StartWith("\"Durata\"=dword:0000005a\n");
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
        QSignalSpy quit(form.get(), &QtForm1::quitRequested);
        auto seen = std::make_shared<SeenBox>();
        bool yesIsDefault = false, escWaited = false;
        WhenModal<QMessageBox>([&, seen](QMessageBox* box) {
            seen->Title = box->windowTitle();
            seen->Text = box->text();
            seen->Icon = box->icon();
            yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Yes");
            EXPECT_EQ(box->button(QMessageBox::No)->text(), "&No");
            if (yes) {
                QTest::keyClick(box, Qt::Key_Return); // the default button
            } else {
                // Esc is no answer, as in Windows' own Yes/No box; No is.
                QTest::keyClick(box, Qt::Key_Escape);
                escWaited = box->isVisible();
                box->button(QMessageBox::No)->click();
            }
        });
        QTest::mouseClick(form->Widget<QPushButton>(M::Button3), Qt::LeftButton);
        EXPECT_EQ(seen->Title, "Confirm");
        EXPECT_EQ(seen->Icon, QMessageBox::Question);
        EXPECT_EQ(seen->Text, "The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?");
        EXPECT_TRUE(yesIsDefault);
        EXPECT_EQ(escWaited, !yes) << "Esc leaves the question waiting";
        EXPECT_EQ(std::filesystem::exists(DefaultSettingsFile()), !yes);
        EXPECT_EQ(quit.count(), yes ? 1 : 0);
    }
}
