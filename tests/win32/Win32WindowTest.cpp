// SPDX-License-Identifier: MIT
// The Windows front end's real windows, under Wine: the control rules, and what the handlers
// reach through the common controls.
#include "win32/DroppedFiles.h"

#include <dlgs.h>
#include "ui/FakeViews.h"
#include "rules/PlatformRules.h"
#include "rules/Scenarios.h"
#include "rules/WrittenPlaces.h"
#include "support/TempFolder.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <type_traits>
#include <initguid.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>
#include <vector>

using namespace lumeto;
using namespace lumeto::test;
using M = mainwindow::Control;
using D = tuningdialog::Control;

namespace {

struct Started {
    std::shared_ptr<MemoryKey> Key;
    std::unique_ptr<Win32Form1> Form;

    explicit Started(std::shared_ptr<MemoryKey> key = std::make_shared<MemoryKey>())
        : Key(std::move(key)), Form(std::make_unique<Win32Form1>(MemoryRegistry(Key)))
    {
        Form->Show();
        // The start-up sequence runs once the window is first active.
        PumpUntil([&] { return !Form->Text(M::Edit3).empty(); });
    }

    static void PumpUntil(const std::function<bool()>& done)
    {
        const DWORD until = GetTickCount() + 10000;
        MSG msg;
        while (!done() && GetTickCount() < until) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessageW(GetAncestor(msg.hwnd ? msg.hwnd : GetDesktopWindow(), GA_ROOT), &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            Sleep(5);
        }
        ASSERT_TRUE(done()) << "timed out";
    }
};

// Runs `act` on the first window of class `cls` of this thread to appear, from a timer inside
// the modal loop that is showing it.
std::function<void(HWND)> g_onWindow;
std::wstring g_windowClass;

void CALLBACK LookForWindow(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND found = FindWindowW(g_windowClass.c_str(), nullptr);
    if (!found || !IsWindowVisible(found))
        return;
    KillTimer(nullptr, id);
    auto act = std::move(g_onWindow);
    act(found);
}

void WhenWindowAppears(const wchar_t* cls, std::function<void(HWND)> act)
{
    g_windowClass = cls;
    g_onWindow = std::move(act);
    SetTimer(nullptr, 0, 20, &LookForWindow);
}

// A window of another program, for the user to switch to and back from.
struct OtherProgram {
    HWND Hwnd = nullptr;

    OtherProgram()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumetoTestOtherProgram";
        RegisterClassW(&wc);
        Hwnd = CreateWindowExW(0, wc.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400,
                               200, 150, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~OtherProgram() { DestroyWindow(Hwnd); }

    // Makes it the active window, then `back` again, as a user does with the taskbar.
    void SwitchToAndBackTo(HWND back) const
    {
        SetForegroundWindow(Hwnd);
        SetActiveWindow(Hwnd);
        Started::PumpUntil([&] { return GetActiveWindow() == Hwnd; });
        SetForegroundWindow(back);
        SetActiveWindow(back);
        Started::PumpUntil([&] { return GetActiveWindow() == back; });
    }
};

// While it lives, a message box or a tuning dialog that stays open past its time fails the
// test and is closed, so that a test that goes wrong ends instead of waiting on it.
struct CloseWhatHangs {
    static inline DWORD Deadline = 0;

