// SPDX-License-Identifier: MIT
#include "qt/UiTestSupport.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

using namespace lumeto;
using namespace lumeto::test;

namespace {

// Says which text of a control a row of MainTexts expects. Shown turns it into a getter: Hint
// reads the tooltip, Name the accessible name, and Caption needs the widget's class first, since
// Qt keeps captions under different getters.
enum class Shows { Caption, Hint, Name };

// Every text of the main window, written out here rather than read from the language table,
// so that a wrong or missing entry there shows.
struct Expected {
    // Serves twice: to fetch the live widget from the form and to index mainwindow::Controls for
    // the name in a failure trace.
    M Control;
    Shows What;
    const char* English;
    const char* Italian;
};
// One row per control and kind of text, so Button1 has a row for its caption and another for its
// hint. Accented letters are spelled as UTF-8 bytes ("\xC3\xA0" is one letter) and must be decoded
// with fromUtf8 before comparing. A hex escape runs on through any hex digit after it; here a
// space ends it.
const Expected MainTexts[] = {
    {M::Form1, Shows::Caption, "Lumeto - Quivera", "Lumeto - Quivera"},
    {M::Button1, Shows::Caption, "Exit", "Chiudi"},
    {M::Button1, Shows::Hint, "Close Lumeto", "Esci da Lumeto"},
    {M::Button2, Shows::Caption, "CD", "CD"},
    {M::Button2, Shows::Hint, "Clic to select CD size", "Clic per scegliere la dimensione del CD"},
    {M::Button3, Shows::Caption, "Unistall", "Disinstalla"},
    {M::Button3, Shows::Hint, "Remove Lumeto settings from Windows registry and exit",
     "Rimuove le impostazioni di Lumeto dal registro di Windows ed esce"},
    {M::Button4, Shows::Caption, "Re-compressing?", "Perfezionista..."},
    {M::Button4, Shows::Hint, "Adjust Lumeto engine for this movie (*experimental*)",
     "Ottieni un file di dimensioni perfette (*sperimentale*)"},
    {M::CheckBox1, Shows::Caption, "Enable DivX 5.0.3 Profiles", "Attiva i profili DivX 5.0.3"},
    {M::ComboBox1, Shows::Hint, "Clic to select language", "Clic per scegliere la lingua"},
    {M::ComboBox1, Shows::Name, "Language", "Lingua"},
    {M::ComboBox2, Shows::Hint, "Select audio bitrate", "Bitrate del flusso audio"},
    {M::GroupBox1, Shows::Caption, "DivX 5 Video Stream Bitrate", "Bitrate del Flusso Video DivX 5"},
    {M::GroupBox3, Shows::Caption, "VBR Modes", "Modalit\xC3\xA0 di codifica"},
    {M::Label1, Shows::Caption, "Length (min.):", "Durata (min.):"},
    {M::Label2, Shows::Caption, "Audio Stream Bitrate (kbps):", "Flusso Audio (kbps):"},
    {M::Label3, Shows::Caption, "Final size (MB):", "Dimensione finale (MB):"},
    {M::Label4, Shows::Caption, "Computed:", "Assoluto:"},
    {M::Label6, Shows::Caption, "Suggested:", "Consigliato:"},
    {M::Label9, Shows::Caption, "Version 1.503 beta - lumeto@example.org", "Versione 1.503 beta - lumeto@example.org"},
    {M::RadioButton7, Shows::Caption, "New 1-pass", "Singola passata (nuova)"},
    {M::RadioButton7, Shows::Hint, "Set DivX 5.0.3 codec to the new single-pass mode",
     "Imposta il codec DivX 5.0.3 alla nuova modalit\xC3\xA0 singola passata"},
    {M::RadioButton8, Shows::Caption, "Multiple pass", "Multi-passata"},
    {M::RadioButton8, Shows::Hint, "Set DivX 5.0.3 codec to the new multiple-pass mode",
     "Imposta il codec DivX 5.0.3 alla nuova modalit\xC3\xA0 multi-passata"},
    {M::RadioButton9, Shows::Caption, "1-pass mode", "Singola passata"},
    {M::RadioButton9, Shows::Hint, "Set DivX5 codec to single-pass mode",
     "Imposta il codec DivX5 alla modalit\xC3\xA0 singola passata"},
    {M::RadioButton10, Shows::Caption, "2-pass mode", "Doppia passata"},
    {M::RadioButton10, Shows::Hint, "Set DivX5 codec to double-pass mode",
     "Imposta il codec DivX5 alla modalit\xC3\xA0 doppia passata"},
};

// Reads the text from the live widget rather than from the form's state, so a language switch that
// never got as far as the control shows up as a mismatch.
QString Shown(QtForm1& form, const Expected& e)
{
    // The result is used without a null check, so a row may name only a control that has a widget
    // behind it.
    QWidget* w = form.Widget(e.Control);
    switch (e.What) {
    case Shows::Hint:
        return w->toolTip();
    case Shows::Name:
        return w->accessibleName();
    // Leaves the switch, because the getter for a caption depends on the widget's class and is
    // found by the casts below.
    case Shows::Caption:
        break;
    }
    // The window's caption is its title. The form is compared by address, as it is itself one of
    // the table's controls.
    if (w == &form)
        return w->windowTitle();
    // This base class covers push buttons, check boxes and radio buttons alike.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    // No row expects this text, so a caption row for some other class of widget fails with a
    // readable message.
    return QStringLiteral("<no caption>");
}

// Compares the whole table with the form in one language. The checks are EXPECTs, so one run
// reports each text that differs instead of stopping at the first.
void ExpectLanguage(QtForm1& form, bool english)
{
    for (const Expected& e : MainTexts) {
        SCOPED_TRACE(mainwindow::Controls[e.Control].Name);
        EXPECT_EQ(Shown(form, e), QString::fromUtf8(english ? e.English : e.Italian));
    }
    // The uninstall question belongs to no widget while the window is idle, so it is read from the
    // state.
    EXPECT_EQ(form.State().UninstallPrompt,
              english ? "The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?"
                      : "La chiave di registro contenente tutte le impostazioni\ndi Lumeto sta per essere "
                        "rimossa.\nProcedere?");
    // The units are the same in both languages. Their leading space is part of the suffix, which
    // gives "951 kbps" when it follows the number.
    EXPECT_EQ(form.State().BpsSuffix, " bps");
    EXPECT_EQ(form.State().KbpsSuffix, " kbps");
}

} // namespace

