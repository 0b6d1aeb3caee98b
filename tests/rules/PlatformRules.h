// SPDX-License-Identifier: MIT
#pragma once
// The rules of when a control's handler runs, which every front end must give the handler
// logic: one table, run against the fake controls, the Qt window and the Win32 window. Each
// case watches for a handler by its effect on the state, and sets up what it starts from itself,
// so that no case depends on what the one before it left.

#include "ui/FormView.h"
#include "core/Calculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace lumeto::test {

// A started main window of some front end, and a user's click on one of its controls.
struct RulesHarness {
    MainWindowView& View;
    CalculatorState& State;
    std::function<void(mainwindow::Control control)> UserClick;
};

inline void CheckPlatformRules(RulesHarness h)
{
    using C = mainwindow::Control;
    MainWindowView& v = h.View;
    CalculatorState& s = h.State;
    struct Case {
        const char* Rule;
        std::function<void()> Act;
        std::function<void()> Check;
    };
    const Case cases[] = {
        {"an edit set to the text it has runs nothing",
         [&] {
             v.SetText(C::Edit3, "700");
             s.SizeMB = 5;
             v.SetText(C::Edit3, "700");
         },
         [&] { EXPECT_EQ(s.SizeMB, 5); }},
        {"an edit set to another text runs its change handler",
         [&] {
             v.SetText(C::Edit3, "700");
             s.SizeMB = 5;
             v.SetText(C::Edit3, "650");
         },
         [&] { EXPECT_EQ(s.SizeMB, 650); }},
        {"checking a radio button from code runs its click and unchecks the others",
         [&] {
             v.SetChecked(C::RadioButton8, true);
             s.Mode = 99;
             v.SetChecked(C::RadioButton7, true);
         },
         [&] {
             EXPECT_EQ(s.Mode, 2);
             EXPECT_FALSE(v.Checked(C::RadioButton8));
         }},
        {"checking the checked radio button from code runs nothing",
         [&] {
             v.SetChecked(C::RadioButton7, true);
             s.Mode = 99;
             v.SetChecked(C::RadioButton7, true);
         },
         [&] { EXPECT_EQ(s.Mode, 99); }},
        {"unchecking a radio button runs nothing",
         [&] {
             v.SetChecked(C::RadioButton7, true);
             s.Mode = 99;
             v.SetChecked(C::RadioButton7, false);
         },
         [&] {
             EXPECT_EQ(s.Mode, 99);
             EXPECT_FALSE(v.Checked(C::RadioButton7));
         }},
        {"the user's click on the checked radio button runs nothing",
         [&] {
             v.SetChecked(C::RadioButton8, true);
             s.Mode = 99;
             h.UserClick(C::RadioButton8);
         },
         [&] {
             EXPECT_EQ(s.Mode, 99);
             EXPECT_TRUE(v.Checked(C::RadioButton8));
         }},
        {"the user's click on another radio button runs its click",
         [&] {
             v.SetChecked(C::RadioButton8, true);
             s.Mode = 99;
             h.UserClick(C::RadioButton7);
         },
         [&] {
             EXPECT_EQ(s.Mode, 2);
             EXPECT_FALSE(v.Checked(C::RadioButton8));
         }},
        {"setting the check box to the state it has runs nothing",
         [&] {
             v.SetChecked(C::CheckBox1, true);
             v.SetEnabled(C::RadioButton9, true);
             v.SetChecked(C::CheckBox1, true);
         },
         [&] { EXPECT_TRUE(v.Enabled(C::RadioButton9)); }},
        {"changing the check box from code runs its click",
         [&] {
             v.SetChecked(C::CheckBox1, true);
             v.SetEnabled(C::RadioButton9, false);
             v.SetChecked(C::CheckBox1, false);
         },
         [&] { EXPECT_TRUE(v.Enabled(C::RadioButton9)); }},
        {"selecting a list entry from code runs nothing",
         [&] {
             s.AudioKbps = 5;
             v.SetItemIndex(C::ComboBox2, 24);
         },
         [&] {
             EXPECT_EQ(s.AudioKbps, 5);
             EXPECT_EQ(v.Text(C::ComboBox2), "448");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rule);
        c.Act();
        c.Check();
    }
}

} // namespace lumeto::test
