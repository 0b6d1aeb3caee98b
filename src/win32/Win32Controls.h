// SPDX-License-Identifier: MIT
#pragma once
// One Win32 window's controls, made from its control table and kept by id, behind the
// toolkit-neutral view, and the one place where the window's events reach their handlers.
// Win32 does not give the rules the handlers expect, so this layer does:
// an edit is set only when its text differs (WM_SETTEXT would notify even for the same text),
// and a radio button or the check box changed from the program runs its click handler, which
// BM_SETCHECK never does.

#include "win32/Win32Font.h"
#include "win32/Win32Window.h"
#include "ui/Bindings.h"
#include "ui/ControlTable.h"
#include "ui/FormView.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

// `View` is the window's view interface, `Logic` the class of its handlers.
template <typename View, typename Logic>
class Win32Controls : public View, public Win32Window {
public:
    using Id = typename View::Control;

    static constexpr int FirstId = 100;

    HWND Hwnd(Id control) const { return control == Id{} ? Hwnd() : hwnds_[IndexOf(control)]; }
    using Win32Window::Hwnd;
    const WindowTable<Id>& Table() const { return table_; }
    // The control's place within the client area at 96 dpi.
    Rect Place(Id control) const { return table_.ClientPlace(control); }

    std::string Text(Id control) const override;
    void SetText(Id control, std::string_view text) override;
    void SetHint(Id control, std::string_view hint) override;
    void SetAccessibleName(Id control, std::string_view name) override;
    bool Checked(Id control) const override;
    void SetChecked(Id control, bool checked) override;
    bool Enabled(Id control) const override;
    void SetEnabled(Id control, bool enabled) override;
    void SetItemIndex(Id list, int index) override;
    void SetFocus(Id control) override;
    Rect Frame() const override;
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    Rect Bounds(Id control) const override;

    // A Bars control's rows, in place of those it has; one of them changed.
    void SetBarRows(Id bars, const std::vector<BarRow>& rows);
    void SetBarRow(Id bars, std::size_t n, const BarRow& row);

    // The pointer moving over a control, and how the button being pressed now was pressed.
    void SeeInput(const MSG& msg) override;

protected:
    explicit Win32Controls(const WindowTable<Id>& table) : table_(table) {}
    ~Win32Controls() override;

    // Registers the window's class once and makes the window (hidden) and every control of its
    // table, each at its place with its font, its events going to `logic`; `owner` owns the
    // new window.
    void Create(HWND owner, Logic& logic);
    // What the window's procedure hands on after the messages every window answers alike.
    virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) = 0;
    PressedBy LastButtonPress() const { return lastPress_; }
    void Command(int id, int code);
    // The program gives a control the focus (now, when `now`): an edit's whole text is selected.
    void GiveFocus(Id control, bool now);
    void FollowActivation(WPARAM wp);
    int CommandId(Id control) const { return FirstId + static_cast<int>(IndexOf(control)); }
    std::optional<Id> ControlOf(int commandId) const;
    std::optional<Id> ControlOf(HWND control) const;
    std::vector<Id> TabOrder() const;

private:
    // The messages every window answers alike; the rest go on to Handle.
    LRESULT Receive(UINT msg, WPARAM wp, LPARAM lp) override;
    // Every event of the window reaches its handler here, through the error guard: true when a
    // handler ran, and for a drop when it took the files.
    template <typename Input>
    bool Raise(Id control, Input input);
    void Drop(HDROP drop);
    void Make(Id control, DWORD extraStyle);
    // A control's place and size at the window's density; a drop-down list's with its open list.
    RECT Scaled(Id control) const;
    // Fonts, and places of the controls there are, for the window's density; before the
    // controls are made, so that each is made at its place with its font.
    void ApplyDpi(UINT dpi);
    void Fit(Id control, BOOL redraw);
    void SizeToText(Id control) const;
    // A Bars control's bar column, drawn as a bar with its text over it.
    LRESULT DrawBars(NMLVCUSTOMDRAW& draw) const;
    // WM_CTLCOLORSTATIC: labels draw only their text, the others the button face.
    LRESULT StaticColours(WPARAM dc, LPARAM control) const;
    // A user's click on a radio button: the control has checked itself already, so whether it
    // was the checked one comes from what the program last knew.
    void RadioClickedByUser(Id control);
    const WindowTable<Id>& table_;
    Logic* logic_ = nullptr;
    std::array<HWND, IndexOf(Id::Count)> hwnds_{};
    Font font_;
    std::array<Font, IndexOf(Id::Count)> ownFonts_; // controls with a font of their own
    std::optional<Id> checkedRadio_;                 // the radio button the program last knew checked
    PressedBy lastPress_ = PressedBy::Keyboard;
    bool activated_ = false;
};

} // namespace lumeto
