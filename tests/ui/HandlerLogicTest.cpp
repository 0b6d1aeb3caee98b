// SPDX-License-Identifier: MIT
// The handler logic of both windows with fake controls: no toolkit, the same run natively and
// under Wine.
#include "ui/FakeViews.h"

#include "rules/PlatformRules.h"
#include "rules/Scenarios.h"
#include "support/TempFolder.h"
#include "core/IntText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace lumeto;
using namespace lumeto::test;
using C = mainwindow::Control;
using D = tuningdialog::Control;

namespace {

struct Session {
    std::shared_ptr<MemoryKey> Key = std::make_shared<MemoryKey>();
    FakeMainWindow Window{MemoryRegistry(Key)};

    void Store(const std::string& name, std::int32_t value)
    {
        Key->Exists = true;
        Key->Values[name] = {RegDataType::Integer, IntToText(value)};
    }
    void Store(const std::string& name, const std::string& text)
    {
        Key->Exists = true;
        Key->Values[name] = {RegDataType::String, text};
    }
    CalculatorState& State() { return Window.Logic.State(); }
    std::string Bps() const { return Window.Text(C::Label5); }
    std::string Kbps() const { return Window.Text(C::Label7); }
    bool Checked(C c) const { return Window.Checked(c); }
    bool Enabled(C c) const { return Window.Enabled(c); }
};

} // namespace

// The fake controls' user, for the scenarios every front end runs.
class FakeUser : public UserDriver {
public:
    void Start(const std::vector<StoredSetting>& stored) override
    {
        session_ = std::make_unique<Session>();
        for (const StoredSetting& v : stored)
            std::visit([&](const auto& value) { session_->Store(v.Name, value); }, v.Value);
        session_->Window.Show();
    }
    void Type(C edit, const std::string& text) override { session_->Window.Type(edit, text); }
    void Leave(C edit) override { session_->Window.Leave(edit); }
    void Click(C control) override { session_->Window.Click(control); }
    void Pick(C list, const std::string& entry) override { session_->Window.Pick(list, entry); }
    std::string Text(C control) override { return session_->Window.Text(control); }
    bool Checked(C control) override { return session_->Window.Checked(control); }
    bool Enabled(C control) override { return session_->Window.Enabled(control); }
    CalculatorState& State() override { return session_->State(); }

private:
    std::unique_ptr<Session> session_;
};

TEST(Scenarios, FakeControls)
{
    FakeUser user;
    RunScenarios(user);
}

TEST(HandlerLogic, AFirstStartPlacesTheWindowAtItsDefaultsAndStoresNothing)
{
    Session s;
    s.Window.Show();
    const Rect frame = s.Window.Frame();
    EXPECT_EQ(frame.Left, 100);
    EXPECT_EQ(frame.Top, 100);
    EXPECT_EQ(s.Window.Form[C::Button2].Hint, "Clic per scegliere la dimensione del CD");
    EXPECT_FALSE(s.Key->Exists) << "nothing is stored before Exit";
}

TEST(HandlerLogic, PlacementCentresAWindowThatWouldLeaveTheScreen)
{
    struct Case {
        std::int32_t X, Y;
        int Left, Top;
    };
    // Outer size 400 x 311 on a 1024 x 768 screen.
    const Case cases[] = {{150, 120, 150, 120}, {-5, 120, 312, 120}, {700, 120, 312, 120},
                          {150, 600, 150, 228}, {624, 457, 624, 457}, {625, 458, 312, 228}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        Session s;
        s.Store("WndPosX", c.X);
        s.Store("WndPosY", c.Y);
        s.Window.Show();
        EXPECT_EQ(s.Window.Frame().Left, c.Left);
        EXPECT_EQ(s.Window.Frame().Top, c.Top);
    }
}

