// SPDX-License-Identifier: MIT
#pragma once
// What a user meets in the main window, as one table of scenarios: settings stored before the
// start, then typing, leaving, clicking and picking, then what the window shows. Each front end
// (the fake controls, Qt, Win32) drives its own window through a small driver, so a scenario is
// written once and run in every program.

#include "ui/Form1Controls.h"
#include "core/Calculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumeto::test {

// A value stored before the start: a DWORD or a string.
struct StoredSetting {
    std::string Name;
    std::variant<std::int32_t, std::string> Value;
};

class UserDriver {
public:
    using C = mainwindow::Control;
    virtual ~UserDriver() = default;

    // The program started anew with only these settings stored, its window shown and active.
    virtual void Start(const std::vector<StoredSetting>& stored) = 0;
    // Replaces the field's text as a user does: all of it selected, then typed.
    virtual void Type(C edit, const std::string& text) = 0;
    // The keyboard moves on to the next control.
    virtual void Leave(C edit) = 0;
    virtual void Click(C control) = 0;
    virtual void Pick(C list, const std::string& entry) = 0;

    virtual std::string Text(C control) = 0;
    virtual bool Checked(C control) = 0;
    virtual bool Enabled(C control) = 0;
    virtual CalculatorState& State() = 0;
};

struct Step {
    enum class Do { Type, Leave, Click, Pick, LastProfileIs };
    Do Action;
    mainwindow::Control Control = {};
    std::string Text = {};
    std::int32_t Value = 0; // LastProfileIs: the profile mode the user chose last time
};

// What the window shows afterwards. Each expectation names what it reads.
struct Shows {
    enum class Read { Text, Checked, Enabled };
    mainwindow::Control Control;
    Read What;
    std::string Text = {}; // Read::Text
    bool Is = true;        // Read::Checked, Read::Enabled
};

struct Scenario {
    const char* Name;
    std::vector<StoredSetting> Stored;
    std::vector<Step> Steps;
    std::vector<Shows> Expected;
    std::optional<std::int32_t> Mode = {};
    std::optional<std::int32_t> LastProfileMode = {};
};

