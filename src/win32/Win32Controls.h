// SPDX-License-Identifier: MIT
#pragma once
// One Win32 window's controls, made from its control table and kept by id, behind the
// toolkit-neutral view. Win32 does not give the rules the handlers expect, so this layer does:
// an edit is set only when its text differs (WM_SETTEXT would notify even for the same text),
// and a radio button or the check box changed from the program runs its click handler, which
// BM_SETCHECK never does.

#include "Application.h"
#include "Bindings.h"
#include "ControlTable.h"
#include "FormView.h"
#include "Win32Text.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumeto {

// The general error report: a stop box titled with the application title, showing `text`.
void ShowErrorReport(std::string_view text);

// A GDI font, freed with its owner.
class Font {
public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    ~Font()
    {
        if (font_)
            DeleteObject(font_);
    }
    Font(Font&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    Font& operator=(Font&& other) noexcept
    {
        std::swap(font_, other.font_);
        return *this;
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// What every window of the program keeps whatever its controls: the window, its density, its
// hints and the control that had the keyboard last. The message loop reaches it through a
// property of the window.
class Win32Window {
public:
    Win32Window() = default;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    virtual ~Win32Window() = default;

    HWND Hwnd() const { return window_; }
    HWND Tooltip() const { return tooltip_; }
    UINT Dpi() const { return dpi_; }
    int Scale(int v) const { return MulDiv(v, static_cast<int>(dpi_), 96); }
    // The window the message `msg` is for, when it is one of the program's.
    static Win32Window* Of(HWND top);

    // A plain window keeps no focused control across activations, as a dialog does. So the
    // message loop notes the control that has the keyboard after each message, and when the
    // window is active again (after another program, a message box, the tuning dialog) the
    // focus goes back to it, or to the first tab stop when none had it yet.
    void NoteFocus();

protected:
    void Attach(HWND window);
    void SetDpi(UINT dpi) { dpi_ = dpi; }
    // The tooltip is made when the pointer first comes over the window: until then a hint is
    // only kept, and a start-up without the pointer there does not pay for a pop-up window.
    void SetHint(HWND control, std::wstring hint);
    void MakeTooltip();
    void Repaint(HWND control) const;
    // The control to give the keyboard back to when the window is active again.
    void Remember(HWND control) { focused_ = control; }
    HWND Remembered() const { return focused_; }

private:
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND focused_ = nullptr;
    UINT dpi_ = 96;
    std::map<HWND, std::wstring> hints_;
};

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
    ControlPlace Place(Id control) const { return table_.ClientPlace(control); }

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
    WindowRect Frame() const override;
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    WindowRect Bounds(Id control) const override;

protected:
    explicit Win32Controls(const WindowTable<Id>& table) : table_(table) {}
    ~Win32Controls() override;

    // Registers the window's class once and makes the window (hidden) and every control of its
    // table, each at its place with its font; `owner` owns the new window.
    void Create(const wchar_t* className, HWND owner, DWORD exStyle, Logic& logic);
    // What the window's procedure hands on after the messages every window answers alike.
    virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // Runs the handler of a control's event, if it has one, through the error guard.
    void Run(Id control, Event on);
    void Command(int id, int code);
    // The program gives a control the focus (now, when `now`): an edit's whole text is selected.
    void GiveFocus(Id control, bool now);
    void FollowActivation(WPARAM wp);
    int CommandId(Id control) const { return FirstId + static_cast<int>(IndexOf(control)); }
    std::optional<Id> ControlOf(int commandId) const;
    std::optional<Id> ControlOf(HWND control) const;
    std::vector<Id> TabOrder() const;

    Logic* logic_ = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleShared(UINT msg, WPARAM wp, LPARAM lp);
    void Make(Id control, DWORD extraStyle);
    // Fonts, and places of the controls there are, for the window's density; before the
    // controls are made, so that each is made at its place with its font.
    void ApplyDpi(UINT dpi);
    void Fit(Id control, BOOL redraw);
    void SizeToText(Id control) const;
    // WM_CTLCOLORSTATIC: labels draw only their text, the others the button face.
    LRESULT StaticColours(WPARAM dc, LPARAM control) const;
    // A user's click on a radio button: the control has checked itself already, so whether it
    // was the checked one comes from what the program last knew.
    void RadioClickedByUser(Id control);
    // The click handler of a radio button or the check box changed by the program.
    void RunClick(Id control) { Run(control, Event::Click); }

    const WindowTable<Id>& table_;
    std::array<HWND, IndexOf(Id::Count)> hwnds_{};
    Font font_;
    std::array<Font, IndexOf(Id::Count)> ownFonts_; // controls with a font of their own
    std::optional<Id> checkedRadio_;                 // the radio button the program last knew checked
    bool activated_ = false;
};

} // namespace lumeto