TEST(HandlerLogic, CdPresetsFillTheSizeAndRepeatingOneChangesNothing)
{
    Session s;
    s.Window.Show();
    s.Window.Type(C::Edit1, "90");
    const std::pair<C, const char*> presets[] = {
        {C::N1x74min1, "650"}, {C::N1x80min1, "700"}, {C::N2x74min1, "1300"}, {C::N2x80min1, "1400"}};
    for (const auto& [item, size] : presets) {
        SCOPED_TRACE(mainwindow::Controls[item].Name);
        s.Window.Click(item);
        EXPECT_EQ(s.Window.Text(C::Edit3), size);
        EXPECT_EQ(s.State().SizeMB, TextToInt(size));
        s.Window.Changes.clear();
        s.Window.Click(item);
        EXPECT_TRUE(s.Window.Changes.empty()) << "the same text again ran the change rule";
    }
    EXPECT_EQ(s.Bps(), "2031706 bps");
}

TEST(HandlerLogic, CdMenuOpensAtThePointerOrBelowTheButtonFromTheKeyboard)
{
    Session s;
    s.Window.Show();
    // Frame 100,100 with borders 4 (sides, bottom) and 23 (title): the client's corner is 104,123.
    const int clientX = 104, clientY = 123;
    s.Window.Press = PressedBy::Keyboard;
    s.Window.Logic.Button2Click();
    s.Window.Logic.Button2MouseMove(5, 7);
    s.Window.Press = PressedBy::Pointer;
    s.Window.Logic.Button2Click();
    // The pointer has been over the button, but a key press has nothing to do with it.
    s.Window.Press = PressedBy::Keyboard;
    s.Window.Logic.Button2Click();
    const std::vector<std::pair<int, int>> expected = {
        {clientX + 352, clientY + 80 + 21}, {clientX + 352 + 5, clientY + 80 + 7}, {clientX + 352, clientY + 80 + 21}};
    EXPECT_EQ(s.Window.Popups, expected);
}

TEST(HandlerLogic, ExitStoresTheFramesPlaceAndTheInputs)
{
    struct Case {
        const char* What;
        bool Placeable;
        std::int32_t StoredX;
        std::int32_t SavedX;
    };
    // Where windows cannot be placed, the stored place stays as it was, even one that start-up
    // would have centred.
    for (const Case c : {Case{"placeable", true, 900, 312}, Case{"Wayland", false, 900, 900}}) {
        SCOPED_TRACE(c.What);
        Session s;
        s.Window.Placeable = c.Placeable;
        s.Store("WndPosX", c.StoredX);
        s.Window.Show();
        s.Window.Pick(C::ComboBox1, "English");
        s.Window.Type(C::Edit1, "95");
        s.Window.Click(C::N2x80min1);
        s.Window.Pick(C::ComboBox2, "192");
        s.Window.Click(C::CheckBox1);
        s.Window.Click(C::RadioButton10);
        s.Window.Click(C::Button1);
        EXPECT_EQ(s.Window.Ended, 1);
        const std::map<std::string, std::pair<RegDataType, std::string>> stored = {
            {"WndPosX", {RegDataType::Integer, IntToText(c.SavedX)}}, {"WndPosY", {RegDataType::Integer, "100"}},
            {"Durata", {RegDataType::Integer, "95"}},     {"Audio", {RegDataType::String, "192"}},
            {"Dimensione", {RegDataType::Integer, "1400"}}, {"Modalita", {RegDataType::Integer, "8"}},
            {"Lingua", {RegDataType::String, "English"}},
        };
        EXPECT_EQ(s.Key->Values, stored);
    }
}

TEST(HandlerLogic, AFailedSaveKeepsTheProgramOpenAndUninstallAsksFirst)
{
    Session s;
    s.Window.Show();
    s.Key->FailWrites = true;
    s.Window.Click(C::Button1);
    EXPECT_EQ(s.Window.Messages, std::vector<std::string>{"Failed to set data for 'WndPosX'"});
    EXPECT_EQ(s.Window.Ended, 0);
    s.Key->FailWrites = false;
    s.Store("Durata", 90);
    s.Window.Answer = false;
    s.Window.Click(C::Button3);
    EXPECT_TRUE(s.Key->Exists);
    EXPECT_EQ(s.Window.Ended, 0);
    s.Window.Answer = true;
    s.Window.Click(C::Button3);
    EXPECT_FALSE(s.Key->Exists);
    EXPECT_EQ(s.Window.Ended, 1);
    EXPECT_EQ(s.Window.Questions.back(),
              "La chiave di registro contenente tutte le impostazioni\ndi Lumeto sta per essere rimossa.\nProcedere?");
}