    static void CALLBACK Check(HWND, UINT, UINT_PTR, DWORD)
    {
        if (HWND box = FindWindowW(L"#32770", nullptr); box && IsWindowVisible(box)) {
            ADD_FAILURE() << "an unexpected message box: " << WindowText(GetDlgItem(box, 0xFFFF));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        if (GetTickCount() > Deadline)
            if (HWND dialog = FindWindowW(L"TForm2", nullptr); dialog && IsWindowVisible(dialog)) {
                ADD_FAILURE() << "the tuning dialog is still open";
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
    }

    UINT_PTR Timer;
    CloseWhatHangs() : Timer(SetTimer(nullptr, 0, 50, &Check)) { Deadline = GetTickCount() + 10000; }
    ~CloseWhatHangs() { KillTimer(nullptr, Timer); }
};

// The whole text of an edit is selected, so that typing replaces it.
bool AllSelected(HWND edit)
{
    DWORD from = 1, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return from == 0 && to == static_cast<DWORD>(GetWindowTextLengthW(edit));
}

void TypeChars(HWND edit, std::wstring_view text)
{
    for (wchar_t ch : text)
        SendMessageW(edit, WM_CHAR, ch, 0);
}

// A key pressed in the window, as the program's message loop hands it over.
void PressKey(HWND window, WPARAM key)
{
    MSG msg{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!IsDialogMessageW(window, &msg))
        DispatchMessageW(&msg);
}

// A real click of the left mouse button in the middle of a control.
void ClickWithTheMouse(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
}

} // namespace

TEST(PlatformRules, Win32Controls)
{
    Started s;
    CheckPlatformRules(
        {*s.Form, s.Form->State(), [&](M control) { SendMessageW(s.Form->Hwnd(control), BM_CLICK, 0, 0); }});
}

namespace {

// The Win32 window's user, for the scenarios every front end runs: the keyboard's characters
// and the controls' own clicks.
class Win32User : public UserDriver {
public:
    void Start(const std::vector<StoredSetting>& stored) override
    {
        started_.reset();
        auto key = std::make_shared<MemoryKey>();
        for (const StoredSetting& v : stored) {
            key->Exists = true;
            if (const auto* n = std::get_if<std::int32_t>(&v.Value))
                key->Values[v.Name] = {RegDataType::Integer, std::to_string(*n)};
            else
                key->Values[v.Name] = {RegDataType::String, std::get<std::string>(v.Value)};
        }
        started_ = std::make_unique<Started>(key);
    }
    void Type(C edit, const std::string& text) override
    {
        HWND h = Form().Hwnd(edit);
        SetFocus(h);
        SendMessageW(h, EM_SETSEL, 0, -1);
        for (wchar_t ch : Widen(text))
            SendMessageW(h, WM_CHAR, ch, 0);
    }
    void Leave(C edit) override
    {
        SetFocus(Form().Hwnd(edit));
        Form().MoveFocus(false);
    }
    void Click(C control) override { SendMessageW(Form().Hwnd(control), BM_CLICK, 0, 0); }
    void Pick(C list, const std::string& entry) override
    {
        HWND h = Form().Hwnd(list);
        SetFocus(h);
        const auto target = SendMessageW(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(Widen(entry).c_str()));
        ASSERT_NE(target, CB_ERR) << entry;
        for (int keys = 0; keys < 30 && SendMessageW(h, CB_GETCURSEL, 0, 0) != target; ++keys)
            SendMessageW(h, WM_KEYDOWN, SendMessageW(h, CB_GETCURSEL, 0, 0) < target ? VK_DOWN : VK_UP, 0);
    }
    std::string Text(C control) override { return Form().Text(control); }
    bool Checked(C control) override { return Form().Checked(control); }
    bool Enabled(C control) override { return Form().Enabled(control); }
    CalculatorState& State() override { return Form().State(); }

private:
    Win32Form1& Form() { return *started_->Form; }
    std::unique_ptr<Started> started_;
};

} // namespace

TEST(Scenarios, Win32Controls)
{
    Win32User user;
    RunScenarios(user);
}

TEST(Win32Window, AFirstStartStandsAtItsDefaultPlaceInAFixedFrame)
{
    Started s;
    RECT r{};
    GetWindowRect(s.Form->Hwnd(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    RECT client{};
    GetClientRect(s.Form->Hwnd(), &client);
    EXPECT_EQ(client.right, MulDiv(392, static_cast<int>(GetDpiForWindow(s.Form->Hwnd())), 96));
    EXPECT_EQ(s.Form->Text(M::GroupBox3), "Modalit\xC3\xA0 di codifica");
    const LONG style = GetWindowLongW(s.Form->Hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_SYSMENU) << "no system menu, no title-bar buttons";
    EXPECT_FALSE(style & WS_THICKFRAME) << "a fixed border";
}

namespace {

// Windows painted while the start-up sequence has not run yet, whether the paint came from
// the queue or was sent straight to the window.
std::vector<std::string> g_drawnEarly;
const Win32Form1* g_starting = nullptr;

void NotePaint(const MSG& msg)
{
    if (msg.message == WM_PAINT && g_starting && g_starting->Text(M::Label5).empty())
        g_drawnEarly.push_back(WindowText(msg.hwnd));
}

LRESULT CALLBACK SentPaints(int code, WPARAM wp, LPARAM lp)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION)
        NotePaint({sent->hwnd, sent->message, sent->wParam, sent->lParam, 0, {}});
    return CallNextHookEx(nullptr, code, wp, lp);
}

} // namespace

TEST(Win32Window, TheFirstPictureAlreadyShowsTheStartUpSequencesResult)
{
    auto key = std::make_shared<MemoryKey>();
    Win32Form1 form(MemoryRegistry(key));
    g_starting = &form;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &SentPaints, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    form.Show();
    MSG msg;
    const DWORD until = GetTickCount() + 5000;
    while (form.Text(M::Label5).empty() && GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            NotePaint(msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    UnhookWindowsHookEx(hook);
    g_starting = nullptr;
    // No empty window, nor one in the wrong language or place, before the real one.
    EXPECT_EQ(form.Text(M::Label5), "-");
    EXPECT_TRUE(g_drawnEarly.empty()) << g_drawnEarly.size() << " windows drawn first, the first: \""
                                      << g_drawnEarly[0] << '"';
}

TEST(Win32Window, TypingRecalculatesAfterEveryKeystroke)
{
    Started s;
    HWND edit = s.Form->Hwnd(M::Edit1);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t ch : std::wstring(L"90"))
        SendMessageW(edit, WM_CHAR, ch, 0);
    EXPECT_EQ(s.Form->Text(M::Label5), "951853 bps");
    EXPECT_EQ(s.Form->Text(M::Label7), "951 kbps");
}

namespace {

std::string TipOf(const Win32Form1& form, M control)
{
    wchar_t text[256] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = form.Hwnd();
    ti.uId = reinterpret_cast<UINT_PTR>(form.Hwnd(control));
    ti.lpszText = text;
    SendMessageW(form.Tooltip(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&ti));
    return Narrow(text);
}

} // namespace

TEST(Win32Window, HintsComeWithThePointerAndFollowTheLanguage)
{
    Started s;
    // The pointer really moved over the window, as the tooltip waits for it.
    RECT b{};
    GetWindowRect(s.Form->Hwnd(M::Button1), &b);
    SetCursorPos((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    Started::PumpUntil([&] { return s.Form->Tooltip() != nullptr; });
    EXPECT_EQ(TipOf(*s.Form, M::Button1), "Esci da Lumeto");
    EXPECT_EQ(TipOf(*s.Form, M::Button2), "Clic per scegliere la dimensione del CD");
    EXPECT_EQ(TipOf(*s.Form, M::Edit1), "") << "a control without a hint has no tip";
    s.Form->SetItemIndex(M::ComboBox1, 0);
    s.Form->Logic().ComboBox1Change();
    EXPECT_EQ(TipOf(*s.Form, M::Button1), "Close Lumeto");
    EXPECT_EQ(TipOf(*s.Form, M::Button2), "Clic to select CD size");
}

TEST(Win32Window, CdMenuFromTheKeyboardOpensBelowTheButtonEvenAfterThePointerWasThere)
{
    Started s;
    HWND button = s.Form->Hwnd(M::Button2);
    RECT b{};
    GetWindowRect(button, &b);
    const auto menuCorner = [&](bool byKeyboard) {
        POINT seen{-1, -1};
        WhenWindowAppears(L"#32768", [&](HWND menu) {
            RECT m{};
            GetWindowRect(menu, &m);
            seen = {m.left, m.top};
            EndMenu();
        });
        MSG msg{};
        msg.hwnd = button;
        msg.message = byKeyboard ? WM_KEYUP : WM_LBUTTONUP;
        s.Form->SeeInput(msg);
        SendMessageW(s.Form->Hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return seen;
    };
    POINT first = menuCorner(true);
    EXPECT_EQ(first.x, b.left);
    EXPECT_EQ(first.y, b.bottom);
    MSG move{};
    move.hwnd = button;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(5, 7);
    s.Form->SeeInput(move);
    POINT clicked = menuCorner(false);
    EXPECT_EQ(clicked.x, b.left + 5);
    EXPECT_EQ(clicked.y, b.top + 7);
    POINT again = menuCorner(true);
    EXPECT_EQ(again.x, b.left);
    EXPECT_EQ(again.y, b.bottom);
}

TEST(Win32Window, TuningDialogPrefillsANegativeRateCentredFromAStoredPlace)
{
    // A stored place whose left and top differ, so that neither can stand in for the other.
    auto key = std::make_shared<MemoryKey>();
    key->Exists = true;
    key->Values["WndPosX"] = {RegDataType::Integer, "300"};
    key->Values["WndPosY"] = {RegDataType::Integer, "40"};
    Started s(key);
    s.Form->SetText(M::Edit1, "90");
    s.Form->SetText(M::Edit3, "10");
    s.Form->SetItemIndex(M::ComboBox2, 24);
    s.Form->Logic().ComboBox2Change();
    std::string prefill, title;
    RECT dialog{}, main{};
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        HWND edit2 = Win32Form2::Of(d)->Hwnd(D::Edit2);
        prefill = WindowText(edit2);
        title = WindowText(d);
        GetWindowRect(d, &dialog);
        EXPECT_FALSE(IsWindowEnabled(GetWindow(d, GW_OWNER))) << "the main window is disabled meanwhile";
        SendMessageW(d, WM_CLOSE, 0, 0); // a close request acts like Abort
    });
    SendMessageW(s.Form->Hwnd(M::Button4), BM_CLICK, 0, 0);
    GetWindowRect(s.Form->Hwnd(), &main);
    EXPECT_EQ(main.left, 300);
    EXPECT_EQ(main.top, 40);
    EXPECT_EQ(prefill, "-432");
    EXPECT_EQ(title, "Lumeto modalit\xC3\xA0 adattamento");
    EXPECT_EQ(dialog.left, main.left + ((main.right - main.left) - (dialog.right - dialog.left)) / 2);
    EXPECT_EQ(dialog.top, main.top + ((main.bottom - main.top) - (dialog.bottom - dialog.top)) / 2);
    EXPECT_TRUE(IsWindowEnabled(s.Form->Hwnd()));
    EXPECT_EQ(s.Form->State().Mode, 1);
}

namespace {

// How far a caption reaches in its control, drawn with the control's own font.
SIZE CaptionExtent(HWND control, int wrapWidth)
{
    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    RECT r{0, 0, wrapWidth, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wrapWidth ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right, r.bottom};
}

// Every caption fits its control: on one line in buttons, check and radio buttons (beside the
// check mark) and group box titles, within the box when a label wraps.
template <typename Form>
void ExpectCaptionsFit(const Form& form)
{
    const UINT dpi = GetDpiForWindow(form.Hwnd());
    const int mark = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(4, static_cast<int>(dpi), 96);
    const int margin = MulDiv(6, static_cast<int>(dpi), 96);
    for (const auto& row : form.Table().Rows) {
        HWND h = form.Hwnd(row.Control);
        if (row.Kind == ControlKind::Window || !h || GetWindowTextLengthW(h) == 0 || row.Kind == ControlKind::Edit ||
            row.Kind == ControlKind::List)
            continue;
        RECT r{};
        GetClientRect(h, &r);
        SCOPED_TRACE(std::string(row.Name) + ": " + WindowText(h));
        switch (row.Kind) {
        case ControlKind::Button:
            EXPECT_LE(CaptionExtent(h, 0).cx, r.right - margin);
            break;
        case ControlKind::Radio:
        case ControlKind::Check:
            EXPECT_LE(CaptionExtent(h, 0).cx, r.right - mark);
            break;
        case ControlKind::Group:
            EXPECT_LE(CaptionExtent(h, 0).cx, r.right - 2 * margin);
            break;
        case ControlKind::Label: {
            if (row.SizedToText) {
                EXPECT_GE(r.right, CaptionExtent(h, 0).cx);
                break;
            }
            const SIZE wrapped = CaptionExtent(h, r.right);
            EXPECT_LE(wrapped.cx, r.right);
            EXPECT_LE(wrapped.cy, r.bottom);
            break;
        }
        default:
            break;
        }
    }
}

// Every control stands at its written-out place scaled to `dpi`, as Windows scales (MulDiv);
// labels that grow with their text keep only their corner.
template <typename Form>
void ExpectPlacesScaled(const Form& form, UINT dpi)
{
    const auto scaled = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    using Id = typename Form::Id;
    for (const WrittenPlace<Id>& place : WrittenPlacesOf(Id{})) {
        SCOPED_TRACE(form.Table()[place.Control].Name);
        RECT r{};
        GetWindowRect(form.Hwnd(place.Control), &r);
        MapWindowPoints(HWND_DESKTOP, form.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, scaled(place.At.Left));
        EXPECT_EQ(r.top, scaled(place.At.Top));
        if (place.CornerOnly)
            continue;
        EXPECT_EQ(r.right - r.left, scaled(place.At.Width));
        const auto& row = form.Table()[place.Control];
        if (row.Kind != ControlKind::List) {
            EXPECT_EQ(r.bottom - r.top, scaled(place.At.Height));
            continue;
        }
        // A drop-down list's field is as high as its font makes it; open, it shows every entry.
        RECT open{};
        SendMessageW(form.Hwnd(place.Control), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open));
        const auto item = static_cast<int>(SendMessageW(form.Hwnd(place.Control), CB_GETITEMHEIGHT, 0, 0));
        EXPECT_GE(open.bottom - open.top, static_cast<int>(row.Items.size()) * item)
            << "the open list does not show every entry";
    }
}

template <typename Form>
void ExpectPlacesScaled(const Form& form)
{
    ExpectPlacesScaled(form, GetDpiForWindow(form.Hwnd()));
}

} // namespace

TEST(LayoutFit, EveryCaptionFitsInBothLanguages)
{
    Started s;
    const UINT dpi = GetDpiForWindow(s.Form->Hwnd());
    if (const char* expected = std::getenv("LUMETO_EXPECT_DPI")) {
        ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected))) << "the display's density did not reach the window";
    }
    RECT client{};
    GetClientRect(s.Form->Hwnd(), &client);
    EXPECT_EQ(client.right, MulDiv(392, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, MulDiv(284, static_cast<int>(dpi), 96));
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        s.Form->SetItemIndex(M::ComboBox1, language[0] == 'E' ? 0 : 1);
        s.Form->Logic().ComboBox1Change();
        ExpectCaptionsFit(*s.Form);
        ExpectPlacesScaled(*s.Form);
        WhenWindowAppears(L"TForm2", [&](HWND d) {
            auto* dialog = Win32Form2::Of(d);
            ExpectCaptionsFit(*dialog);
            ExpectPlacesScaled(*dialog);
            SendMessageW(d, WM_CLOSE, 0, 0);
        });
        SendMessageW(s.Form->Hwnd(M::Button4), BM_CLICK, 0, 0);
    }
}

TEST(Win32Window, TabWalksTheLayoutsOrderEveryEnabledModeAStop)
{
    Started s;
    const auto walk = [&](bool backwards) {
        std::vector<std::string> walked;
        SetFocus(s.Form->Hwnd(M::CheckBox1));
        for (int i = 0; i < 14; ++i) {
            for (const auto& row : mainwindow::Controls.Rows)
                if (row.Kind != ControlKind::Window && s.Form->Hwnd(row.Control) == GetFocus())
                    walked.emplace_back(row.Name);
            s.Form->MoveFocus(backwards);
        }
        return walked;
    };
    // The profiles are on, so the single and double pass buttons are disabled and passed.
    const std::vector<std::string> forwards = {"CheckBox1", "RadioButton7", "RadioButton8", "Edit1",     "ComboBox2",
                                               "Edit3",     "Button2",      "Button3",      "ComboBox1", "Button1",
                                               "Button4",   "Button5",      "CheckBox1",    "RadioButton7"};
    EXPECT_EQ(walk(false), forwards);
    const std::vector<std::string> backwards = {"CheckBox1", "Button5", "Button4", "Button1",      "ComboBox1",
                                                "Button3",   "Button2", "Edit3",   "ComboBox2",    "Edit1",
                                                "RadioButton8", "RadioButton7", "CheckBox1", "Button5"};
    EXPECT_EQ(walk(true), backwards);
    SendMessageW(s.Form->Hwnd(M::CheckBox1), BM_CLICK, 0, 0);
    const std::vector<std::string> walked = walk(false);
    EXPECT_EQ(std::vector<std::string>(walked.begin(), walked.begin() + 6),
              (std::vector<std::string>{"CheckBox1", "RadioButton7", "RadioButton8", "RadioButton9", "RadioButton10",
                                        "Edit1"}));
}

TEST(Win32Window, TheDialogsTabGoesRoundThroughEveryFieldAndButton)
{
    Started s;
    std::vector<std::string> forwards, backwards;
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        auto* dialog = Win32Form2::Of(d);
        const auto name = [&](HWND h) {
            for (const auto& row : tuningdialog::Controls.Rows)
                if (row.Kind != ControlKind::Window && dialog->Hwnd(row.Control) == h)
                    return std::string(row.Name);
            return std::string("?");
        };
        // Where the dialog manager takes Tab and Shift+Tab, from Abort and from the rate field.
        for (HWND at = dialog->Hwnd(D::Button2); forwards.size() < 5;)
            forwards.push_back(name(at = GetNextDlgTabItem(d, at, FALSE)));
        for (HWND at = dialog->Hwnd(D::Edit2); backwards.size() < 5;)
            backwards.push_back(name(at = GetNextDlgTabItem(d, at, TRUE)));
        SendMessageW(d, WM_CLOSE, 0, 0);
    });
    SendMessageW(s.Form->Hwnd(M::Button4), BM_CLICK, 0, 0);
    EXPECT_EQ(forwards, (std::vector<std::string>{"Edit2", "Edit1", "Button1", "Button2", "Edit2"}));
    EXPECT_EQ(backwards, (std::vector<std::string>{"Button2", "Button1", "Edit1", "Edit2", "Button2"}));
}

