// SPDX-License-Identifier: MIT
#pragma once
// The definitions of Win32Controls, for the windows that instantiate it: the program's two, and
// the tests' probes of the dispatcher.

#include "win32/Win32Controls.h"

#include "win32/Win32ErrorReport.h"
#include "win32/Win32Text.h"
#include "core/Utf.h"
#include "ui/Application.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>
// The accessibility GUIDs are defined where this is included rather than taken from a library
// that also holds other copies of them.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>

namespace lumeto {

namespace win32detail {

// Builds a window and its child controls from a table of rows, turns the window's messages into
// events for the logic object, and lets that logic read and change the controls. Create makes the
// window, sets fonts and scale with ApplyDpi, then makes the children with Make, which keeps each
// handle in hwnds_ at the index of its Id. Messages come in at Receive, which answers some itself,
// passes control notifications to Command and leaves others to Handle. Handlers run through Raise,
// which needs logic_ to be set. ApplyDpi must run before Make, because Fit uses the fonts it
// creates.
inline LRESULT CALLBACK LogKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR)
{
    // WM_NCDESTROY is the last message the control gets, so the subclass has to come off here; the
    // message itself still goes down the chain below.
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(h, &LogKeys, id);
    const LRESULT code = DefSubclassProc(h, msg, wp, lp);
    // With these two bits cleared, the dialog manager acts on Tab, Enter and Escape itself. The
    // other bits pass unchanged: an answer of 0x8F becomes 0x89, which still asks for the arrows.
    return msg == WM_GETDLGCODE ? code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB) : code;
}

inline constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION; // fixed border, no title-bar buttons, no system menu
// Posted by the window to itself. Win32FitWindow gets its own WM_APP + 2 through the same Receive,
// so the two numbers have to differ.
inline constexpr UINT StartupMessage = WM_APP + 1;