inline std::vector<Scenario> MainWindowScenarios()
{
    using C = mainwindow::Control;
    using D = Step::Do;
    using R = Shows::Read;
    const auto text = [](C c, std::string t) { return Shows{c, R::Text, std::move(t)}; };
    const auto checked = [](C c, bool is = true) { return Shows{c, R::Checked, {}, is}; };
    const auto enabled = [](C c, bool is = true) { return Shows{c, R::Enabled, {}, is}; };
    // The mode buttons, exactly one checked (or none), and the profile box with it.
    const auto modes = [&](std::optional<C> radio, bool profiles) {
        std::vector<Shows> s;
        for (const mainwindow::ModeButton& b : mainwindow::ModeButtons)
            s.push_back(checked(b.Button, b.Button == radio));
        s.push_back(checked(C::CheckBox1, profiles));
        s.push_back(enabled(C::RadioButton9, !profiles));
        s.push_back(enabled(C::RadioButton10, !profiles));
        return s;
    };
    const auto with = [](std::vector<Shows> a, std::vector<Shows> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto storedMode = [&](std::int32_t stored, std::optional<C> radio, bool profiles, std::int32_t mode,
                                const char* bps) {
        return Scenario{"stored mode", {{"Modalita", stored}, {"Durata", 90}}, {},
                        with(modes(radio, profiles), {text(C::Label5, bps)}), mode};
    };
    const auto profilesBack = [&](const char* name, C older, std::int32_t lastProfile, C then, std::int32_t mode) {
        return Scenario{name,
                        {},
                        {{D::Type, C::Edit1, "90"}, {D::Click, C::CheckBox1}, {D::Click, older},
                         {D::LastProfileIs, {}, {}, lastProfile}, {D::Click, C::CheckBox1}},
                        modes(then, true), mode, mode};
    };

    std::vector<Scenario> all = {
        {"a first start shows the defaults, in Italian",
         {},
         {},
         with(modes(C::RadioButton8, true),
              {text(C::Edit1, "0"), text(C::ComboBox2, "128"), text(C::Edit3, "700"), text(C::ComboBox1, "Italiano"),
               text(C::Form1, "Lumeto - Quivera"), text(C::Label1, "Durata (min.):"), text(C::Button1, "Chiudi"),
               text(C::Label9, "Versione 1.503 beta - lumeto@example.org"), text(C::Label5, "-"),
               text(C::Label7, "-")}),
         1},
        // Each radio click rewrites the mode, so the first matching bit in start-up order decides;
        // no mode bit at all leaves no button checked and no overhead.
        storedMode(1, C::RadioButton8, true, 1, "951853 bps"),
        storedMode(2, C::RadioButton7, true, 2, "981604 bps"),
        storedMode(3, C::RadioButton7, true, 2, "981604 bps"),
        storedMode(4, C::RadioButton9, false, 4, "993043 bps"),
        storedMode(8, C::RadioButton10, false, 8, "950781 bps"),
        storedMode(12, C::RadioButton9, false, 4, "993043 bps"),
        storedMode(16, std::nullopt, false, 16, "959412 bps"),
        storedMode(0, std::nullopt, false, 0, "959412 bps"),
        // Turning the profiles on moves off the older modes, to the profile mode chosen last
        // (the multipass one when none was).
        profilesBack("profiles on from two-pass, no profile chosen before", C::RadioButton10, 0, C::RadioButton8, 1),
        profilesBack("profiles on from one-pass, new one-pass chosen before", C::RadioButton9, 2, C::RadioButton7, 2),
        profilesBack("profiles on from two-pass, multipass chosen before", C::RadioButton10, 1, C::RadioButton8, 1),
        {"profiles off keep the mode and the result",
         {},
         {{D::Type, C::Edit1, "90"}, {D::Click, C::RadioButton7}, {D::Click, C::CheckBox1}},
         with(modes(C::RadioButton7, false), {text(C::Label5, "981604 bps"), text(C::Label7, "981 kbps")}),
         2},
        {"typing recalculates, leaving writes the field's number",
         {},
         {{D::Type, C::Edit1, "$5A"}, {D::Leave, C::Edit1}},
         {text(C::Edit1, "90"), text(C::Label5, "951853 bps"), text(C::Label7, "951 kbps")},
         1},
        {"the audio rate picked counts", {}, {{D::Type, C::Edit1, "90"}, {D::Pick, C::ComboBox2, "448"}},
         {text(C::ComboBox2, "448"), text(C::Label5, "631853 bps")}, 1},
    };
    return all;
}

inline void RunScenarios(UserDriver& user)
{
    for (const Scenario& s : MainWindowScenarios()) {
        std::string trace = s.Name;
        if (s.Stored.size() && s.Stored[0].Name == "Modalita")
            trace += " " + std::to_string(std::get<std::int32_t>(s.Stored[0].Value));
        SCOPED_TRACE(trace);
        user.Start(s.Stored);
        for (const Step& step : s.Steps) {
            switch (step.Action) {
            case Step::Do::Type: user.Type(step.Control, step.Text); break;
            case Step::Do::Leave: user.Leave(step.Control); break;
            case Step::Do::Click: user.Click(step.Control); break;
            case Step::Do::Pick: user.Pick(step.Control, step.Text); break;
            case Step::Do::LastProfileIs: user.State().LastProfileMode = step.Value; break;
            }
        }
        for (const Shows& e : s.Expected) {
            const std::string_view name = mainwindow::Controls[e.Control].Name;
            switch (e.What) {
            case Shows::Read::Text: EXPECT_EQ(user.Text(e.Control), e.Text) << name; break;
            case Shows::Read::Checked: EXPECT_EQ(user.Checked(e.Control), e.Is) << name << " checked"; break;
            case Shows::Read::Enabled: EXPECT_EQ(user.Enabled(e.Control), e.Is) << name << " enabled"; break;
            }
        }
        if (s.Mode) {
            EXPECT_EQ(user.State().Mode, *s.Mode);
        }
        if (s.LastProfileMode) {
            EXPECT_EQ(user.State().LastProfileMode, *s.LastProfileMode);
        }
    }
}

} // namespace lumeto::test