TEST(Win32Window, TheVersionLineStandsCentredUnderTheWindow)
{
    Started s;
    HWND line = s.Form->Hwnd(M::Label9);
    RedrawWindow(s.Form->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const DWORD until = GetTickCount() + 300;
    Started::PumpUntil([&] { return GetTickCount() >= until; });
    // What the screen shows of the line, read once.
    RECT r{};
    GetWindowRect(line, &r);
    RECT client{};
    GetClientRect(s.Form->Hwnd(), &client);
    MapWindowPoints(s.Form->Hwnd(), HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    r.bottom = std::min(r.bottom, client.bottom);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(copy, picture);
    BitBlt(copy, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    int first = w, last = -1;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[y * w + x] & 0xFFFFFF) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    SelectObject(copy, old);
    DeleteObject(picture);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    ASSERT_GE(last, first) << "nothing of the version line is on the screen";
    // The text's ink has as much room on its left as on its right.
    EXPECT_NEAR(first, w - 1 - last, 3) << "ink from " << first << " to " << last << " in " << w << " pixels";
}

TEST(Win32Window, ACloseRequestFromOutsideEndsWithoutSaving)
{
    Started s;
    s.Form->SetText(M::Edit1, "95");
    SendMessageW(s.Form->Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(s.Form->Hwnd()));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program was not told to end";
    EXPECT_FALSE(s.Key->Exists);
}

TEST(Win32Window, TheWorkedTuningCaseAndADroppedFile)
{
    Started s;
    s.Form->SetText(M::Edit1, "90");
    const TempFolder folder;
    const std::filesystem::path film = folder / u8"lumeto-codificato-\u00e8.avi";
    std::ofstream(film, std::ios::binary) << std::string(734, 'x');
    const std::filesystem::path other = folder / "lumeto-other.avi";
    std::ofstream(other, std::ios::binary) << std::string(650, 'x');
    std::string droppedTwo, dropped;
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        auto* dialog = Win32Form2::Of(d);
        // Two files say nothing of one encode's size: the field keeps what it had.
        SendMessageW(d, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({other.wstring(), film.wstring()})), 0);
        droppedTwo = dialog->Text(D::Edit1);
        SendMessageW(d, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({film.wstring()})), 0);
        dropped = dialog->Text(D::Edit1);
        SetWindowTextW(dialog->Hwnd(D::Edit2), L"950");
        SetWindowTextW(dialog->Hwnd(D::Edit1), L"734003200");
        SendMessageW(dialog->Hwnd(D::Button1), BM_CLICK, 0, 0);
    });
    SendMessageW(s.Form->Hwnd(M::Button4), BM_CLICK, 0, 0);
    EXPECT_EQ(droppedTwo, "0");
    EXPECT_EQ(dropped, "734");
    EXPECT_EQ(s.Form->Text(M::Label5), "950000 bps");
    EXPECT_EQ(s.Form->Text(M::Label7), "950 kbps");
    EXPECT_EQ(s.Form->State().Mode, 1);
}