// Takes a client size drawn for 96 dpi and gives the outer size in pixels. At 144 dpi a client
// area of 400 by 300 becomes 600 by 450, and the caption and borders for that dpi are added to it.
// The style has to be the one the window is made with, or the client area comes out a different
// size.
inline SIZE OuterSize(int clientWidth, int clientHeight, UINT dpi)
{
    RECT r{0, 0, MulDiv(clientWidth, static_cast<int>(dpi), 96), MulDiv(clientHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&r, FormStyle, FALSE, 0, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

// Leaving a field means the focus moving to another control of the same window, not another
// window (a message box, the dialog, another program) taking it.
inline bool FocusStaysIn(HWND window)
{
    // GetFocus gives null when the focus is with another program. A message box of this thread has
    // a focus window, but its root is the box and not this window.
    HWND focus = GetFocus();
    return focus && focus != window && GetAncestor(focus, GA_ROOT) == window;
}

// The files of a drop, as the system's own paths; the drop is done with.
inline std::vector<std::string> DroppedPaths(HDROP drop)
{
    std::vector<std::string> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the closing null, and the second needs room for
        // it and returns what it copied. A path of 10 characters is read into 11 and cut back to
        // 10.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Narrow(path));
    }
    // Frees the memory behind the handle, so the names must have been copied out by now.
    DragFinish(drop);
    return paths;
}

} // namespace win32detail

// ---- Making the window from its table

template <typename View, typename Logic>
Win32Controls<View, Logic>::~Win32Controls()
{
    Destroy();
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Create(HWND owner, Logic& logic)
{
    using namespace win32detail;
    // Set before the window is made, because Windows already sends messages during CreateWindowExW
    // and Raise dereferences this pointer.
    logic_ = &logic;
    const ControlRow<Id>& w = table_.Window();
    // A window's class is named after its window, as the form classes are.
    const std::wstring className = L"T" + Widen(w.Name);
    RegisterFormClass(className.c_str());
    const SIZE outer = OuterSize(w.At.Width, w.At.Height, GetDpiForSystem());
    // Windows sends WM_DROPFILES only to a window with this style.
    const DWORD exStyle = TakesDrops<Logic>(Id{}) ? WS_EX_ACCEPTFILES : 0;
    // The last argument reaches the window procedure as a void pointer, which must be turned back
    // into the very type it was made from; hence the explicit cast to the base class.
    CreateWindowExW(exStyle, className.c_str(), Widen(w.Text).c_str(), FormStyle, w.At.Left, w.At.Top, outer.cx,
                    outer.cy, owner, nullptr, GetModuleHandleW(nullptr), static_cast<Win32Window*>(this));
    // The result of the call is not kept, so Hwnd() must have been set while the window was being
    // created.
    if (!Hwnd())
        throw std::runtime_error("The window " + std::string(w.Name) + " could not be created");
    // Comes before the first Make, which places each control by this scale and gives it one of
    // these fonts. No child exists yet, so the loop over the handles finds nothing to move.
    ApplyDpi(GetDpiForWindow(Hwnd()));

    // Creation order is what Windows goes by: the group boxes first, so they are drawn under
    // their contents; then the tab stops in Tab order, each caption just before its field,
    // which is how screen readers find a field's name; then the rest. A radio button after one
    // of its own group continues the group, so that the arrows move between them.
    for (const ControlRow<Id>& row : table_.Rows)
        if (row.Kind == ControlKind::Group)
            Make(row.Control, 0);
    const std::vector<Id> stops = TabOrder();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const ControlRow<Id>& row = table_[stops[i]];
        // Id{} is the zero value. Here it means that the field has no caption; in Raise and
        // HasHandler it stands for the window itself.
        if (row.Caption != Id{})
            Make(row.Caption, 0);
        // WS_GROUP starts a group that lasts until the next control with that style. Of three
        // radio buttons in a row with one parent, the first gets it and the other two do not; the
        // button after them gets it again and so ends the group.
        const bool continuesGroup = row.Kind == ControlKind::Radio && i > 0 &&
                                    table_[stops[i - 1]].Kind == ControlKind::Radio &&
                                    table_[stops[i - 1]].Parent == row.Parent;
        Make(row.Control, continuesGroup ? 0 : WS_GROUP);
    }
    // A label that served as a caption already has its handle from the loop above. Without that
    // test it would be made a second time.
    for (const ControlRow<Id>& row : table_.Rows)
        if ((row.Kind == ControlKind::Label || row.Kind == ControlKind::Progress) && !hwnds_[IndexOf(row.Control)])
            Make(row.Control, 0);
    // The lists exist by now. SendMessageW returns after the list has copied the string, so the
    // widened temporary lives long enough.
    for (const ControlRow<Id>& row : table_.Rows)
        for (const char* item : row.Items)
            SendMessageW(Hwnd(row.Control), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

// Makes one child window from its row, keeps its handle, and lets Fit give it font and measures.
// The kinds for the window and the menus return early, so their places in hwnds_ stay empty. The
// extra style is WS_GROUP or nothing, as Create decides from the Tab order.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::Make(Id control, DWORD extraStyle)
{
    const ControlRow<Id>& row = table_[control];
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | extraStyle | (row.Tab >= 0 ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    switch (row.Kind) {
    case ControlKind::Edit:
        cls = L"EDIT";
        style |= ES_AUTOHSCROLL | ES_LEFT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Label:
        // Transparent: a caption box that reaches under a field must not hide it. A plain
        // static wraps its text by itself.
        style |= SS_NOPREFIX | (row.Centred ? SS_CENTER : SS_LEFT);
        exStyle = WS_EX_TRANSPARENT;
        break;
    case ControlKind::Button:
        cls = L"BUTTON";
        style |= row.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case ControlKind::Radio:
        cls = L"BUTTON";
        style |= BS_AUTORADIOBUTTON;
        break;
    case ControlKind::Check:
        cls = L"BUTTON";
        style |= BS_AUTOCHECKBOX;
        break;
    case ControlKind::List:
        cls = L"COMBOBOX";
        style |= WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
    case ControlKind::Group:
        cls = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    case ControlKind::Progress:
        cls = PROGRESS_CLASSW;
        break;
    case ControlKind::Log:
        cls = L"EDIT";
        // Without ES_AUTOHSCROLL a long line wraps at the edge of the control, which is why a
        // vertical scroll bar is enough.
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Bars:
        cls = WC_LISTVIEWW;
        style |= LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER | LVS_SINGLESEL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Window:
    case ControlKind::Menu:
    case ControlKind::MenuItem:
        return;
    }
    const RECT r = Scaled(control);
    // For a child window the menu argument is its command number. Windows sends it back in
    // WM_COMMAND, where ControlOf turns it into the Id again.
    hwnds_[IndexOf(control)] =
        CreateWindowExW(exStyle, cls, Widen(row.Text).c_str(), style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandId(control))),
                        GetModuleHandleW(nullptr), nullptr);
    // A multi-line edit takes every key in a dialog, Tab and Escape too: the read-only log would
    // hold the keyboard. It keeps its arrows and gives the window the rest.
    if (row.Kind == ControlKind::Log)
        SetWindowSubclass(hwnds_[IndexOf(control)], &win32detail::LogKeys, 1, 0);
    if (row.Kind == ControlKind::Bars) {
        HWND list = hwnds_[IndexOf(control)];
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
        // The columns must exist before Fit sets their widths at the end of this method, and
        // before SetBarRow writes texts into them.
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW c{};
            c.mask = LVCF_SUBITEM;
            c.iSubItem = column;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
        }
    }
    Fit(control, FALSE);
}

template <typename View, typename Logic>
RECT Win32Controls<View, Logic>::Scaled(Id control) const
{
    const Rect p = Place(control);
    // A drop-down list's height is that of its open list.
    const int height = table_[control].Kind == ControlKind::List ? p.Height + OpenListHeight : p.Height;
    // Position and size are scaled apart, so two controls of equal width in the table are equally
    // wide in pixels wherever they stand.
    return {Scale(p.Left), Scale(p.Top), Scale(p.Left) + Scale(p.Width), Scale(p.Top) + Scale(height)};
}

// Makes the fonts for a new density, then places and fits each control that exists. Create calls
// it before there are controls, and WM_DPICHANGED when the window meets another density. The scale
// is set first because the sizes below are worked out from it.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::ApplyDpi(UINT dpi)
{
    SetDpi(dpi);
    // The old fonts go once the controls have the new ones.
    Font font = CreateUiFont(PointsToPixels(WindowFontPoints, static_cast<int>(dpi)));
    std::array<Font, IndexOf(Id::Count)> own;
    for (const ControlRow<Id>& row : table_.Rows)
        if (row.FontPixels)
            own[IndexOf(row.Control)] = CreateUiFont(Scale(row.FontPixels));
    // After the swaps the two locals hold the previous fonts, and their destructors free them when
    // the method ends. By then the loop has sent each control its new font, so none is left
    // drawing with a deleted one.
    std::swap(font_, font);
    std::swap(ownFonts_, own);
    for (const ControlRow<Id>& row : table_.Rows) {
        HWND h = hwnds_[IndexOf(row.Control)];
        if (!h)
            continue;
        const RECT r = Scaled(row.Control);
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        Fit(row.Control, TRUE);
    }
}

// Applies what depends on font and scale, so it runs when a control is made and again from
// ApplyDpi. The font goes first because SizeToText, at the end, asks the control for it.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::Fit(Id control, BOOL redraw)
{
    const ControlRow<Id>& row = table_[control];
    HWND h = Hwnd(control);
    const Font& own = ownFonts_[IndexOf(control)];
    // A row without a font size of its own has an empty Font in ownFonts_, and then the window's
    // shared font is used.
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(own.Get() ? own.Get() : font_.Get()), redraw);
    // Item -1 is the closed field of the list, not one of its entries. Where Scale(21) is 21 the
    // field becomes 15 pixels high; the 6 comes off after scaling and does not grow with the
    // density.
    if (row.Kind == ControlKind::List)
        SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(21) - 6);
    // Margins from the font's own metrics can cut the first digit of a narrow face.
    if (row.Kind == ControlKind::Edit)
        SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(2), Scale(2)));
    // A Bars control's columns: the name, the bar, and how it stands in what is left.
    if (row.Kind == ControlKind::Bars) {
        SendMessageW(h, LVM_SETCOLUMNWIDTH, 0, Scale(170));
        SendMessageW(h, LVM_SETCOLUMNWIDTH, 1, Scale(110));
        // For the last column this value means the width that remains, so the two columns before
        // it must have theirs first.
        SendMessageW(h, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
    }
    if (row.SizedToText)
        SizeToText(control);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SizeToText(Id control) const
{
    HWND h = Hwnd(control);
    HDC dc = GetDC(h);
    // A fresh device context holds the system font, so the control's own must be selected or the
    // text is measured in the wrong face. The old one is put back before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    RECT r{0, 0, 0, 0};
    // An empty text is measured as one space to get the height of a line. The control then becomes
    // 0 wide but keeps that height.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    SetWindowPos(h, nullptr, 0, 0, text.empty() ? 0 : r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

template <typename View, typename Logic>
std::vector<typename Win32Controls<View, Logic>::Id> Win32Controls<View, Logic>::TabOrder() const
{
    std::vector<Id> stops;
    for (int place = 0; place < table_.TabStops(); ++place)
        stops.push_back(table_.TabStop(place));
    return stops;
}

// Finds the control for a command number: FirstId + 3 gives the Id with the value 3. FirstId
// itself would be the window, so it gives nothing, as do lower numbers and those from FirstId +
// Count upwards.
template <typename View, typename Logic>
std::optional<typename Win32Controls<View, Logic>::Id> Win32Controls<View, Logic>::ControlOf(int commandId) const
{
    const int i = commandId - FirstId;
    if (i <= 0 || i >= static_cast<int>(IndexOf(Id::Count)))
        return std::nullopt;
    return static_cast<Id>(i);
}

template <typename View, typename Logic>
std::optional<typename Win32Controls<View, Logic>::Id> Win32Controls<View, Logic>::ControlOf(HWND control) const
{
    const auto found = std::find(hwnds_.begin(), hwnds_.end(), control);
    // Places of hwnds_ without a control hold null, so a search for null would find one of them;
    // it is turned away here.
    if (!control || found == hwnds_.end())
        return std::nullopt;
    return static_cast<Id>(found - hwnds_.begin());
}

// ---- Messages

template <typename View, typename Logic>
LRESULT Win32Controls<View, Logic>::Receive(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETCURSOR:
        // Sent here for the pointer over any control of the window.
        MakeTooltip();
        return DefWindowProcW(Hwnd(), msg, wp, lp);
    case WM_CTLCOLORSTATIC:
        return StaticColours(wp, lp);
    case WM_NOTIFY: {
        // Each notification begins with an NMHDR, so its code and sender can be read first. Other
        // kinds of control send NM_CUSTOMDRAW with other structures, and the cast to the list
        // view's is right only for a Bars control.
        auto* told = reinterpret_cast<NMHDR*>(lp);
        if (told->code == NM_CUSTOMDRAW)
            if (const std::optional<Id> id = ControlOf(told->hwndFrom); id && table_[*id].Kind == ControlKind::Bars)
                return DrawBars(*reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
        return Handle(msg, wp, lp);
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another density: lay out and size anew, at the place Windows suggests.
        ApplyDpi(HIWORD(wp));
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(Hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DROPFILES:
        Drop(reinterpret_cast<HDROP>(wp));
        return 0;
    case WM_ACTIVATE:
        FollowActivation(wp);
        // The start-up sequence runs on the first activation, after the activation itself.
        if (LOWORD(wp) != WA_INACTIVE && HasHandler<Logic>(Id{}, Event::Activate) && !activated_) {
            // Set when the message is posted, not when it is handled, so a second activation in
            // between does not post another.
            activated_ = true;
            PostMessageW(Hwnd(), win32detail::StartupMessage, 0, 0);
        }
        return 0;
    case win32detail::StartupMessage:
        Raise(Id{}, Event::Activate);
        return 0;
    case WM_COMMAND:
        // The dialog manager's Enter and Escape, where no control had a use for them: the
        // default button, and the window's Escape handler.
        if (lp == 0 && HIWORD(wp) == 0 && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
            // Escape is raised on the window. Enter becomes a click on the row marked Default, and
            // a disabled default button gets none, just as it would get none from the mouse.
            if (LOWORD(wp) == IDCANCEL)
                Raise(Id{}, Event::Escape);
            else
                for (const ControlRow<Id>& row : table_.Rows)
                    if (row.Default && IsWindowEnabled(Hwnd(row.Control)))
                        Raise(row.Control, Event::Click);
            return 0;
        }
        Command(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_CLOSE:
        // A close request from outside: the window's handler for it, or the end without one.
        if (!Raise(Id{}, Event::Close))
            DestroyWindow(Hwnd());
        return 0;
    default:
        return Handle(msg, wp, lp);
    }
}

// Runs a handler under Guarded, with ShowErrorReport to show what went wrong, because an exception
// must not unwind through the system code that called the window procedure. The result is
// Dispatch's answer, by which WM_CLOSE knows whether a handler took the request.
template <typename View, typename Logic>
template <typename Input>
bool Win32Controls<View, Logic>::Raise(Id control, Input input)
{
    bool ran = false;
    Guarded(ShowErrorReport, [&] { ran = Dispatch(*logic_, control, input); });
    return ran;
}

// PumpMessages calls this with a message before it is dispatched, so lastPress_ is already up to
// date when the handler of that press or click runs. A mere move of the mouse counts as the
// pointer too.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::SeeInput(const MSG& msg)
{
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        lastPress_ = PressedBy::Pointer;
        // The coordinates are relative to the client area of the control under the pointer, in
        // pixels. The two macros keep the sign, so a position left of or above the control comes
        // out negative.
        if (msg.message == WM_MOUSEMOVE)
            if (const std::optional<Id> over = ControlOf(msg.hwnd); over && FollowsPointer<Logic>(*over))
                Raise(*over, PointerMove{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
    } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        lastPress_ = PressedBy::Keyboard;
    }
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Drop(HDROP drop)
{
    // The paths are copied and the drop is finished before the handler runs, so the handler does
    // not depend on the drop's handle.
    const std::vector<DroppedItem> items = LocalDroppedItems(win32detail::DroppedPaths(drop));
    Raise(Id{}, FileDrop{items});
}

// Turns a control's notification into an event. Numbers that belong to no control, and codes not
// named here, are dropped. Win32Form1::PopupCdMenu also calls it directly, with code 0, for a
// chosen menu item.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::Command(int id, int code)
{
    const std::optional<Id> control = ControlOf(id);
    if (!control)
        return;
    switch (table_[*control].Kind) {
    case ControlKind::Edit:
        // The edit control sends EN_CHANGE for SetWindowTextW too, so a text set by the program
        // through SetText raises Change just as typing does.
        if (code == EN_CHANGE)
            Raise(*control, Event::Change);
        else if (code == EN_KILLFOCUS && win32detail::FocusStaysIn(Hwnd()))
            Raise(*control, Event::Exit);
        break;
    case ControlKind::List:
        if (code == CBN_SELCHANGE)
            Raise(*control, Event::Pick);
        break;
    case ControlKind::Radio:
        if (code == BN_CLICKED)
            RadioClickedByUser(*control);
        break;
    case ControlKind::Check:
    case ControlKind::Button:
        if (code == BN_CLICKED)
            Raise(*control, Event::Click);
        break;
    case ControlKind::MenuItem:
        Raise(*control, Event::Click);
        break;
    default:
        break;
    }
}

// A radio button reports a click even when it is already the checked one. Comparing with
// checkedRadio_, which SetChecked keeps as well, lets the handler run only on a change.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::RadioClickedByUser(Id control)
{
    if (checkedRadio_ == control)
        return;
    // Stored before the handler runs, so that a further click report for the same button during
    // the handler is ignored.
    checkedRadio_ = control;
    Raise(control, Event::Click);
}

// Selects the whole text of an edit field and remembers the control. Without `now` the focus
// itself does not move; FollowActivation gives it to the remembered control when the window
// becomes active.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::GiveFocus(Id control, bool now)
{
    HWND h = Hwnd(control);
    if (table_[control].Kind == ControlKind::Edit)
        SendMessageW(h, EM_SETSEL, 0, -1);
    Remember(h);
    if (now)
        ::SetFocus(h);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::FollowActivation(WPARAM wp)
{
    // On leaving, the focused control is noted. On return the focus goes back to it, or to the
    // first usable stop in Tab order if it has since been disabled, hidden or destroyed.
    if (LOWORD(wp) == WA_INACTIVE) {
        NoteFocus();
        return;
    }
    if (HIWORD(wp)) // minimised
        return;
    const auto usable = [](HWND h) { return h && IsWindow(h) && IsWindowEnabled(h) && IsWindowVisible(h); };
    if (usable(Remembered())) {
        ::SetFocus(Remembered());
        return;
    }
    for (Id stop : TabOrder())
        if (usable(Hwnd(stop))) {
            GiveFocus(stop, true);
            return;
        }
}

// A label gets the empty brush, so whatever lies behind it shows through. Other controls that ask,
// such as the read-only log, get the button face colour. Both brushes belong to the system and
// must not be deleted.
template <typename View, typename Logic>
LRESULT Win32Controls<View, Logic>::StaticColours(WPARAM dc, LPARAM control) const
{
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    const std::optional<Id> id = ControlOf(reinterpret_cast<HWND>(control));
    if (id && table_[*id].Kind == ControlKind::Label)
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The list asks in stages: first for the whole list, then for each row, then for each cell. The
// next stage comes only if the answer requests it. Only the cell in column 1 is drawn here; the
// others are left to the list.
template <typename View, typename Logic>
LRESULT Win32Controls<View, Logic>::DrawBars(NMLVCUSTOMDRAW& draw) const
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    if (draw.iSubItem != 1)
        return CDRF_DODEFAULT;
    HWND list = draw.nmcd.hdr.hwndFrom;
    const auto item = static_cast<int>(draw.nmcd.dwItemSpec);
    RECT cell{};
    // The message reads its question from the rectangle it fills: the column goes into `top` and
    // the wanted part into `left`.
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell)))
        return CDRF_DODEFAULT;
    HDC dc = draw.nmcd.hdc;
    FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
    RECT bar = cell;
    InflateRect(&bar, -Scale(2), -Scale(2));
    FrameRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&bar, -1, -1);
    // SetBarRow stored the steps as the row's lParam. The clamp keeps the filled part inside the
    // frame, and the wide type keeps the product below from overflowing. Half of ProgressSteps in
    // a bar 100 pixels wide fills 50.
    const auto steps = std::clamp(static_cast<long long>(draw.nmcd.lItemlParam), 0LL, static_cast<long long>(ProgressSteps));
    RECT done = bar;
    done.right = bar.left + static_cast<LONG>((bar.right - bar.left) * steps / ProgressSteps);
    // The system's progress bars' green, which reads under black text.
    HBRUSH green = CreateSolidBrush(RGB(6, 176, 37));
    FillRect(dc, &done, green);
    DeleteObject(green);
    wchar_t text[32] = {};
    LVITEMW get{};
    get.iSubItem = 1;
    get.pszText = text;
    get.cchTextMax = 32;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&get));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return CDRF_SKIPDEFAULT;
}

// ---- The view

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetBarRows(Id bars, const std::vector<BarRow>& rows)
{
    HWND list = Hwnd(bars);
    // Drawing is off while the rows are replaced, to avoid flicker. Nothing is painted in that
    // time, so the list has to be invalidated once drawing is on again.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // The row is inserted empty and filled afterwards, because SetBarRow ignores a row number
        // that the list does not have yet.
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(n);
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetBarRow(bars, n, rows[n]);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetBarRow(Id bars, std::size_t n, const BarRow& row)
{
    HWND list = Hwnd(bars);
    if (static_cast<LRESULT>(n) >= SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))
        return;
    // The number of steps lives in the row's lParam, where DrawBars and Text read it. The text of
    // column 1 is set separately, so both have to be written together.
    LVITEMW steps{};
    steps.mask = LVIF_PARAM;
    steps.iItem = static_cast<int>(n);
    steps.lParam = row.Steps;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&steps));
    // The array keeps the strings alive while the messages point into them. The list only reads
    // them, which is why casting away const does no harm.
    const std::wstring texts[] = {Widen(row.Name), Widen(BarText(row.Steps)), Widen(row.State)};
    for (int column = 0; column < 3; ++column) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t*>(texts[column].c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, n, reinterpret_cast<LPARAM>(&item));
    }
}

