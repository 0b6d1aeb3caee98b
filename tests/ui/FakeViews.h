// SPDX-License-Identifier: MIT
#pragma once
// Plain fake controls behind the view interface, with the platform rules the handlers rely on,
// so the handler logic runs without any toolkit. User actions (typing, leaving, clicking,
// picking) are separate from what the program does to the controls.

#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <array>
#include <functional>
#include <optional>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <vector>

namespace lumeto::test {

struct FakeControl {
    ControlKind Kind = ControlKind::Label;
    std::string Text;
    std::string Hint;
    std::string AccessibleName;
    bool Checked = false;
    bool Enabled = true;
    int ItemIndex = -1;
    std::vector<std::string> Items;
};

// The controls of one window, made from its table as a front end makes them.
template <typename Id>
struct FakeControls {
    explicit FakeControls(const WindowTable<Id>& table);

    const WindowTable<Id>& Table;
    std::array<FakeControl, IndexOf(Id::Count)> Controls;
    std::optional<Id> Focused;
    Rect FrameRect;
    int FrameLeft = 4, FrameTop = 23, FrameRight = 4, FrameBottom = 4; // as a themed Windows frame
    int Width = 0, Height = 0;

    FakeControl& operator[](Id id) { return Controls[IndexOf(id)]; }
    const FakeControl& operator[](Id id) const { return Controls[IndexOf(id)]; }
    Rect Outer() const;
    Rect Bounds(Id id) const;
};

class FakeDialog;

class FakeMainWindow : public MainWindowView, public SettingsUi {
public:
    using C = mainwindow::Control;

    explicit FakeMainWindow(RegistryFactory registry);

    TForm1 Logic;
    FakeControls<C> Form{mainwindow::Controls};
    int Screen[2] = {1024, 768};
    bool Placeable = true;
    PressedBy Press = PressedBy::Pointer;
    std::vector<std::pair<int, int>> Popups;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    bool Answer = false;
    int Ended = 0;
    // Runs inside each tuning dialog's modal showing, as the user's part of the run.
    std::function<void(FakeDialog&)> InDialog;
    // Every change handler run, by control.
    std::vector<C> Changes;

    // The user.
    void Type(C edit, std::string_view text);
    void Leave(C edit);
    void Click(C control);
    void Pick(C list, std::string_view entry);
    void Show(); // the first exposure: the start-up sequence

    // MainWindowView
    std::string Text(C control) const override;
    void SetText(C control, std::string_view text) override;
    void SetHint(C control, std::string_view hint) override { Form[control].Hint = std::string(hint); }
    void SetAccessibleName(C control, std::string_view name) override { Form[control].AccessibleName = std::string(name); }
    bool Checked(C control) const override { return Form[control].Checked; }
    void SetChecked(C control, bool checked) override;
    bool Enabled(C control) const override { return Form[control].Enabled; }
    void SetEnabled(C control, bool enabled) override { Form[control].Enabled = enabled; }
    void SetItemIndex(C list, int index) override { Form[list].ItemIndex = index; }
    void SetFocus(C control) override { Form.Focused = control; }
    Rect Frame() const override { return Form.Outer(); }
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override { return Form.Width; }
    int ClientHeight() const override { return Form.Height; }
    Rect Bounds(C control) const override { return Form.Bounds(control); }
    int ScreenWidth() const override { return Screen[0]; }
    int ScreenHeight() const override { return Screen[1]; }
    bool CanPlaceWindows() const override { return Placeable; }
    PressedBy LastPress() const override { return Press; }
    void PopupCdMenu(int x, int y) override { Popups.emplace_back(x, y); }
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;
    void OpenFit(const FitStart& start) override { FitStarts.push_back(start); }
    bool MayEnd() override { return !FitRunning; }

    // What the fit window was opened with, each time; a fit under way keeps the program.
    std::vector<FitStart> FitStarts;
    bool FitRunning = false;

    // SettingsUi
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Confirm(const std::string& question) override
    {
        Questions.push_back(question);
        return Answer;
    }
    void EndProgram() override { ++Ended; }
};

class FakeDialog : public TuningDialogView {
public:
    using C = tuningdialog::Control;

    FakeDialog(FakeMainWindow& main, TForm2& handlers);

    FakeControls<C> Form{tuningdialog::Controls};
    FakeMainWindow& Main;
    TForm2& Handlers;
    bool Open = false;

    void Type(C edit, std::string_view text);
    void Leave(C edit);
    void Click(C button);
    // Paths looked up in the file system, as the desktop programs drop them; or items as given.
    void Drop(std::span<const std::string> paths);
    void Drop(std::span<const DroppedItem> items);

    std::string Text(C control) const override { return Form[control].Text; }
    void SetText(C control, std::string_view text) override { Form[control].Text = std::string(text); }
    void SetHint(C control, std::string_view hint) override { Form[control].Hint = std::string(hint); }
    void SetAccessibleName(C control, std::string_view name) override { Form[control].AccessibleName = std::string(name); }
    bool Checked(C) const override { return false; }
    void SetChecked(C, bool) override {}
    bool Enabled(C control) const override { return Form[control].Enabled; }
    void SetEnabled(C control, bool enabled) override { Form[control].Enabled = enabled; }
    void SetItemIndex(C, int) override {}
    void SetFocus(C control) override { Form.Focused = control; }
    Rect Frame() const override { return Form.Outer(); }
    void MoveFrameTo(int left, int top) override { Form.FrameRect = {left, top, 0, 0}; }
    int ClientWidth() const override { return Form.Width; }
    int ClientHeight() const override { return Form.Height; }
    Rect Bounds(C control) const override { return Form.Bounds(control); }
    void ShowModal() override;
    void Close() override { Open = false; }
};

// An in-memory settings key, so the logic's tests need no store of any platform.
struct MemoryKey {
    bool Exists = false;
    std::map<std::string, std::pair<RegDataType, std::string>> Values; // integers as decimal text
    bool FailWrites = false;
};
RegistryFactory MemoryRegistry(std::shared_ptr<MemoryKey> key);

} // namespace lumeto::test