TEST(Win32Window, TheKeyboardStartsAtTheCheckBoxAndComesBackWhereItWas)
{
    Started s;
    Started::PumpUntil([&] { return GetFocus() == s.Form->Hwnd(M::CheckBox1); });
    // Space reaches the focused control at once.
    PressKey(s.Form->Hwnd(), VK_SPACE);
    MSG up{GetFocus(), WM_KEYUP, VK_SPACE, 0, 0, {}};
    if (!IsDialogMessageW(s.Form->Hwnd(), &up))
        DispatchMessageW(&up);
    EXPECT_FALSE(s.Form->Checked(M::CheckBox1));
    // In the middle of the size field, another program and back: the field still has the keys.
    s.Form->MoveFocus(false);
    HWND size = s.Form->Hwnd(M::Edit3);
    while (GetFocus() != size && GetFocus() != s.Form->Hwnd(M::CheckBox1))
        s.Form->MoveFocus(false);
    ASSERT_EQ(GetFocus(), size);
    EXPECT_TRUE(AllSelected(size)) << "Tab selects the field's text";
    TypeChars(size, L"14");
    OtherProgram other;
    other.SwitchToAndBackTo(s.Form->Hwnd());
    EXPECT_EQ(GetFocus(), size);
    TypeChars(size, L"00");
    EXPECT_EQ(s.Form->Text(M::Edit3), "1400");
}

