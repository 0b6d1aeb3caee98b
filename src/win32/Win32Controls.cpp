// SPDX-License-Identifier: MIT
#include "Win32Controls.h"

namespace lumeto {

const Win32Control* Win32ControlSet::Find(std::string_view name) const
{
    const auto it = Controls.find(name);
    return it == Controls.end() ? nullptr : &it->second;
}

HWND Win32ControlSet::Hwnd(std::string_view name) const
{
    const Win32Control* c = Find(name);
    return c ? c->Hwnd : nullptr;
}

std::string Win32ControlSet::NameOf(int id) const
{
    const int i = id - FirstId;
    return i >= 0 && i < static_cast<int>(ByIdOrder.size()) ? ByIdOrder[static_cast<std::size_t>(i)] : std::string();
}

HWND Win32ControlSet::Create(std::string_view name, ControlGeometry place, DWORD extraStyle)
{
    const ControlKind kind = KindOf(name);
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | extraStyle;
    DWORD exStyle = 0;
    switch (kind) {
    case ControlKind::Edit:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Label:
        // Labels are transparent: a caption box that reaches under a field must not hide it.
        style |= SS_NOPREFIX;
        exStyle = WS_EX_TRANSPARENT;
        break;
    case ControlKind::Button:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
    case ControlKind::Radio:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
        break;
    case ControlKind::Check:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case ControlKind::List:
        cls = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
    case ControlKind::Group:
        cls = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    }
    const int id = FirstId + static_cast<int>(ByIdOrder.size());
    // A drop-down list's height is that of its open list.
    const int height = kind == ControlKind::List ? place.Height + 26 * 13 : place.Height;
    HWND h = CreateWindowExW(exStyle, cls, L"", style, Scale(place.Left), Scale(place.Top), Scale(place.Width),
                             Scale(height), Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    ByIdOrder.emplace_back(name);
    Win32Control& c = Controls[std::string(name)];
    c.Hwnd = h;
    c.Kind = kind;
    c.Place = place;
    c.GrowsWithText = kind == ControlKind::Label && place.Width == 0;
    Fit(name, c, FALSE);
    return h;
}

void Win32ControlSet::SizeToText(Win32Control& c) const
{
    HDC dc = GetDC(c.Hwnd);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c.Hwnd, WM_GETFONT, 0, 0)));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(c.Hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(c.Hwnd, text.data(), static_cast<int>(text.size()))));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(c.Hwnd, dc);
    SetWindowPos(c.Hwnd, nullptr, 0, 0, text.empty() ? 0 : r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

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
HFONT CreateUiFont(int pixelHeight)
{
    HFONT font = CreateFace(pixelHeight, L"MS Sans Serif");
    const std::wstring face = FaceOf(font);
    if (face == L"MS Sans Serif" || face == L"Microsoft Sans Serif")
        return font;
    HFONT narrow = CreateFace(pixelHeight, L"Liberation Sans Narrow");
    if (FaceOf(narrow) == L"Liberation Sans Narrow") {
        DeleteObject(font);
        return narrow;
    }
    DeleteObject(narrow);
    return font;
}

} // namespace

void Win32ControlSet::ApplyDpi(UINT dpi, const std::map<std::string, int, std::less<>>& fontPixels)
{
    Dpi = dpi;
    // 8 point at the window's density.
    HFONT font = CreateUiFont(MulDiv(8, static_cast<int>(dpi), 72));
    std::map<std::string, HFONT, std::less<>> own;
    for (const auto& [name, pixels] : fontPixels)
        own[name] = CreateUiFont(Scale(pixels));
    std::swap(Font, font);
    std::swap(OwnFonts, own);
    for (auto& [name, c] : Controls) {
        const int height = c.Kind == ControlKind::List ? c.Place.Height + 26 * 13 : c.Place.Height;
        SetWindowPos(c.Hwnd, nullptr, Scale(c.Place.Left), Scale(c.Place.Top), Scale(c.Place.Width), Scale(height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Fit(name, c, TRUE);
    }
    if (font)
        DeleteObject(font);
    for (auto& [name, f] : own)
        DeleteObject(f);
}

void Win32ControlSet::Fit(std::string_view name, Win32Control& c, BOOL redraw)
{
    const auto own = OwnFonts.find(name);
    SendMessageW(c.Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(own != OwnFonts.end() ? own->second : Font), redraw);
    if (c.Kind == ControlKind::List)
        SendMessageW(c.Hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(21) - 6);
    // Margins from the font's own metrics can cut the first digit of a narrow face.
    if (c.Kind == ControlKind::Edit)
        SendMessageW(c.Hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(2), Scale(2)));
    if (c.GrowsWithText)
        SizeToText(c);
}

namespace {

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

void Win32ControlSet::SetHint(HWND control, std::wstring hint)
{
    const bool known = Hints.contains(control);
    std::wstring& text = Hints[control] = std::move(hint);
    if (!Tooltip)
        return;
    TTTOOLINFOW ti = ToolFor(Window, control, text);
    SendMessageW(Tooltip, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Win32ControlSet::MakeTooltip()
{
    if (Tooltip || Hints.empty())
        return;
    Tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    for (auto& [control, text] : Hints) {
        TTTOOLINFOW ti = ToolFor(Window, control, text);
        SendMessageW(Tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Win32ControlSet::NoteFocus()
{
    HWND focus = GetFocus();
    if (focus && IsChild(Window, focus))
        Focused = focus;
}

void Win32ControlSet::GiveFocus(std::string_view name, bool now)
{
    const Win32Control* c = Find(name);
    if (!c)
        return;
    if (c->Kind == ControlKind::Edit)
        SendMessageW(c->Hwnd, EM_SETSEL, 0, -1);
    Focused = c->Hwnd;
    if (now)
        SetFocus(c->Hwnd);
}

void Win32ControlSet::FollowActivation(WPARAM wp, std::span<const std::string_view> tabOrder)
{
    if (LOWORD(wp) == WA_INACTIVE) {
        NoteFocus();
        return;
    }
    if (HIWORD(wp)) // minimised
        return;
    const auto usable = [](HWND h) { return h && IsWindow(h) && IsWindowEnabled(h) && IsWindowVisible(h); };
    if (usable(Focused)) {
        SetFocus(Focused);
        return;
    }
    for (std::string_view name : tabOrder)
        if (usable(Hwnd(name))) {
            GiveFocus(name, true);
            return;
        }
}

LRESULT Win32ControlSet::StaticColours(WPARAM dc, LPARAM control) const
{
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    for (const auto& [name, c] : Controls)
        if (c.Hwnd == reinterpret_cast<HWND>(control) && c.Kind == ControlKind::Label)
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void Win32ControlSet::Repaint(HWND control) const
{
    // A transparent label draws no background of its own: the window repaints under it.
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, Window, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(Window, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

Win32ControlSet::~Win32ControlSet()
{
    if (Font)
        DeleteObject(Font);
    for (auto& [name, f] : OwnFonts)
        DeleteObject(f);
}

} // namespace lumeto
