// SPDX-License-Identifier: MIT
#pragma once
// What the handler logic needs of a window and its controls. Each toolkit implements it; the
// logic itself knows no toolkit. Controls are named as in the window's control table ("Edit1");
// the empty name is the window itself.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumeto {

struct WindowRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class FormView {
public:
    virtual ~FormView() = default;

    // An edit's or label's text, a button's caption, a list's current entry, the window caption.
    virtual std::string Text(std::string_view control) const = 0;
    // Setting an edit's text runs its change handler, but only when the text differs.
    virtual void SetText(std::string_view control, std::string_view text) = 0;
    virtual void SetHint(std::string_view control, std::string_view hint) = 0;
    // What a screen reader names a control that has no caption beside it by, where the toolkit
    // lets a program say so.
    virtual void SetAccessibleName(std::string_view /*control*/, std::string_view /*name*/) {}
    virtual bool Checked(std::string_view control) const = 0;
    // Checking a radio button that was not checked unchecks the others of its group without
    // running their handlers, then runs its click handler; a check box's click handler runs on
    // every change of state. Setting the state a control already has runs nothing.
    virtual void SetChecked(std::string_view control, bool checked) = 0;
    virtual bool Enabled(std::string_view control) const = 0;
    virtual void SetEnabled(std::string_view control, bool enabled) = 0;
    // Selects a list entry (-1: none) without running the list's change handler.
    virtual void SetItemIndex(std::string_view list, int index) = 0;
    // The program gives the control the keyboard focus (now, or when its window is next active);
    // an edit has its whole text selected, so that typing replaces it.
    virtual void SetFocus(std::string_view control) = 0;
    // The window's outer frame: left and top on the screen, outer width and height.
    virtual WindowRect Frame() const = 0;
    virtual void MoveFrameTo(int left, int top) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // A control's place and size within the window's client area, in the window's own pixels.
    virtual WindowRect Bounds(std::string_view control) const = 0;
};

class TForm2;

class TuningDialogView : public FormView {
public:
    // Shows the dialog modally, the main window disabled, until Close.
    virtual void ShowModal() = 0;
    virtual void Close() = 0;
};

class MainWindowView : public FormView {
public:
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // False where a program may not place its windows, and so cannot know where they are (Wayland).
    virtual bool CanPlaceWindows() const = 0;
    virtual void PopupCdMenu(int screenX, int screenY) = 0;
    // A new, hidden tuning dialog whose events go to `handlers`.
    virtual std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) = 0;
};

} // namespace lumeto