TEST(Win32Window, TheTuningDialogKeepsItsFocusAcrossASwitchAndTunesWithTheLeftSize)
{
    Started s;
    s.Form->SetText(M::Edit1, "90");
    OtherProgram other;
    CloseWhatHangs guard;
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        Win32Form2* dialog = Win32Form2::Of(d);
        HWND rate = dialog->Hwnd(D::Edit2);
        HWND size = dialog->Hwnd(D::Edit1);
        // Opened: the prefill has the keys, whole, so typing replaces it.
        Started::PumpUntil([&] { return GetFocus() == rate; });
        EXPECT_TRUE(AllSelected(rate));
        TypeChars(rate, L"950");
        EXPECT_EQ(dialog->Text(D::Edit2), "950");
        PressKey(d, VK_TAB);
        ASSERT_EQ(GetFocus(), size);
        EXPECT_TRUE(AllSelected(size));
        TypeChars(size, L"$2BC00000"); // 734003200
        // Away and back before leaving the field: it has the keys again, not the dialog itself.
        other.SwitchToAndBackTo(d);
        EXPECT_EQ(GetFocus(), size);
        // Tune clicked leaves the field first, so it tunes with the normalised size.
        ClickWithTheMouse(dialog->Hwnd(D::Button1));
    });
    HWND button = s.Form->Hwnd(M::Button4);
    SetFocus(button);
    s.Form->NoteFocus();
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(s.Form->Text(M::Label5), "950000 bps");
    EXPECT_EQ(s.Form->Text(M::Label7), "950 kbps");
    EXPECT_EQ(s.Form->State().Mode, 1);
    // Coming back to the main window, now and after another program, does not start it again:
    // the inputs and the tuned result stay.
    other.SwitchToAndBackTo(s.Form->Hwnd());
    EXPECT_EQ(GetFocus(), s.Form->Hwnd(M::Button4)) << "the focus is back where the run started";
    const DWORD until = GetTickCount() + 300;
    Started::PumpUntil([&] { return GetTickCount() > until; });
    EXPECT_EQ(s.Form->Text(M::Edit1), "90");
    EXPECT_EQ(s.Form->Text(M::Label5), "950000 bps");
}

