// SPDX-License-Identifier: MIT
// What both front ends take from the shared tables and mechanisms: a row or binding that
// contradicts another would go wrong in both programs at once.
#include "Application.h"
#include "Languages.h"
#include "Unit1.h"
#include "Unit2.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumeto;

namespace {

// The events a control of each kind can raise in a front end.
bool Raises(ControlKind kind, Event on)
{
    switch (on) {
    case Event::Activate:
    case Event::Close:
        return kind == ControlKind::Window;
    case Event::Change:
    case Event::Exit:
        return kind == ControlKind::Edit;
    case Event::Pick:
        return kind == ControlKind::List;
    case Event::Click:
        return kind == ControlKind::Button || kind == ControlKind::Radio || kind == ControlKind::Check ||
               kind == ControlKind::MenuItem;
    }
    return false;
}

template <typename Form, typename Id>
void ExpectEveryBindingCanFire(const WindowTable<Id>& table)
{
    for (const auto& b : HandlerTables<Form>::Events) {
        SCOPED_TRACE(table[b.Control].Name);
        EXPECT_TRUE(Raises(table[b.Control].Kind, b.On)) << "event " << static_cast<int>(b.On);
    }
}

// The language tables give a hint, in both languages, to exactly the rows that show one.
template <typename Id>
void ExpectHintsWhereTheRowsSay(const WindowTable<Id>& table, std::span<const TextEntry<Id>> texts)
{
    std::set<Id> hinted;
    for (const TextEntry<Id>& e : texts)
        if (e.Role == TextRole::Hint) {
            hinted.insert(e.Control);
            EXPECT_STRNE(e.Text[0], "");
            EXPECT_STRNE(e.Text[1], "");
        }
    for (const ControlRow<Id>& row : table.Rows)
        EXPECT_EQ(hinted.contains(row.Control), row.Hint) << row.Name;
}

// A caption is a label of its own; a tab stop is a control the keyboard can reach.
template <typename Id>
void ExpectCaptionsAndStopsFit(const WindowTable<Id>& table)
{
    std::set<Id> captions;
    for (const ControlRow<Id>& row : table.Rows) {
        SCOPED_TRACE(row.Name);
        if (row.Caption != Id{}) {
            EXPECT_EQ(table[row.Caption].Kind, ControlKind::Label);
            EXPECT_TRUE(captions.insert(row.Caption).second) << "a label captions two fields";
        }
        if (row.Tab >= 0) {
            EXPECT_NE(row.Kind, ControlKind::Label);
            EXPECT_NE(row.Kind, ControlKind::Group);
        }
    }
}

} // namespace

TEST(ControlTables, EveryBindingIsForAnEventItsControlRaises)
{
    ExpectEveryBindingCanFire<TForm1>(mainwindow::Controls);
    ExpectEveryBindingCanFire<TForm2>(tuningdialog::Controls);
}

TEST(ControlTables, HintsAreGivenToTheControlsThatShowThem)
{
    ExpectHintsWhereTheRowsSay(mainwindow::Controls, MainWindowTexts());
    ExpectHintsWhereTheRowsSay(tuningdialog::Controls, TuningDialogTexts());
}

TEST(ControlTables, CaptionsAreLabelsAndTabStopsTakeTheKeyboard)
{
    ExpectCaptionsAndStopsFit(mainwindow::Controls);
    ExpectCaptionsAndStopsFit(tuningdialog::Controls);
}

TEST(ControlTables, ControlsInsideAGroupArePlacedThroughIt)
{
    // GroupBox3 stands at 16,40 and GroupBox1 at 176,112 in the window.
    const ControlPlace radio = mainwindow::Controls.ClientPlace(mainwindow::Control::RadioButton10);
    EXPECT_EQ(radio.Left, 24);
    EXPECT_EQ(radio.Top, 136);
    const ControlPlace result = mainwindow::Controls.ClientPlace(mainwindow::Control::Label7);
    EXPECT_EQ(result.Left, 248);
    EXPECT_EQ(result.Top, 152);
    EXPECT_EQ(result.Width, 121);
}

TEST(Guard, ShowsWhatEscapesAHandlerAndGoesOn)
{
    struct Odd {};
    struct Case {
        const char* What;
        std::function<void()> Handler;
        std::vector<std::string> Shown;
    };
    const Case cases[] = {
        {"nothing raised", [] {}, {}},
        {"a conversion error", [] { throw std::runtime_error("'' is not a valid integer value"); },
         {"'' is not a valid integer value."}},
        {"a message that ends its sentence", [] { throw std::runtime_error("Done."); }, {"Done."}},
        {"something that is no std::exception", [] { throw Odd{}; }, {"Unknown error."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> shown;
        Guarded([&](std::string_view text) { shown.emplace_back(text); }, c.Handler);
        EXPECT_EQ(shown, c.Shown);
    }
}