template <typename View, typename Logic>
std::string Win32Controls<View, Logic>::Text(Id control) const
{
    const ControlRow<Id>& row = table_[control];
    // A menu item has no window to ask, so its text comes from the table.
    if (row.Kind == ControlKind::MenuItem)
        return std::string(row.Text);
    HWND h = Hwnd(control);
    if (row.Kind == ControlKind::List) {
        const LRESULT i = SendMessageW(h, CB_GETCURSEL, 0, 0);
        if (i == CB_ERR)
            return {};
        std::wstring w(static_cast<std::size_t>(SendMessageW(h, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        w.resize(static_cast<std::size_t>(SendMessageW(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(w.data()))));
        return Narrow(w);
    }
    if (row.Kind == ControlKind::Bars) {
        // Each row a line: its name, its bar's steps and how it stands, between tabs.
        std::string text;
        const auto count = static_cast<int>(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0));
        for (int n = 0; n < count; ++n) {
            // Reads one cell, cutting it to the length that the message returns. The buffer holds
            // up to 1023 characters and the closing null.
            const auto cell = [&](int column) {
                std::wstring w(1024, L'\0');
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = w.data();
                item.cchTextMax = static_cast<int>(w.size());
                w.resize(static_cast<std::size_t>(SendMessageW(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&item))));
                return Narrow(w);
            };
            LVITEMW steps{};
            steps.mask = LVIF_PARAM;
            steps.iItem = n;
            SendMessageW(h, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&steps));
            text += BarLine({cell(0), static_cast<int>(steps.lParam), cell(2)});
        }
        return text;
    }
    return WindowText(h);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetText(Id control, std::string_view text)
{
    HWND h = Hwnd(control);
    // Setting the same text again does nothing, which spares a repaint and, for an edit field, a
    // Change event without a change.
    if (!h || WindowText(h) == text)
        return;
    const ControlRow<Id>& row = table_[control];
    const bool label = row.Kind == ControlKind::Label;
    // A label does not paint its own background, so the window has to repaint behind it. That is
    // needed before the change for the old extent, and after it for the new one, since SizeToText
    // may resize the control.
    if (label)
        Repaint(h); // where the old text was
    SetWindowTextW(h, Widen(text).c_str());
    if (row.SizedToText)
        SizeToText(control);
    if (label)
        Repaint(h);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetHint(Id control, std::string_view hint)
{
    Win32Window::SetHint(Hwnd(control), Widen(hint));
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetAccessibleName(Id control, std::string_view name)
{
    // Windows screen readers name a control by the label made just before it; one without a
    // caption is named through the accessibility property service.
    IAccPropServices* services = nullptr;
    // Needs COM on this thread, which ComApartment starts. If the service cannot be had, the
    // control keeps the name it has.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return;
    services->SetHwndPropStr(Hwnd(control), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                             Widen(name).c_str());
    services->Release();
}

template <typename View, typename Logic>
bool Win32Controls<View, Logic>::Checked(Id control) const
{
    HWND h = Hwnd(control);
    return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Acts like a click: a change of state raises Click, and setting the state it already has raises
// nothing. Unchecking a radio button is the exception, as it only clears the mark and the memory
// of it.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetChecked(Id control, bool checked)
{
    const ControlRow<Id>& row = table_[control];
    if (Checked(control) == checked)
        return;
    if (row.Kind == ControlKind::Radio) {
        if (!checked) {
            SendMessageW(Hwnd(control), BM_SETCHECK, BST_UNCHECKED, 0);
            if (checkedRadio_ == control)
                checkedRadio_.reset();
            return;
        }
        // The others of the group first, without their handlers.
        for (const ControlRow<Id>& other : table_.Rows)
            if (other.Kind == ControlKind::Radio && other.Parent == row.Parent && other.Control != control)
                SendMessageW(Hwnd(other.Control), BM_SETCHECK, BST_UNCHECKED, 0);
        checkedRadio_ = control;
    }
    // BM_SETCHECK sends no click report of its own, so the event below is raised once.
    SendMessageW(Hwnd(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Raise(control, Event::Click);
}

template <typename View, typename Logic>
bool Win32Controls<View, Logic>::Enabled(Id control) const
{
    return IsWindowEnabled(Hwnd(control));
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetEnabled(Id control, bool enabled)
{
    EnableWindow(Hwnd(control), enabled);
}

// CB_SETCURSEL does not send CBN_SELCHANGE, so a choice made by the program raises no Pick. An
// index of -1 clears the selection.
template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetItemIndex(Id list, int index)
{
    SendMessageW(Hwnd(list), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetFocus(Id control)
{
    // While the window is hidden the control is only remembered, and it gets the focus on
    // activation.
    GiveFocus(control, IsWindowVisible(Hwnd()));
}

template <typename View, typename Logic>
Rect Win32Controls<View, Logic>::Frame() const
{
    RECT r{};
    GetWindowRect(Hwnd(), &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::MoveFrameTo(int left, int top)
{
    SetWindowPos(Hwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

template <typename View, typename Logic>
int Win32Controls<View, Logic>::ClientWidth() const
{
    RECT r{};
    GetClientRect(Hwnd(), &r);
    return r.right;
}

template <typename View, typename Logic>
int Win32Controls<View, Logic>::ClientHeight() const
{
    RECT r{};
    GetClientRect(Hwnd(), &r);
    return r.bottom;
}

template <typename View, typename Logic>
Rect Win32Controls<View, Logic>::Bounds(Id control) const
{
    RECT r{};
    GetWindowRect(Hwnd(control), &r);
    // Two points are converted at once, the rectangle's corners, from the screen to the window's
    // client area.
    MapWindowPoints(HWND_DESKTOP, Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace lumeto