namespace {

// What a screen reader hears a control called, through the accessibility interface it reads.
std::string AccessibleName(HWND control, std::string& failure)
{
    IAccessible* acc = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&acc));
    if (FAILED(hr) || !acc) {
        failure = "AccessibleObjectFromWindow returned " + std::to_string(static_cast<unsigned long>(hr));
        return {};
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    hr = acc->get_accName(self, &name);
    acc->Release();
    if (FAILED(hr) || !name) {
        failure = "get_accName returned " + std::to_string(static_cast<unsigned long>(hr));
        return {};
    }
    const std::string text = Narrow(std::wstring_view(name, SysStringLen(name)));
    SysFreeString(name);
    return text;
}

// Whether the system keeps a name given through the accessibility property service; Wine 8's
// answers E_NOTIMPL.
HRESULT PropertyServiceAnswer()
{
    IAccPropServices* services = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                  reinterpret_cast<void**>(&services));
    if (FAILED(hr))
        return hr;
    HWND scratch = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    hr = services->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, L"x");
    DestroyWindow(scratch);
    services->Release();
    return hr;
}

} // namespace

TEST(Win32Window, ScreenReadersHearTheFieldsByTheirCaptionsAndTheLanguageListByItsName)
{
    Started s;
    const auto names = [&](const char* length, const char* list) {
        std::string failure;
        EXPECT_EQ(AccessibleName(s.Form->Hwnd(M::Edit1), failure), length) << failure;
        if (SUCCEEDED(PropertyServiceAnswer())) {
            EXPECT_EQ(AccessibleName(s.Form->Hwnd(M::ComboBox1), failure), list) << failure;
        }
    };
    names("Durata (min.):", "Lingua");
    s.Form->SetItemIndex(M::ComboBox1, 0);
    s.Form->Logic().ComboBox1Change();
    names("Length (min.):", "Language");
    if (const HRESULT hr = PropertyServiceAnswer(); FAILED(hr))
        GTEST_SKIP() << "the list's own name needs the property service, which answers " << std::hex << hr;
}