TEST(HandlerLogic, TuningRunEndsWithTheTunedResultThenTheButtonsMode)
{
    struct Case {
        const char* What;
        bool Tune;
        bool Checked; // the multiple pass button stays checked
        const char* Bps;
        std::int32_t Mode;
    };
    const Case cases[] = {
        {"tuned", true, true, "950000 bps", 1},
        {"aborted", false, true, "951853 bps", 1},
        {"tuned with no mode button", true, false, "950000 bps", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Session s;
        s.Window.Show();
        s.Window.Pick(C::ComboBox1, "English");
        s.Window.Type(C::Edit1, "90");
        if (!c.Checked)
            s.Window.SetChecked(C::RadioButton8, false);
        FakeDialog* seen = nullptr;
        s.Window.InDialog = [&](FakeDialog& d) {
            seen = &d;
            EXPECT_EQ(d.Text(D::Form2), "Lumeto tuning (experimental)");
            EXPECT_EQ(d.Text(D::Label1), "Length (min.): 90");
            EXPECT_EQ(d.Text(D::Label2), "Audio bitrate: 128");
            EXPECT_EQ(d.Text(D::Edit2), "951");
            EXPECT_EQ(d.Form.Focused, D::Edit2);
            // Centred over the main window by the outer sizes: (400 - 191) / 2, (311 - 192) / 2.
            EXPECT_EQ(d.Frame().Left, 100 + 104);
            EXPECT_EQ(d.Frame().Top, 100 + 59);
            d.Type(D::Edit2, "950");
            d.Leave(D::Edit2);
            d.Type(D::Edit1, "734003200");
            d.Leave(D::Edit1);
            d.Click(c.Tune ? D::Button1 : D::Button2);
        };
        s.Window.Click(C::Button4);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(s.Bps(), c.Bps);
        EXPECT_EQ(s.State().Mode, c.Mode);
        if (c.Tune) {
            EXPECT_NEAR(s.State().Overhead, 0.008731120731120732, 1e-15);
        }
    }
}

TEST(HandlerLogic, TuningPrefillIsTheSuggestedRateTruncatedTowardZero)
{
    struct Case {
        const char* Length;
        const char* Size;
        const char* Audio;
        const char* Prefill;
    };
    const Case cases[] = {
        {"90", "700", "128", "951"}, {"0", "700", "128", "0"},  {"90", "10", "448", "-432"},
        {"90", "10", "0", "15"},     {"90", "0", "0", "0"},      {"90", "5", "8", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Length) + " min, " + c.Size + " MB, " + c.Audio + " kbps");
        Session s;
        s.Window.Show();
        s.Window.Type(C::Edit1, c.Length);
        s.Window.Type(C::Edit3, c.Size);
        s.Window.Pick(C::ComboBox2, c.Audio);
        std::string prefill;
        s.Window.InDialog = [&](FakeDialog& d) { prefill = d.Text(D::Edit2); };
        s.Window.Click(C::Button4);
        EXPECT_EQ(prefill, c.Prefill);
    }
}

namespace {

// A path as the front ends hand it over: UTF-8.
std::string Utf8(const std::filesystem::path& p)
{
    const std::u8string u = p.u8string();
    return {u.begin(), u.end()};
}

// The tuning dialog's size field after `drop`, over a field that held 77.
std::string SizeAfterDrop(const std::function<void(FakeDialog&)>& drop)
{
    Session s;
    s.Window.Show();
    std::string size;
    s.Window.InDialog = [&](FakeDialog& d) {
        d.Type(D::Edit1, "77");
        drop(d);
        size = d.Text(D::Edit1);
    };
    s.Window.Click(C::Button4);
    return size;
}

} // namespace

