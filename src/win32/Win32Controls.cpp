// SPDX-License-Identifier: MIT
#include "Win32Controls.h"

#include "Unit1.h"
#include "Unit2.h"

// The accessibility GUIDs are defined here rather than taken from a library that also holds
// other copies of them.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>

namespace lumeto {
namespace {

constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION; // fixed border, no title-bar buttons, no system menu
constexpr UINT StartupMessage = WM_APP + 1;
constexpr const wchar_t* FormProperty = L"LumetoForm";

void RegisterFormClass(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc))
        return;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = name;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
}

SIZE OuterSize(int clientWidth, int clientHeight, UINT dpi)
{
    RECT r{0, 0, MulDiv(clientWidth, static_cast<int>(dpi), 96), MulDiv(clientHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&r, FormStyle, FALSE, 0, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

// Leaving a field means the focus moving to another control of the same window, not another
// window (a message box, the dialog, another program) taking it.
bool FocusStaysIn(HWND window)
{
    HWND focus = GetFocus();
    return focus && focus != window && GetAncestor(focus, GA_ROOT) == window;
}

HFONT CreateFace(int pixelHeight, const wchar_t* face)
{
    return CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

std::wstring FaceOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteDC(dc);
    return face;
}

// "MS Sans Serif", which Windows maps to its TrueType successor. The layout was drawn for their
// narrow metrics: where the system has neither and puts a wider face in their place (Wine
// substitutes Liberation Sans), a narrow face keeps every caption inside its control.
Font CreateUiFont(int pixelHeight)
{
    Font font(CreateFace(pixelHeight, L"MS Sans Serif"));
    const std::wstring face = FaceOf(font.Get());
    if (face == L"MS Sans Serif" || face == L"Microsoft Sans Serif")
        return font;
    const std::wstring narrowFace = Widen(NarrowFace);
    Font narrow(CreateFace(pixelHeight, narrowFace.c_str()));
    return FaceOf(narrow.Get()) == narrowFace ? std::move(narrow) : std::move(font);
}

TTTOOLINFOW ToolFor(HWND window, HWND control, std::wstring& text)
{
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = window;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = text.data();
    return ti;
}

} // namespace

void ShowErrorReport(std::string_view text)
{
    // Centred on the screen, and modal to every window of the program.
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(AppTitle).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// ---- What every window keeps

Win32Window* Win32Window::Of(HWND top) { return top ? static_cast<Win32Window*>(GetPropW(top, FormProperty)) : nullptr; }

void Win32Window::Attach(HWND window)
{
    window_ = window;
    SetPropW(window, FormProperty, reinterpret_cast<HANDLE>(this));
}

void Win32Window::NoteFocus()
{
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus))
        focused_ = focus;
}

void Win32Window::SetHint(HWND control, std::wstring hint)
{
    const bool known = hints_.contains(control);
    std::wstring& text = hints_[control] = std::move(hint);
    if (!tooltip_)
        return;
    TTTOOLINFOW ti = ToolFor(window_, control, text);
    SendMessageW(tooltip_, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Win32Window::MakeTooltip()
{
    if (tooltip_ || hints_.empty())
        return;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    for (auto& [control, text] : hints_) {
        TTTOOLINFOW ti = ToolFor(window_, control, text);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Win32Window::Repaint(HWND control) const
{
    // A transparent label draws no background of its own: the window repaints under it.
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(window_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- Making the window from its table

template <typename View, typename Logic>
Win32Controls<View, Logic>::~Win32Controls()
{
    // Taken down without its handlers: they belong to an object that is going.
    if (IsWindow(Hwnd())) {
        SetWindowLongPtrW(Hwnd(), GWLP_USERDATA, 0);
        RemovePropW(Hwnd(), FormProperty);
        DestroyWindow(Hwnd());
    }
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Create(const wchar_t* className, HWND owner, DWORD exStyle, Logic& logic)
{
    logic_ = &logic;
    RegisterFormClass(className, &Proc);
    const ControlRow<Id>& w = table_.Window();
    const SIZE outer = OuterSize(w.At.Width, w.At.Height, GetDpiForSystem());
    CreateWindowExW(exStyle, className, Widen(w.Text).c_str(), FormStyle, w.At.Left, w.At.Top, outer.cx, outer.cy,
                    owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!Hwnd())
        throw std::runtime_error("The window " + std::string(w.Name) + " could not be created");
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
        if (row.Caption != Id{})
            Make(row.Caption, 0);
        const bool continuesGroup = row.Kind == ControlKind::Radio && i > 0 &&
                                    table_[stops[i - 1]].Kind == ControlKind::Radio &&
                                    table_[stops[i - 1]].Parent == row.Parent;
        Make(row.Control, continuesGroup ? 0 : WS_GROUP);
    }
    for (const ControlRow<Id>& row : table_.Rows)
        if (row.Kind == ControlKind::Label && !hwnds_[IndexOf(row.Control)])
            Make(row.Control, 0);
    for (const ControlRow<Id>& row : table_.Rows)
        for (const char* item : row.Items)
            SendMessageW(Hwnd(row.Control), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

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
        style |= BS_PUSHBUTTON;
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
    case ControlKind::Window:
    case ControlKind::Menu:
    case ControlKind::MenuItem:
        return;
    }
    const ControlPlace p = Place(control);
    // A drop-down list's height is that of its open list.
    const int height = row.Kind == ControlKind::List ? p.Height + 26 * 13 : p.Height;
    hwnds_[IndexOf(control)] =
        CreateWindowExW(exStyle, cls, Widen(row.Text).c_str(), style, Scale(p.Left), Scale(p.Top), Scale(p.Width),
                        Scale(height), Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandId(control))),
                        GetModuleHandleW(nullptr), nullptr);
    Fit(control, FALSE);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::ApplyDpi(UINT dpi)
{
    SetDpi(dpi);
    // 8 point at the window's density; the old fonts go once the controls have the new ones.
    Font font = CreateUiFont(MulDiv(8, static_cast<int>(dpi), 72));
    std::array<Font, IndexOf(Id::Count)> own;
    for (const ControlRow<Id>& row : table_.Rows)
        if (row.FontPixels)
            own[IndexOf(row.Control)] = CreateUiFont(Scale(row.FontPixels));
    std::swap(font_, font);
    std::swap(ownFonts_, own);
    for (const ControlRow<Id>& row : table_.Rows) {
        HWND h = hwnds_[IndexOf(row.Control)];
        if (!h)
            continue;
        const ControlPlace p = Place(row.Control);
        const int height = row.Kind == ControlKind::List ? p.Height + 26 * 13 : p.Height;
        SetWindowPos(h, nullptr, Scale(p.Left), Scale(p.Top), Scale(p.Width), Scale(height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Fit(row.Control, TRUE);
    }
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Fit(Id control, BOOL redraw)
{
    const ControlRow<Id>& row = table_[control];
    HWND h = Hwnd(control);
    const Font& own = ownFonts_[IndexOf(control)];
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(own.Get() ? own.Get() : font_.Get()), redraw);
    if (row.Kind == ControlKind::List)
        SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(21) - 6);
    // Margins from the font's own metrics can cut the first digit of a narrow face.
    if (row.Kind == ControlKind::Edit)
        SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(2), Scale(2)));
    if (row.SizedToText)
        SizeToText(control);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SizeToText(Id control) const
{
    HWND h = Hwnd(control);
    HDC dc = GetDC(h);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    RECT r{0, 0, 0, 0};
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
    if (!control || found == hwnds_.end())
        return std::nullopt;
    return static_cast<Id>(found - hwnds_.begin());
}

// ---- Messages

template <typename View, typename Logic>
LRESULT CALLBACK Win32Controls<View, Logic>::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Controls*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->Attach(hwnd);
    }
    auto* self = reinterpret_cast<Win32Controls*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->HandleShared(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

template <typename View, typename Logic>
LRESULT Win32Controls<View, Logic>::HandleShared(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETCURSOR:
        // Sent here for the pointer over any control of the window.
        MakeTooltip();
        return DefWindowProcW(Hwnd(), msg, wp, lp);
    case WM_CTLCOLORSTATIC:
        return StaticColours(wp, lp);
    case WM_DPICHANGED: {
        // Moved to a monitor of another density: lay out and size anew, at the place Windows suggests.
        ApplyDpi(HIWORD(wp));
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(Hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_ACTIVATE:
        FollowActivation(wp);
        // The start-up sequence runs on the first activation, after the activation itself.
        if (LOWORD(wp) != WA_INACTIVE && HasHandler<Logic>(Id{}, Event::Activate) && !activated_) {
            activated_ = true;
            PostMessageW(Hwnd(), StartupMessage, 0, 0);
        }
        return 0;
    case StartupMessage:
        Run(Id{}, Event::Activate);
        return 0;
    case WM_COMMAND:
        Command(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_CLOSE:
        // A close request from outside: the window's handler for it, or the end without one.
        if (HasHandler<Logic>(Id{}, Event::Close))
            Run(Id{}, Event::Close);
        else
            DestroyWindow(Hwnd());
        return 0;
    default:
        return Handle(msg, wp, lp);
    }
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Run(Id control, Event on)
{
    Guarded(ShowErrorReport, [&] { RunHandler(*logic_, control, on); });
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::Command(int id, int code)
{
    const std::optional<Id> control = ControlOf(id);
    if (!control)
        return;
    switch (table_[*control].Kind) {
    case ControlKind::Edit:
        if (code == EN_CHANGE)
            Run(*control, Event::Change);
        else if (code == EN_KILLFOCUS && FocusStaysIn(Hwnd()))
            Run(*control, Event::Exit);
        break;
    case ControlKind::List:
        if (code == CBN_SELCHANGE)
            Run(*control, Event::Pick);
        break;
    case ControlKind::Radio:
        if (code == BN_CLICKED)
            RadioClickedByUser(*control);
        break;
    case ControlKind::Check:
    case ControlKind::Button:
        if (code == BN_CLICKED)
            Run(*control, Event::Click);
        break;
    case ControlKind::MenuItem:
        Run(*control, Event::Click);
        break;
    default:
        break;
    }
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::RadioClickedByUser(Id control)
{
    if (checkedRadio_ == control)
        return;
    checkedRadio_ = control;
    RunClick(control);
}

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

template <typename View, typename Logic>
LRESULT Win32Controls<View, Logic>::StaticColours(WPARAM dc, LPARAM control) const
{
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    const std::optional<Id> id = ControlOf(reinterpret_cast<HWND>(control));
    if (id && table_[*id].Kind == ControlKind::Label)
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// ---- The view

template <typename View, typename Logic>
std::string Win32Controls<View, Logic>::Text(Id control) const
{
    const ControlRow<Id>& row = table_[control];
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
    return WindowText(h);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetText(Id control, std::string_view text)
{
    HWND h = Hwnd(control);
    if (!h || WindowText(h) == text)
        return;
    const ControlRow<Id>& row = table_[control];
    const bool label = row.Kind == ControlKind::Label;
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
    SendMessageW(Hwnd(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    RunClick(control);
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

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetItemIndex(Id list, int index)
{
    SendMessageW(Hwnd(list), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

template <typename View, typename Logic>
void Win32Controls<View, Logic>::SetFocus(Id control)
{
    GiveFocus(control, IsWindowVisible(Hwnd()));
}

template <typename View, typename Logic>
WindowRect Win32Controls<View, Logic>::Frame() const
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
WindowRect Win32Controls<View, Logic>::Bounds(Id control) const
{
    RECT r{};
    GetWindowRect(Hwnd(control), &r);
    MapWindowPoints(HWND_DESKTOP, Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

template class Win32Controls<MainWindowView, TForm1>;
template class Win32Controls<TuningDialogView, TForm2>;

} // namespace lumeto