namespace {

// WM_DPICHANGED as Windows sends it when a window moves to a monitor of another density: the
// new density and the place it suggests at that density.
RECT SendDensityChange(HWND window, UINT dpi, int left, int top)
{
    RECT client{};
    GetClientRect(window, &client);
    const UINT old = GetDpiForWindow(window);
    RECT outer{0, 0, MulDiv(client.right, static_cast<int>(dpi), static_cast<int>(old)),
               MulDiv(client.bottom, static_cast<int>(dpi), static_cast<int>(old))};
    AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
    RECT suggested{left, top, left + outer.right - outer.left, top + outer.bottom - outer.top};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    return suggested;
}

int FontHeight(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

} // namespace

TEST(Win32Window, MovedToAScreenOfAnotherDensityBothWindowsLayThemselvesOutAnew)
{
    Started s;
    const UINT dpi = 144;
    const RECT suggested = SendDensityChange(s.Form->Hwnd(), dpi, 150, 120);
    RECT now{};
    GetWindowRect(s.Form->Hwnd(), &now);
    EXPECT_TRUE(EqualRect(&now, &suggested)) << "the window is not at the place Windows suggested";
    ExpectPlacesScaled(*s.Form, dpi);
    // The result's own large face, at the new density: 24 pixels at 96 dpi.
    EXPECT_EQ(FontHeight(s.Form->Hwnd(M::Label7)), -36);
    bool seen = false;
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        SendDensityChange(d, dpi, 200, 160);
        ExpectPlacesScaled(*Win32Form2::Of(d), dpi);
        seen = true;
        SendMessageW(d, WM_CLOSE, 0, 0);
    });
    SendMessageW(s.Form->Hwnd(M::Button4), BM_CLICK, 0, 0);
    EXPECT_TRUE(seen);
}

TEST(Win32Window, TheFitWindowOpensBesideTheMainWindowWithEveryControlOfItsTable)
{
    Started s;
    SendMessageW(s.Form->Hwnd(M::Button5), BM_CLICK, 0, 0);
    Win32FitWindow* fit = s.Form->FitWindow();
    ASSERT_NE(fit, nullptr);
    Started::PumpUntil([&] { return IsWindowVisible(fit->Hwnd()) != FALSE; });
    for (const auto& row : fitwindow::Controls.Rows) {
        SCOPED_TRACE(std::string(row.Name));
        if (row.Kind == ControlKind::Window)
            continue;
        ASSERT_NE(fit->Hwnd(row.Control), nullptr);
        EXPECT_TRUE(IsWindowVisible(fit->Hwnd(row.Control)));
    }
    RECT main{}, window{};
    GetWindowRect(s.Form->Hwnd(), &main);
    GetWindowRect(fit->Hwnd(), &window);
    EXPECT_GE(window.left, main.right);
    EXPECT_EQ(window.top, main.top);
    // In the main window's language, Italian on a first start; the calculator's values come across.
    EXPECT_EQ(WindowText(fit->Hwnd()), "Lumeto - adatta");
    EXPECT_EQ(WindowText(fit->Hwnd(fitwindow::Control::StartButton)), "Avvia");
    EXPECT_EQ(fit->Text(fitwindow::Control::TargetEdit), "700");
    EXPECT_EQ(fit->Text(fitwindow::Control::AudioList), "128");
    EXPECT_EQ(GetFocus(), fit->Hwnd(fitwindow::Control::FilmEdit));
    // Escape with no fit under way closes it.
    MSG key{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, GetTickCount(), {}};
    IsDialogMessageW(fit->Hwnd(), &key);
    EXPECT_FALSE(IsWindowVisible(fit->Hwnd()));
}