// Goes from Italian to English and back. The way back matters: it shows that Italian is written
// over English texts, not just left standing from start-up.
TEST(Languages, SwitchingRewritesEveryTextAndKeepsTheNumbers)
{
    auto form = ShowForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit1), "90");
    ExpectLanguage(*form, false);
    EXPECT_EQ(form->Widget<QGroupBox>(M::GroupBox3)->title(), QString::fromUtf8("Modalit\xC3\xA0 di codifica"));
    // The suggested rate is cut to whole thousands, not rounded: 951853 bps, checked below in
    // English, shows as 951 and not 952.
    EXPECT_EQ(form->Widget<QLabel>(M::Label7)->text(), "951 kbps");

    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    ExpectLanguage(*form, true);
    EXPECT_EQ(form->Widget<QPushButton>(M::Button3)->text(), "Unistall");
    EXPECT_EQ(form->Widget<QPushButton>(M::Button2)->toolTip(), "Clic to select CD size");
    EXPECT_EQ(form->Widget<QLabel>(M::Label5)->text(), "951853 bps");
    EXPECT_EQ(form->Widget<QLabel>(M::Label7)->text(), "951 kbps");

    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "Italiano");
    ExpectLanguage(*form, false);
}

// ExpectLanguage looks at the rows it has and would not notice a hint on a control without one.
// The two edit fields have no Hint row, so their tooltips must be empty.
TEST(Languages, OnlyControlsWithHintsHaveTooltips)
{
    auto form = ShowForm();
    EXPECT_TRUE(form->Widget<QLineEdit>(M::Edit1)->toolTip().isEmpty());
    EXPECT_TRUE(form->Widget<QLineEdit>(M::Edit3)->toolTip().isEmpty());
    EXPECT_FALSE(form->Widget<QComboBox>(M::ComboBox2)->toolTip().isEmpty());
    EXPECT_FALSE(form->Widget<QRadioButton>(M::RadioButton10)->toolTip().isEmpty());
}

// The breaks are part of the stored text: two "\n" make three lines in English.
TEST(Languages, TheUninstallQuestionKeepsItsLineBreaks)
{
    auto form = ShowForm();
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    EXPECT_EQ(form->State().UninstallPrompt,
              "The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?");
}
