// SPDX-License-Identifier: MIT
#pragma once
// What the handler logic needs of a window and its controls. Each toolkit implements it; the
// logic itself knows no toolkit. Controls are named by the ids of the window's control table.

#include "ui/Form1Controls.h"
#include "ui/FitControls.h"
#include "ui/Form2Controls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

// Each window's table, found by the type of its ids.
constexpr const WindowTable<mainwindow::Control>& TableOf(mainwindow::Control) { return mainwindow::Controls; }
constexpr const WindowTable<tuningdialog::Control>& TableOf(tuningdialog::Control) { return tuningdialog::Controls; }
constexpr const WindowTable<fitwindow::Control>& TableOf(fitwindow::Control) { return fitwindow::Controls; }

template <typename Id>
class FormView {
public:
    using Control = Id;
    virtual ~FormView() = default;

    // An edit's or label's text, a button's caption, a list's current entry, the window caption.
    virtual std::string Text(Id control) const = 0;
    // Setting an edit's text runs its change handler, but only when the text differs.
    virtual void SetText(Id control, std::string_view text) = 0;
    virtual void SetHint(Id control, std::string_view hint) = 0;
    // What a screen reader names a control that has no caption beside it by.
    virtual void SetAccessibleName(Id control, std::string_view name) = 0;
    virtual bool Checked(Id control) const = 0;
    // Checking a radio button that was not checked unchecks the others of its group without
    // running their handlers, then runs its click handler; a check box's click handler runs on
    // every change of state. Setting the state a control already has runs nothing.
    virtual void SetChecked(Id control, bool checked) = 0;
    virtual bool Enabled(Id control) const = 0;
    virtual void SetEnabled(Id control, bool enabled) = 0;
    // Selects a list entry (-1: none) without running the list's change handler.
    virtual void SetItemIndex(Id list, int index) = 0;
    // The program gives the control the keyboard focus (now, or when its window is next active);
    // an edit has its whole text selected, so that typing replaces it.
    virtual void SetFocus(Id control) = 0;
    // The window's outer frame: left and top on the screen, outer width and height.
    virtual Rect Frame() const = 0;
    virtual void MoveFrameTo(int left, int top) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // A control's place and size within the window's client area, in the window's own pixels.
    virtual Rect Bounds(Id control) const = 0;
    // The window's texts are now those of `language`; a front end that tells the system the
    // language of what it shows (the page's lang) does so here.
    virtual void LanguageApplied(int /*language*/) {}
};

class TForm2;

class TuningDialogView : public FormView<tuningdialog::Control> {
public:
    // Shows the dialog modally, the main window disabled, until Close.
    virtual void ShowModal() = 0;
    virtual void Close() = 0;
};

// What the calculator hands the fit window as it opens: the films where they were dropped, and
// its size, audio rate and mode as they stand.
struct FitStart {
    std::vector<std::string> Films;
    std::string SizeText;
    std::string AudioText;
    bool OnePass = false;
    // The language of the main window's list.
    int Language = 0;
};

// How a press of a button came: a mouse click, or a key on the focused button.
enum class PressedBy { Pointer, Keyboard };

class MainWindowView : public FormView<mainwindow::Control> {
public:
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // False where a program may not place its windows, and so cannot know where they are (Wayland).
    virtual bool CanPlaceWindows() const = 0;
    // How the button being pressed now was pressed.
    virtual PressedBy LastPress() const = 0;
    virtual void PopupCdMenu(int screenX, int screenY) = 0;
    // A new, hidden tuning dialog whose events go to `handlers`.
    virtual std::unique_ptr<TuningDialogView> CreateTuningDialog(TForm2& handlers) = 0;
    // Opens the fit window, or brings it forward, with `start`; where films cannot be made to
    // fit here (a page), says where they can.
    virtual void OpenFit(const FitStart& start) = 0;
    // The main window's language changed: a fit window that is open follows it.
    virtual void FitLanguage(int /*language*/) {}
    // Where a fit runs, asks whether to stop it, and stops it; false where the user would
    // rather it went on, and the program does not end.
    virtual bool MayEnd() { return true; }
};

} // namespace lumeto