TEST(Win32Window, SeveralFilmsDroppedOrChosenTogetherAreListedEachWithABarDrawnAsFarAsItHasCome)
{
    Started s;
    SendMessageW(s.Form->Hwnd(M::Button5), BM_CLICK, 0, 0);
    Win32FitWindow* fit = s.Form->FitWindow();
    ASSERT_NE(fit, nullptr);
    Started::PumpUntil([&] { return IsWindowVisible(fit->Hwnd()) != FALSE; });
    using F = fitwindow::Control;
    EXPECT_FALSE(IsWindowEnabled(fit->Hwnd(F::EachCheck))) << "a size for each, with no film";

    const TempFolder folder;
    const std::filesystem::path first = folder / u8"episodio \u00e8 1.mkv", second = folder / "episode 2.mkv";
    std::ofstream(first, std::ios::binary) << std::string(1000, 'x');
    std::ofstream(second, std::ios::binary) << std::string(2000, 'x');
    SendMessageW(fit->Hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({first.wstring(), second.wstring()})), 0);
    const std::string a = Narrow(first.wstring()), b = Narrow(second.wstring());
    EXPECT_EQ(fit->Text(F::FilmEdit), "\"" + a + "\" \"" + b + "\"");
    EXPECT_EQ(fit->Text(F::OutputEdit), Narrow(folder.Path().wstring()));
    EXPECT_TRUE(IsWindowEnabled(fit->Hwnd(F::EachCheck)));
    // Italian, the first start's language.
    EXPECT_EQ(fit->Text(F::FilmsList), "episodio \xc3\xa8 1.mkv\t0\tin attesa\nepisode 2.mkv\t0\tin attesa\n");

    // A row half way: its bar's cell half filled with the bar's green, the other row's none.
    fit->SetRow(F::FilmsList, 0, {"episodio 1.mkv", 500, "encode 1 50 %"});
    EXPECT_EQ(fit->Text(F::FilmsList), "episodio 1.mkv\t500\tencode 1 50 %\nepisode 2.mkv\t0\tin attesa\n");
    HWND list = fit->Hwnd(F::FilmsList);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    const auto greenIn = [&](int item) {
        RECT cell{};
        cell.top = 1;
        cell.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
        HDC dc = GetDC(list);
        int green = 0;
        const int y = (cell.top + cell.bottom) / 2;
        for (int x = cell.left; x < cell.right; ++x)
            green += GetPixel(dc, x, y) == RGB(6, 176, 37);
        ReleaseDC(list, dc);
        return static_cast<double>(green) / std::max<LONG>(1, cell.right - cell.left);
    };
    EXPECT_NEAR(greenIn(0), 0.5, 0.1);
    EXPECT_EQ(greenIn(1), 0.0);

    // Tab walks the window in the order it is laid out, the list and the tick included.
    SetFocus(fit->Hwnd(F::FilmEdit));
    std::vector<std::string> walked;
    for (int i = 0; i < 19; ++i) {
        std::string name = "(none)";
        for (const auto& row : fitwindow::Controls.Rows)
            if (row.Kind != ControlKind::Window && fit->Hwnd(row.Control) == GetFocus())
                name = std::string(row.Name);
        walked.push_back(name);
        MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, GetTickCount(), {}};
        IsDialogMessageW(fit->Hwnd(), &tab);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"FilmEdit", "FilmBrowse", "OutputEdit", "OutputBrowse", "TargetEdit", "TargetList",
                                                "EachCheck", "PictureList", "EncoderList", "AudioList", "TrackEdit", "FromEdit",
                                                "ToEdit", "OnePassCheck", "StartButton", "CloseButton", "FilmsList", "LogBox",
                                                "FilmEdit"}));

    // Open takes several films chosen together: typed into the dialog's name field as it
    // writes them itself, in the films' folder where it opens.
    fit->SetText(F::FilmEdit, "");
    const std::filesystem::path third = folder / "c.mkv";
    std::ofstream(third, std::ios::binary) << "c";
    fit->SetText(F::FilmEdit, Narrow(third.wstring()));
    bool typed = false;
    WhenWindowAppears(L"#32770", [&](HWND dialog) {
        // The name field, a combo box with an edit in the Explorer-style dialog.
        SetDlgItemTextW(dialog, cmb13, L"\"episode 2.mkv\" \"c.mkv\"");
        typed = true;
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(fit->Hwnd(F::FilmBrowse), BM_CLICK, 0, 0);
    EXPECT_TRUE(typed);
    const std::string c = Narrow(third.wstring());
    EXPECT_EQ(fit->Text(F::FilmEdit), "\"" + b + "\" \"" + c + "\"");

    // Save as, for several films, chooses a folder.
    const std::filesystem::path into = folder / "into";
    std::filesystem::create_directory(into);
    bool picked = false;
    WhenWindowAppears(L"#32770", [&](HWND dialog) {
        HWND name = GetDlgItem(dialog, cmb13);
        if (!name)
            name = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
        picked = name != nullptr;
        SetWindowTextW(name, into.wstring().c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(fit->Hwnd(F::OutputBrowse), BM_CLICK, 0, 0);
    EXPECT_TRUE(picked);
    EXPECT_EQ(fit->Text(F::OutputEdit), Narrow(into.wstring()));
}
