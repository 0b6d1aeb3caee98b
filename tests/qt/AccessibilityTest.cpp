// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include "qt/QtForm2.h"

#include <QAccessible>

#include <span>

using namespace lumeto;
using namespace lumeto::test;

namespace {

struct Read {
    QAccessible::Role Role;
    QString Name;
};

// What a screen reader announces a control by: its accessible name, as the AT-SPI bridge
// hands it over.
Read ReadOut(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return {QAccessible::NoRole, QStringLiteral("(not accessible)")};
    return {a->role(), a->text(QAccessible::Name)};
}

struct Expected {
    const char* Object;
    QAccessible::Role Role;
    const char* Name[2]; // English, Italiano
};

const Expected MainWindowReads[] = {
    {"Edit1", QAccessible::EditableText, {"Length (min.):", "Durata (min.):"}},
    {"ComboBox2", QAccessible::ComboBox, {"Audio Stream Bitrate (kbps):", "Flusso Audio (kbps):"}},
    {"Edit3", QAccessible::EditableText, {"Final size (MB):", "Dimensione finale (MB):"}},
    {"CheckBox1", QAccessible::CheckBox, {"Enable DivX 5.0.3 Profiles", "Attiva i profili DivX 5.0.3"}},
    {"RadioButton7", QAccessible::RadioButton, {"New 1-pass", "Singola passata (nuova)"}},
    {"RadioButton8", QAccessible::RadioButton, {"Multiple pass", "Multi-passata"}},
    {"RadioButton9", QAccessible::RadioButton, {"1-pass mode", "Singola passata"}},
    {"RadioButton10", QAccessible::RadioButton, {"2-pass mode", "Doppia passata"}},
    {"Button1", QAccessible::Button, {"Exit", "Chiudi"}},
    {"Button2", QAccessible::Button, {"CD", "CD"}},
    {"Button3", QAccessible::Button, {"Unistall", "Disinstalla"}},
    {"Button4", QAccessible::Button, {"Re-compressing?", "Perfezionista..."}},
    {"ComboBox1", QAccessible::ComboBox, {"Language", "Lingua"}},
};

const Expected DialogReads[] = {
    {"Edit2", QAccessible::EditableText, {"Video bitrate:", "Bitrate video:"}},
    {"Edit1", QAccessible::EditableText, {"Compressed file size:", "Dimensione ottenuta:"}},
    {"Button1", QAccessible::Button, {"Tune", "Adatta"}},
    {"Button2", QAccessible::Button, {"Abort", "Annulla"}},
};

void ExpectReads(QWidget& root, std::span<const Expected> table, int language)
{
    for (const Expected& e : table) {
        SCOPED_TRACE(e.Object);
        auto* w = root.findChild<QWidget*>(QString::fromLatin1(e.Object));
        ASSERT_NE(w, nullptr);
        const Read r = ReadOut(w);
        EXPECT_EQ(r.Role, e.Role);
        EXPECT_EQ(r.Name, QString::fromUtf8(e.Name[language]));
    }
}

} // namespace

TEST(Accessibility, InputsAreNamedByTheirCaptionsInTheCurrentLanguage)
{
    auto form = ShowForm();
    for (int language : {0, 1, 0}) {
        SCOPED_TRACE(language);
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language == 0 ? "English" : "Italiano");
        ExpectReads(*form, MainWindowReads, language);
        // A list's entry is its value, read after its name.
        QAccessibleInterface* languages = QAccessible::queryAccessibleInterface(form->Widget<QComboBox>(M::ComboBox1));
        EXPECT_EQ(languages->text(QAccessible::Value), language == 0 ? "English" : "Italiano");
        EXPECT_EQ(languages->text(QAccessible::Description),
                  language == 0 ? "Clic to select language" : "Clic per scegliere la lingua");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Widget<QComboBox>(M::ComboBox2))->text(QAccessible::Value), "128");
    }
}

TEST(Accessibility, TheResultIsReadAsItIsShown)
{
    auto form = ShowForm();
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    TypeInto(form->Widget<QLineEdit>(M::Edit3), "700");
    for (QLabel* result : {form->Widget<QLabel>(M::Label5), form->Widget<QLabel>(M::Label7)}) {
        SCOPED_TRACE(result->objectName().toStdString());
        const Read r = ReadOut(result);
        EXPECT_EQ(r.Role, QAccessible::StaticText);
        EXPECT_EQ(r.Name, result->text());
        EXPECT_TRUE(r.Name.endsWith("bps")) << r.Name.toStdString();
    }
    // A change of result reaches the reader too.
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "");
    EXPECT_EQ(ReadOut(form->Widget<QLabel>(M::Label7)).Name, "-");
}

TEST(Accessibility, TheTuningDialogIsNamedInTheMainWindowsLanguage)
{
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        auto form = ShowForm();
        PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), language == 0 ? "English" : "Italiano");
        TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
        bool read = false;
        WhenModal<QtForm2>([&](QtForm2* d) {
            ExpectReads(*d, DialogReads, language);
            EXPECT_EQ(ReadOut(d).Name, d->windowTitle());
            read = true;
            d->Widget<QPushButton>(D::Button2)->click();
        });
        form->Widget<QPushButton>(M::Button4)->click();
        EXPECT_TRUE(read);
    }
}
