// SPDX-License-Identifier: MIT
#pragma once
// Plain fake controls behind the view interface, with the platform rules the handlers rely on,
// so the handler logic runs without any toolkit. User actions (typing, leaving, clicking,
// picking) are separate from what the program does to the controls.

#include "Layout.h"
#include "Unit1.h"
#include "Unit2.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumeto::test {

struct FakeControl {
    ControlKind Type = ControlKind::Label;
    std::string Text;
    std::string Hint;
    bool Checked = false;
    bool Enabled = true;
    int ItemIndex = -1;
    std::vector<std::string> Items;
};

// Controls of one window, by name; `dispatch` runs a control's handler for an event.
class FakeControls {
public:
    std::map<std::string, FakeControl, std::less<>> Controls;
    std::string Focused;
    WindowRect FrameRect;
    int FrameLeft = 4, FrameTop = 23, FrameRight = 4, FrameBottom = 4; // as a themed Windows frame
    int Width = 0, Height = 0;

    FakeControl& At(std::string_view name);
    const FakeControl& At(std::string_view name) const;
};

class FakeDialog;

class FakeMainWindow : public MainWindowView, public SettingsUi {
public:
    explicit FakeMainWindow(RegistryFactory registry);

    TForm1 Logic;
    FakeControls Form;
    int Screen[2] = {1024, 768};
    bool Placeable = true;
    std::vector<std::pair<int, int>> Popups;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    bool Answer = false;
    int Ended = 0;
    // Runs inside each tuning dialog's modal showing, as the user's part of the run.
    std::function<void(FakeDialog&)> InDialog;
    // Every change handler run, by control name.
    std::vector<std::string> Changes;

    // The user.
    void Type(std::string_view edit, std::string_view text);
    void Leave(std::string_view edit);
    void Click(std::string_view control);
    void Pick(std::string_view list, std::string_view entry);
    void Show(); // the first exposure: the start-up sequence

    // MainWindowView
    std::string Text(std::string_view control) const override;
    void SetText(std::string_view control, std::string_view text) override;
    void SetHint(std::string_view control, std::string_view hint) override;
    bool Checked(std::string_view control) const override;
    void SetChecked(std::string_view control, bool checked) override;
    bool Enabled(std::string_view control) const override;
    void SetEnabled(std::string_view control, bool enabled) override;
    void SetItemIndex(std::string_view list, int index) override;
    void SetFocus(std::string_view control) override;
    WindowRect Frame() const override;
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override { return Form.Width; }
    int ClientHeight() const override { return Form.Height; }
    WindowRect Bounds(std::string_view control) const override;
    int ScreenWidth() const override { return Screen[0]; }
    int ScreenHeight() const override { return Screen[1]; }
    bool CanPlaceWindows() const override { return Placeable; }
    void PopupCdMenu(int x, int y) override { Popups.emplace_back(x, y); }
    std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) override;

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
    FakeDialog(FakeMainWindow& main, TForm2& handlers);

    FakeControls Form;
    FakeMainWindow& Main;
    TForm2& Handlers;
    bool Open = false;

    void Type(std::string_view edit, std::string_view text);
    void Leave(std::string_view edit);
    void Click(std::string_view button);

    std::string Text(std::string_view control) const override;
    void SetText(std::string_view control, std::string_view text) override;
    void SetHint(std::string_view control, std::string_view hint) override;
    bool Checked(std::string_view) const override { return false; }
    void SetChecked(std::string_view, bool) override {}
    bool Enabled(std::string_view control) const override;
    void SetEnabled(std::string_view control, bool enabled) override;
    void SetItemIndex(std::string_view, int) override {}
    void SetFocus(std::string_view control) override;
    WindowRect Frame() const override;
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override { return Form.Width; }
    int ClientHeight() const override { return Form.Height; }
    WindowRect Bounds(std::string_view control) const override;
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
