// SPDX-License-Identifier: MIT
// What both front ends take from the shared tables and mechanisms: a row or binding that
// contradicts another would go wrong in both programs at once.
#include "ui/Application.h"
#include "ui/Languages.h"
#include "support/Probes.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <span>
#include "core/Quantities.h"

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
    case Event::Escape:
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
    // Files are dropped onto a window as a whole; the pointer moves over a control of it.
    if constexpr (test::DropCount<Form>() > 0) {
        for (const auto& b : HandlerTables<Form>::Drops)
            EXPECT_EQ(table[b.Control].Kind, ControlKind::Window) << table[b.Control].Name;
    }
    if constexpr (test::PointerCount<Form>() > 0) {
        for (const auto& b : HandlerTables<Form>::Pointer)
            EXPECT_NE(table[b.Control].Kind, ControlKind::MenuItem) << table[b.Control].Name;
    }
}

// The fake controls hand every event to the shared Dispatch: each binding runs its own handler
// alone, and an event no binding names runs nothing.
template <typename Form>
void ExpectDispatchRunsEachBindingAlone()
{
    using Id = typename Form::Control;
    using In = typename test::ProbedBinding<Id>::Input;
    const DroppedItem film{"film.avi", 1234};
    for (const auto& b : test::BindingsOf<Form>()) {
        SCOPED_TRACE(b.Name);
        test::Probe<Form> probe;
        const bool ran = b.Kind == In::Pointer ? Dispatch(probe, b.Control, PointerMove{1, 2})
                         : b.Kind == In::Drop  ? Dispatch(probe, b.Control, FileDrop{{&film, 1}})
                                               : Dispatch(probe, b.Control, b.On);
        EXPECT_TRUE(ran);
        EXPECT_EQ(probe.Ran, std::vector<std::string>{b.Name});
    }
    test::Probe<Form> probe;
    const Id other = TableOf(Id{}).Rows[1].Control; // bound to none of these
    EXPECT_FALSE(Dispatch(probe, other, Event::Close));
    EXPECT_FALSE(Dispatch(probe, other, PointerMove{}));
    EXPECT_FALSE(Dispatch(probe, other, FileDrop{}));
    EXPECT_TRUE(probe.Ran.empty());
}

// A hint is given, in both languages, to a control the pointer can rest on, and once.
template <typename Id>
void ExpectHintsOnControlsThatShowThem(const WindowTable<Id>& table, std::span<const TextEntry<Id>> texts)
{
    std::set<Id> hinted;
    for (const TextEntry<Id>& e : texts)
        if (e.Role == TextRole::Hint) {
            SCOPED_TRACE(table[e.Control].Name);
            EXPECT_TRUE(hinted.insert(e.Control).second) << "two hints";
            const ControlKind kind = table[e.Control].Kind;
            EXPECT_TRUE(kind != ControlKind::Window && kind != ControlKind::Menu && kind != ControlKind::MenuItem);
            EXPECT_STRNE(e.Text[0], "");
            EXPECT_STRNE(e.Text[1], "");
        }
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

TEST(Dispatch, EveryBindingRunsItsOwnHandlerAndNoOther)
{
    ExpectDispatchRunsEachBindingAlone<TForm1>();
    ExpectDispatchRunsEachBindingAlone<TForm2>();
}

TEST(ControlTables, HintsAreGivenToTheControlsThatShowThem)
{
    ExpectHintsOnControlsThatShowThem(mainwindow::Controls, MainWindowTexts());
    ExpectHintsOnControlsThatShowThem(tuningdialog::Controls, TuningDialogTexts());
    ExpectHintsOnControlsThatShowThem(fitwindow::Controls, FitWindowTexts());
}

TEST(ControlTables, CaptionsAreLabelsAndTabStopsTakeTheKeyboard)
{
    ExpectCaptionsAndStopsFit(mainwindow::Controls);
    ExpectCaptionsAndStopsFit(tuningdialog::Controls);
    ExpectCaptionsAndStopsFit(fitwindow::Controls);
}

TEST(ControlTables, TheFitWindowListsEveryNamedTargetInTheTablesOrder)
{
    const auto named = NamedTargets();
    ASSERT_EQ(named.size(), fitwindow::Targets.size());
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(named[i].Name, fitwindow::Targets[i]);
}

TEST(ControlTables, ControlsInsideAGroupArePlacedThroughIt)
{
    // GroupBox3 stands at 16,40 and GroupBox1 at 176,112 in the window.
    const Rect radio = mainwindow::Controls.ClientPlace(mainwindow::Control::RadioButton10);
    EXPECT_EQ(radio.Left, 24);
    EXPECT_EQ(radio.Top, 136);
    const Rect result = mainwindow::Controls.ClientPlace(mainwindow::Control::Label7);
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
