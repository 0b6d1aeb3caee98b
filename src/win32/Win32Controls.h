// SPDX-License-Identifier: MIT
#pragma once
// The controls of one Win32 window behind the toolkit-neutral view. Win32 does not give the
// rules the handlers expect, so this layer does: an edit is set only when its text differs
// (WM_SETTEXT would notify even for the same text), and a radio button or the check box changed
// from the program runs its click handler, which BM_SETCHECK never does.

#include "FormView.h"
#include "Layout.h"
#include "Win32Text.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <span>
#include <string>
#include <vector>

namespace lumeto {

struct Win32Control {
    HWND Hwnd = nullptr;
    ControlKind Kind = ControlKind::Label;
    ControlGeometry Place;     // at 96 dots per inch, within the window's client area
    bool GrowsWithText = false; // a label sized to its text
};

// One window's controls: creation from a layout, scaling by the window's DPI, and the view.
class Win32ControlSet {
public:
    HWND Window = nullptr;
    HWND Tooltip = nullptr;
    UINT Dpi = 96;
    std::map<std::string, Win32Control, std::less<>> Controls;
    std::vector<std::string> ByIdOrder; // control id - FirstId -> name
    std::string CheckedRadio;           // the radio button the program last knew checked
    HFONT Font = nullptr;
    std::map<std::string, HFONT, std::less<>> OwnFonts; // controls with a font of their own, by pixel height
    std::map<HWND, std::wstring> Hints;

    static constexpr int FirstId = 100;

    int Scale(int v) const { return MulDiv(v, static_cast<int>(Dpi), 96); }
    const Win32Control* Find(std::string_view name) const;
    HWND Hwnd(std::string_view name) const;
    std::string NameOf(int id) const;
    // Creates a control; `place` is relative to the window's client area.
    HWND Create(std::string_view name, ControlGeometry place, DWORD extraStyle = 0);
    // Fonts, and places of the controls there are, for the window's DPI; before the controls are
    // made, so that each is made at its place with its font.
    void ApplyDpi(UINT dpi, const std::map<std::string, int, std::less<>>& fontPixels);
    // A control's font and the settings that go with it.
    void Fit(std::string_view name, Win32Control& c, BOOL redraw);
    void SizeToText(Win32Control& c) const;
    // The tooltip is made when the pointer first comes over the window: until then a hint is
    // only kept, and a start-up without the pointer there does not pay for a pop-up window.
    void SetHint(HWND control, std::wstring hint);
    void MakeTooltip();
    // A plain window keeps no focused control across activations, as a dialog does. So the
    // message loop notes the control that has the keyboard after each message, and when the
    // window is active again (after another program, a message box, the tuning dialog) the
    // focus goes back to it, or to the first stop of `tabOrder` when none had it yet.
    HWND Focused = nullptr;
    void NoteFocus();
    void FollowActivation(WPARAM wp, std::span<const std::string_view> tabOrder);
    // The program gives a control the focus (now, when `now`): an edit's whole text is selected.
    void GiveFocus(std::string_view name, bool now);
    // WM_CTLCOLORSTATIC: labels draw only their text, the others the button face.
    LRESULT StaticColours(WPARAM dc, LPARAM control) const;
    void Repaint(HWND control) const;
    ~Win32ControlSet();
};

template <typename View>
class Win32Controls : public View {
public:
    Win32ControlSet Set;

    std::string Text(std::string_view control) const override
    {
        if (control.empty())
            return WindowText(Set.Window);
        const Win32Control* c = Set.Find(control);
        if (!c)
            return {};
        if (c->Kind == ControlKind::List) {
            const LRESULT i = SendMessageW(c->Hwnd, CB_GETCURSEL, 0, 0);
            if (i == CB_ERR)
                return {};
            std::wstring w(static_cast<std::size_t>(SendMessageW(c->Hwnd, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            w.resize(static_cast<std::size_t>(SendMessageW(c->Hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(w.data()))));
            return Narrow(w);
        }
        return WindowText(c->Hwnd);
    }

    void SetText(std::string_view control, std::string_view text) override
    {
        HWND h = control.empty() ? Set.Window : Set.Hwnd(control);
        if (!h || WindowText(h) == text)
            return;
        auto it = Set.Controls.find(control);
        const bool label = it != Set.Controls.end() && it->second.Kind == ControlKind::Label;
        if (label)
            Set.Repaint(h); // where the old text was
        SetWindowTextW(h, Widen(text).c_str());
        if (label && it->second.GrowsWithText)
            Set.SizeToText(it->second);
        if (label)
            Set.Repaint(h);
    }

    void SetHint(std::string_view control, std::string_view hint) override
    {
        if (HWND h = Set.Hwnd(control))
            Set.SetHint(h, Widen(hint));
    }

    bool Checked(std::string_view control) const override
    {
        HWND h = Set.Hwnd(control);
        return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    void SetChecked(std::string_view control, bool checked) override
    {
        const Win32Control* c = Set.Find(control);
        if (!c || Checked(control) == checked)
            return;
        if (c->Kind == ControlKind::Radio) {
            if (!checked) {
                SendMessageW(c->Hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
                if (Set.CheckedRadio == control)
                    Set.CheckedRadio.clear();
                return;
            }
            // The others of the group first, without their handlers.
            for (const auto& [name, other] : Set.Controls)
                if (other.Kind == ControlKind::Radio && name != control)
                    SendMessageW(other.Hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
            Set.CheckedRadio = std::string(control);
        }
        SendMessageW(c->Hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        RunClick(control);
    }

    bool Enabled(std::string_view control) const override
    {
        HWND h = Set.Hwnd(control);
        return h && IsWindowEnabled(h);
    }

    void SetEnabled(std::string_view control, bool enabled) override
    {
        if (HWND h = Set.Hwnd(control))
            EnableWindow(h, enabled);
    }

    void SetItemIndex(std::string_view list, int index) override
    {
        if (HWND h = Set.Hwnd(list))
            SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    void SetFocus(std::string_view control) override
    {
        Set.GiveFocus(control, IsWindowVisible(Set.Window));
    }

    WindowRect Frame() const override
    {
        RECT r{};
        GetWindowRect(Set.Window, &r);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    void MoveFrameTo(int left, int top) override
    {
        SetWindowPos(Set.Window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    int ClientWidth() const override
    {
        RECT r{};
        GetClientRect(Set.Window, &r);
        return r.right;
    }

    int ClientHeight() const override
    {
        RECT r{};
        GetClientRect(Set.Window, &r);
        return r.bottom;
    }

    WindowRect Bounds(std::string_view control) const override
    {
        HWND h = Set.Hwnd(control);
        if (!h)
            return {};
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(HWND_DESKTOP, Set.Window, reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

protected:
    // The click handler of a radio button or the check box.
    virtual void RunClick(std::string_view control) = 0;

    // A user's click on a radio button: the control has checked itself already, so whether it
    // was the checked one comes from what the program last knew.
    void RadioClickedByUser(std::string_view control)
    {
        if (Set.CheckedRadio == control)
            return;
        Set.CheckedRadio = std::string(control);
        RunClick(control);
    }

};

} // namespace lumeto
