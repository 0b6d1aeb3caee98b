// SPDX-License-Identifier: MIT
#include "Win32Forms.h"

#include "Layout.h"
#include "Win32Guard.h"
#include "core/ErrorText.h"

#include <shellapi.h>
#include <windowsx.h>

#include <vector>

namespace lumeto {
namespace {

constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION; // fixed border, no title-bar buttons, no system menu
constexpr UINT StartupMessage = WM_APP + 1;
constexpr const wchar_t* FormProperty = L"LumetoForm";
constexpr const wchar_t* AppTitle = L"Lumeto";
constexpr int FirstMenuId = 1000;

Win32Form1* g_main = nullptr;

// Places within the window's client area: controls inside a group box are laid out relative to it.
ControlGeometry ClientPlace(std::string_view name)
{
    using namespace mainwindow;
    ControlGeometry g = GeometryOf(Layout, name);
    const std::string_view parent = name.starts_with("RadioButton") ? "GroupBox3"
                                    : (name == "Label4" || name == "Label5" || name == "Label6" || name == "Label7")
                                        ? "GroupBox1"
                                        : "";
    if (!parent.empty()) {
        const ControlGeometry p = GeometryOf(Layout, parent);
        g.Left += p.Left;
        g.Top += p.Top;
    }
    return g;
}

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

HWND CreateForm(const wchar_t* cls, int left, int top, int width, int height, HWND owner, DWORD exStyle, void* self)
{
    const UINT dpi = GetDpiForSystem();
    const SIZE outer = OuterSize(width, height, dpi);
    return CreateWindowExW(exStyle, cls, L"", FormStyle, left, top, outer.cx, outer.cy, owner, nullptr,
                           GetModuleHandleW(nullptr), self);
}

template <typename T>
T* Attach(HWND hwnd, UINT msg, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->Set.Window = hwnd;
        SetPropW(hwnd, FormProperty, reinterpret_cast<HANDLE>(&self->Set));
        return self;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Leaving a field means the focus moving to another control of the same window, not another
// window (a message box, the dialog, another program) taking it.
bool FocusStaysIn(HWND window)
{
    HWND focus = GetFocus();
    return focus && focus != window && GetAncestor(focus, GA_ROOT) == window;
}

// Moved to a monitor of another density: lay out and size anew, at the place Windows suggests.
void FollowDpiChange(Win32ControlSet& set, WPARAM wp, LPARAM lp, const std::map<std::string, int, std::less<>>& fonts)
{
    set.ApplyDpi(HIWORD(wp), fonts);
    const RECT* r = reinterpret_cast<const RECT*>(lp);
    SetWindowPos(set.Window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

const std::map<std::string, int, std::less<>> MainFonts = {{"Label5", 11}, {"Label7", 24}};
const std::map<std::string, int, std::less<>> NoOwnFonts;

// The messages both windows answer alike; false for one that is the window's own.
bool HandleShared(Win32ControlSet& set, UINT msg, WPARAM wp, LPARAM lp,
                  const std::map<std::string, int, std::less<>>& fonts, LRESULT& result)
{
    switch (msg) {
    case WM_SETCURSOR:
        // Sent here for the pointer over any control of the window.
        set.MakeTooltip();
        result = DefWindowProcW(set.Window, msg, wp, lp);
        return true;
    case WM_CTLCOLORSTATIC:
        result = set.StaticColours(wp, lp);
        return true;
    case WM_DPICHANGED:
        FollowDpiChange(set, wp, lp, fonts);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace

void ShowErrorReport(HWND, std::string_view message)
{
    // Centred on the screen, and modal to every window of the program.
    MessageBoxW(nullptr, Widen(ErrorReportText(message)).c_str(), AppTitle, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

bool PumpMessages(const std::function<bool()>& done)
{
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0)
            return false;
        HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (g_main && top == g_main->Hwnd()) {
            g_main->SeeInput(msg);
            if (g_main->TakeTabKey(msg))
                continue;
        }
        auto* form = top ? static_cast<Win32ControlSet*>(GetPropW(top, FormProperty)) : nullptr;
        // Tab, the arrows and Space work as in a dialog in both windows.
        if (!form || !IsDialogMessageW(top, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The window may be gone by now (Exit, a close request).
        if (form && IsWindow(top))
            form->NoteFocus();
    }
    return true;
}

Win32Form1::Win32Form1(RegistryFactory registry) : logic_(*this, *this, std::move(registry))
{
    using namespace mainwindow;
    RegisterFormClass(L"TForm1", &Win32Form1::Proc);
    CreateForm(L"TForm1", DesignLeft, DesignTop, mainwindow::ClientWidth, mainwindow::ClientHeight, nullptr, 0, this);
    if (!Set.Window)
        throw std::runtime_error("The main window could not be created");
    g_main = this;
    Set.ApplyDpi(GetDpiForWindow(Set.Window), MainFonts);
    // Creation order is the Tab order; the group boxes come first so they are drawn under
    // their contents.
    Set.Create("GroupBox3", ClientPlace("GroupBox3"));
    Set.Create("GroupBox1", ClientPlace("GroupBox1"));
    for (std::string_view name : TabOrder) {
        // A caption just before its field, which is how screen readers find a field's name.
        if (const std::string_view label = CaptionOf(Captions, name); !label.empty())
            Set.Create(label, ClientPlace(label), SS_LEFT);
        Set.Create(name, ClientPlace(name), name.starts_with("RadioButton") && name != "RadioButton7" ? 0 : WS_GROUP);
    }
    for (std::string_view name : {"Label4", "Label5", "Label6", "Label7"})
        Set.Create(name, ClientPlace(name), SS_LEFT);
    Set.Create("Label9", ClientPlace("Label9"), SS_CENTER);
    for (const char* rate : AudioRates)
        SendMessageW(Set.Hwnd("ComboBox2"), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(rate).c_str()));
    for (const char* language : Languages)
        SendMessageW(Set.Hwnd("ComboBox1"), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(language).c_str()));
}

Win32Form1::~Win32Form1()
{
    if (g_main == this)
        g_main = nullptr;
    if (IsWindow(Set.Window))
        DestroyWindow(Set.Window);
}

void Win32Form1::Show()
{
    ShowWindow(Set.Window, SW_SHOW);
    // The start-up sequence waits for the first activation; ask for it rather than wait on
    // whatever the desktop does with a new window.
    SetForegroundWindow(Set.Window);
    SetActiveWindow(Set.Window);
}

void Win32Form1::Run(Handler handler)
{
    Guarded(Set.Window, [&] { (logic_.*handler)(); });
}

void Win32Form1::RunClick(std::string_view control)
{
    if (const Handler run = FindHandler(ClickHandlers, control))
        Run(run);
}

void Win32Form1::SeeInput(const MSG& msg)
{
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        lastInput_ = PressedBy::Pointer;
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == Set.Hwnd("Button2"))
            logic_.Button2MouseMove(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        lastInput_ = PressedBy::Keyboard;
    }
}

bool Win32Form1::TakeTabKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !IsWindowEnabled(Set.Window))
        return false;
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
}

void Win32Form1::MoveFocus(bool backwards)
{
    const auto& order = mainwindow::TabOrder;
    const std::size_t n = std::size(order);
    // From the focused stop, or from just before the first one when the focus is elsewhere.
    std::size_t at = backwards ? 0 : n - 1;
    for (std::size_t i = 0; i < n; ++i)
        if (Set.Hwnd(order[i]) == GetFocus())
            at = i;
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t i = backwards ? (at + n - step) % n : (at + step) % n;
        HWND next = Set.Hwnd(order[i]);
        if (IsWindowEnabled(next) && IsWindowVisible(next)) {
            SetFocus(order[i]);
            return;
        }
    }
}

LRESULT CALLBACK Win32Form1::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Win32Form1* self = Attach<Win32Form1>(hwnd, msg, lp);
    return self ? self->Handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Form1::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    if (LRESULT result = 0; HandleShared(Set, msg, wp, lp, MainFonts, result))
        return result;
    switch (msg) {
    case WM_ACTIVATE:
        Set.FollowActivation(wp, mainwindow::TabOrder);
        // The start-up sequence runs on the first activation, after the activation itself.
        if (LOWORD(wp) != WA_INACTIVE && !activated_) {
            activated_ = true;
            PostMessageW(Set.Window, StartupMessage, 0, 0);
        }
        return 0;
    case StartupMessage:
        Run(&TForm1::FormActivate);
        return 0;
    case WM_COMMAND:
        Command(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_CLOSE:
        // A close request from outside ends the program without saving.
        DestroyWindow(Set.Window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Set.Window, msg, wp, lp);
    }
}

void Win32Form1::Command(int id, int code)
{
    const std::string name = Set.NameOf(id);
    const Win32Control* c = Set.Find(name);
    if (!c)
        return;
    switch (c->Kind) {
    case ControlKind::Edit:
        if (code == EN_CHANGE) {
            if (const Handler run = FindHandler(ChangeHandlers, name))
                Run(run);
        } else if (code == EN_KILLFOCUS && FocusStaysIn(Set.Window)) {
            if (const Handler run = FindHandler(ExitHandlers, name))
                Run(run);
        }
        break;
    case ControlKind::List:
        if (code == CBN_SELCHANGE)
            if (const Handler run = FindHandler(PickHandlers, name))
                Run(run);
        break;
    case ControlKind::Radio:
        if (code == BN_CLICKED)
            RadioClickedByUser(name);
        break;
    case ControlKind::Check:
    case ControlKind::Button:
        if (code != BN_CLICKED)
            break;
        if (name == "Button2")
            Guarded(Set.Window, [&] { logic_.Button2Click(lastInput_); });
        else
            RunClick(name);
        break;
    default:
        break;
    }
}

int Win32Form1::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Form1::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

void Win32Form1::PopupCdMenu(int screenX, int screenY)
{
    HMENU menu = CreatePopupMenu();
    const auto& presets = mainwindow::CdPresets;
    for (std::size_t i = 0; i < std::size(presets); ++i)
        AppendMenuW(menu, MF_STRING, FirstMenuId + i, Widen(presets[i].Caption).c_str());
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, screenX,
                                      screenY, 0, Set.Window, nullptr);
    DestroyMenu(menu);
    if (chosen >= FirstMenuId && chosen < FirstMenuId + static_cast<int>(std::size(presets)))
        RunClick(presets[static_cast<std::size_t>(chosen - FirstMenuId)].Item);
}

std::unique_ptr<TuningDialogView> Win32Form1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<Win32Form2>(*this, handlers);
}

void Win32Form1::ShowMessage(const std::string& text)
{
    MessageBoxW(nullptr, Widen(text).c_str(), AppTitle, MB_OK | MB_TASKMODAL);
}

bool Win32Form1::Confirm(const std::string& question)
{
    return MessageBoxW(nullptr, Widen(question).c_str(), L"Confirm",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1 | MB_TASKMODAL) == IDYES;
}

void Win32Form1::EndProgram() { DestroyWindow(Set.Window); }

Win32Form2::Win32Form2(Win32Form1& main, TForm2& handlers) : main_(main), handlers_(handlers)
{
    using namespace tuningdialog;
    RegisterFormClass(L"TForm2", &Win32Form2::Proc);
    CreateForm(L"TForm2", DesignLeft, DesignTop, tuningdialog::ClientWidth, tuningdialog::ClientHeight, main.Hwnd(), WS_EX_ACCEPTFILES, this);
    if (!Set.Window)
        throw std::runtime_error("The tuning dialog could not be created");
    Set.ApplyDpi(GetDpiForWindow(Set.Window), NoOwnFonts);
    for (std::string_view name : {"Label1", "Label2"})
        Set.Create(name, GeometryOf(Layout, name), SS_LEFT);
    for (std::string_view name : TabOrder) {
        if (const std::string_view label = CaptionOf(Captions, name); !label.empty())
            Set.Create(label, GeometryOf(Layout, label), SS_LEFT);
        Set.Create(name, GeometryOf(Layout, name), WS_GROUP);
    }
    SetWindowTextW(Set.Window, L"Form2");
    SetWindowTextW(Set.Hwnd("Edit1"), L"0");
}

Win32Form2::~Win32Form2()
{
    if (IsWindow(Set.Window))
        DestroyWindow(Set.Window);
}

void Win32Form2::Run(DialogHandler handler)
{
    Guarded(Set.Window, [&] { (handlers_.*handler)(); });
}

void Win32Form2::ShowModal()
{
    open_ = true;
    EnableWindow(main_.Hwnd(), FALSE);
    ShowWindow(Set.Window, SW_SHOW);
    SetActiveWindow(Set.Window);
    PumpMessages([this] { return !open_; });
    // The main window first, so the activation does not go to another program.
    EnableWindow(main_.Hwnd(), TRUE);
    SetActiveWindow(main_.Hwnd());
    ShowWindow(Set.Window, SW_HIDE);
}

LRESULT CALLBACK Win32Form2::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Win32Form2* self = Attach<Win32Form2>(hwnd, msg, lp);
    return self ? self->Handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Form2::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    if (LRESULT result = 0; HandleShared(Set, msg, wp, lp, NoOwnFonts, result))
        return result;
    switch (msg) {
    case WM_ACTIVATE:
        Set.FollowActivation(wp, tuningdialog::TabOrder);
        return 0;
    case WM_COMMAND: {
        const std::string name = Set.NameOf(LOWORD(wp));
        const int code = HIWORD(wp);
        if (code == EN_KILLFOCUS && FocusStaysIn(Set.Window)) {
            for (const DialogBinding& b : DialogExitHandlers)
                if (b.Control == name)
                    Run(b.Run);
        } else if (code == BN_CLICKED) {
            for (const DialogBinding& b : DialogClickHandlers)
                if (b.Control == name)
                    Run(b.Run);
        }
        return 0;
    }
    case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(wp);
        std::vector<std::string> files;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            files.push_back(Narrow(path));
        }
        DragFinish(drop);
        Guarded(Set.Window, [&] { handlers_.FilesDropped(files); });
        return 0;
    }
    case WM_CLOSE:
        // A close request from outside acts like Abort.
        Run(&TForm2::Button2Click);
        return 0;
    default:
        return DefWindowProcW(Set.Window, msg, wp, lp);
    }
}

} // namespace lumeto