TEST(HandlerLogic, DroppedFileFillsTheSizeOnlyWhenItIsOneReadableFile)
{
    const TempFolder folder;
    const std::filesystem::path& dir = folder.Path();
    const std::filesystem::path film = dir / "film.avi";
    std::ofstream(film, std::ios::binary) << std::string(4321, 'x');
    std::ofstream(dir / "other.avi", std::ios::binary) << "x";
    const std::filesystem::path accented = dir / u8"film codificato \u00e8.avi";
    std::ofstream(accented, std::ios::binary) << std::string(12, 'x');
    std::ofstream(dir / "empty.avi", std::ios::binary);
    struct Case {
        const char* What;
        std::vector<std::string> Files;
        const char* Size;
    };
    std::vector<Case> cases = {
        {"one file", {Utf8(film)}, "4321"},
        {"a name beyond ASCII", {Utf8(accented)}, "12"},
        {"an empty file", {Utf8(dir / "empty.avi")}, "0"},
        {"a folder", {Utf8(dir)}, "77"},
        {"two files", {Utf8(film), Utf8(dir / "other.avi")}, "77"},
        {"a missing file", {Utf8(dir / "gone.avi")}, "77"},
        {"no path", {""}, "77"},
        {"nothing", {}, "77"},
    };
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // A named pipe is neither waited on nor taken. (A browser has none, and Node.js's file layer
    // shows one as a plain empty file.)
    ASSERT_EQ(mkfifo(Utf8(dir / "pipe").c_str(), 0600), 0);
    cases.push_back({"a named pipe", {Utf8(dir / "pipe")}, "77"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(SizeAfterDrop([&](FakeDialog& d) { d.Drop(c.Files); }), c.Size);
    }
}

// What a page knows of a drop is what the browser said: the handler reads the facts it is given,
// with no file system behind the names.
TEST(HandlerLogic, ADropIsReadFromWhatTheFrontEndSaysOfIt)
{
    struct Case {
        const char* What;
        std::vector<DroppedItem> Items;
        const char* Size;
    };
    const std::vector<Case> cases = {
        {"a file of 5 GiB", {{"film.avi", 5368709120u}}, "5368709120"},
        {"an empty file", {{"empty.avi", 0u}}, "0"},
        {"a folder", {{"films", std::nullopt}}, "77"},
        {"two files", {{"a.avi", 1u}, {"b.avi", 2u}}, "77"},
        {"a size past the largest integer", {{"huge.avi", 9223372036854775808u}}, "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(SizeAfterDrop([&](FakeDialog& d) { d.Drop(std::span<const DroppedItem>(c.Items)); }), c.Size);
    }
}

TEST(HandlerLogic, FilmsDroppedOnTheMainWindowOpenTheFitWindowWithThemAll)
{
    struct Case {
        const char* What;
        std::vector<DroppedItem> Items;
        std::vector<std::vector<std::string>> Opened;
    };
    const std::vector<Case> cases = {
        {"one film", {{"/films/a.mkv", 10u}}, {{"/films/a.mkv"}}},
        {"two films, in the order dropped", {{"/films/b.mkv", 10u}, {"/films/a.mkv", 20u}}, {{"/films/b.mkv", "/films/a.mkv"}}},
        {"a film and a folder", {{"/films/a.mkv", 10u}, {"/films/season", std::nullopt}}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Session s;
        s.Window.Show();
        Dispatch(s.Window.Logic, mainwindow::Control::Form1, FileDrop{c.Items});
        std::vector<std::vector<std::string>> opened;
        for (const FitStart& start : s.Window.FitStarts)
            opened.push_back(start.Films);
        EXPECT_EQ(opened, c.Opened);
    }
}

TEST(PlatformRules, FakeControls)
{
    Session s;
    s.Window.Show();
    CheckPlatformRules({s.Window, s.State(), [&](C c) { s.Window.Click(c); }});
}
