// The Windows front end's real windows, under Wine: the control rules, and what the handlers
// reach through the common controls.
#include "FakeViews.h"
#include "PlatformRules.h"
#include "Win32Forms.h"
#include "Win32Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <shellapi.h>
#include <shlobj.h>
#include <vector>

using namespace lumeto;
using namespace lumeto::test;

namespace {

struct Started {
    std::shared_ptr<MemoryKey> Key = std::make_shared<MemoryKey>();
    std::unique_ptr<Win32Form1> Form = std::make_unique<Win32Form1>(MemoryRegistry(Key));

    Started()
    {
        Form->Show();
        // The start-up sequence runs once the window is first active.
        PumpUntil([&] { return !Form->Text("Edit3").empty(); });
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

} // namespace

TEST(PlatformRules, Win32Controls)
{
    Started s;
    CheckPlatformRules({*s.Form, s.Form->State(), [&](std::string_view control) {
                            SendMessageW(s.Form->Set.Hwnd(control), BM_CLICK, 0, 0);
                        }});
}

TEST(Win32Window, StartsInItalianAtTheDefaultPlaceWithTheDefaults)
{
    Started s;
    RECT r{};
    GetWindowRect(s.Form->Hwnd(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    RECT client{};
    GetClientRect(s.Form->Hwnd(), &client);
    EXPECT_EQ(client.right, MulDiv(392, static_cast<int>(GetDpiForWindow(s.Form->Hwnd())), 96));
    EXPECT_EQ(s.Form->Text(""), "Lumeto - Quivera");
    EXPECT_EQ(s.Form->Text("Edit1"), "0");
    EXPECT_EQ(s.Form->Text("ComboBox2"), "128");
    EXPECT_EQ(s.Form->Text("GroupBox3"), "Modalit\xC3\xA0 di codifica");
    EXPECT_TRUE(s.Form->Checked("RadioButton8"));
    EXPECT_FALSE(s.Form->Enabled("RadioButton9"));
    EXPECT_EQ(s.Form->Text("Label5"), "-");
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
    if (msg.message == WM_PAINT && g_starting && g_starting->Text("Label5").empty())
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
    while (form.Text("Label5").empty() && GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            NotePaint(msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    UnhookWindowsHookEx(hook);
    g_starting = nullptr;
    // No empty window, nor one in the wrong language or place, before the real one.
    EXPECT_EQ(form.Text("Label5"), "-");
    EXPECT_TRUE(g_drawnEarly.empty()) << g_drawnEarly.size() << " windows drawn first, the first: \""
                                      << g_drawnEarly[0] << '"';
}

TEST(Win32Window, TypingRecalculatesAfterEveryKeystroke)
{
    Started s;
    HWND edit = s.Form->Set.Hwnd("Edit1");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t ch : std::wstring(L"90"))
        SendMessageW(edit, WM_CHAR, ch, 0);
    EXPECT_EQ(s.Form->Text("Label5"), "951853 bps");
    EXPECT_EQ(s.Form->Text("Label7"), "951 kbps");
}

namespace {

std::string TipOf(const Win32ControlSet& set, std::string_view control)
{
    wchar_t text[256] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = set.Window;
    ti.uId = reinterpret_cast<UINT_PTR>(set.Hwnd(control));
    ti.lpszText = text;
    SendMessageW(set.Tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&ti));
    return Narrow(text);
}

} // namespace

TEST(Win32Window, HintsComeWithThePointerAndFollowTheLanguage)
{
    Started s;
    // The pointer really moved over the window, as the tooltip waits for it.
    RECT b{};
    GetWindowRect(s.Form->Set.Hwnd("Button1"), &b);
    SetCursorPos((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    Started::PumpUntil([&] { return s.Form->Set.Tooltip != nullptr; });
    EXPECT_EQ(TipOf(s.Form->Set, "Button1"), "Esci da Lumeto");
    EXPECT_EQ(TipOf(s.Form->Set, "Button2"), "Clic per scegliere la dimensione del CD");
    EXPECT_EQ(TipOf(s.Form->Set, "Edit1"), "") << "a control without a hint has no tip";
    s.Form->SetItemIndex("ComboBox1", 0);
    s.Form->Logic().ComboBox1Change();
    EXPECT_EQ(TipOf(s.Form->Set, "Button1"), "Close Lumeto");
    EXPECT_EQ(TipOf(s.Form->Set, "Button2"), "Clic to select CD size");
}

TEST(Win32Window, CdMenuFromTheKeyboardOpensBelowTheButtonEvenAfterThePointerWasThere)
{
    Started s;
    HWND button = s.Form->Set.Hwnd("Button2");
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

TEST(Win32Window, TuningDialogPrefillsZeroForAResultBelowMinusOneThousand)
{
    Started s;
    s.Form->SetText("Edit1", "90");
    s.Form->SetText("Edit3", "10");
    s.Form->SetItemIndex("ComboBox2", 24);
    s.Form->Logic().ComboBox2Change();
    std::string prefill, title;
    RECT dialog{}, main{};
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        HWND edit2 = reinterpret_cast<Win32Form2*>(GetWindowLongPtrW(d, GWLP_USERDATA))->Set.Hwnd("Edit2");
        prefill = WindowText(edit2);
        title = WindowText(d);
        GetWindowRect(d, &dialog);
        EXPECT_FALSE(IsWindowEnabled(GetWindow(d, GW_OWNER))) << "the main window is disabled meanwhile";
        SendMessageW(d, WM_CLOSE, 0, 0); // a close request acts like Abort
    });
    SendMessageW(s.Form->Set.Hwnd("Button4"), BM_CLICK, 0, 0);
    GetWindowRect(s.Form->Hwnd(), &main);
    EXPECT_EQ(prefill, "0");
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
void ExpectCaptionsFit(const Win32ControlSet& set)
{
    const UINT dpi = GetDpiForWindow(set.Window);
    const int mark = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(4, static_cast<int>(dpi), 96);
    const int margin = MulDiv(6, static_cast<int>(dpi), 96);
    for (const auto& [name, c] : set.Controls) {
        RECT r{};
        GetClientRect(c.Hwnd, &r);
        if (GetWindowTextLengthW(c.Hwnd) == 0 || c.Kind == ControlKind::Edit || c.Kind == ControlKind::List)
            continue;
        SCOPED_TRACE(name + ": " + WindowText(c.Hwnd));
        switch (c.Kind) {
        case ControlKind::Button:
            EXPECT_LE(CaptionExtent(c.Hwnd, 0).cx, r.right - margin);
            break;
        case ControlKind::Radio:
        case ControlKind::Check:
            EXPECT_LE(CaptionExtent(c.Hwnd, 0).cx, r.right - mark);
            break;
        case ControlKind::Group:
            EXPECT_LE(CaptionExtent(c.Hwnd, 0).cx, r.right - 2 * margin);
            break;
        case ControlKind::Label: {
            if (c.GrowsWithText) {
                EXPECT_GE(r.right, CaptionExtent(c.Hwnd, 0).cx);
                break;
            }
            const SIZE wrapped = CaptionExtent(c.Hwnd, r.right);
            EXPECT_LE(wrapped.cx, r.right);
            EXPECT_LE(wrapped.cy, r.bottom);
            break;
        }
        default:
            break;
        }
    }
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
    EXPECT_EQ(client.bottom, MulDiv(248, static_cast<int>(dpi), 96));
    for (const char* language : {"English", "Italiano"}) {
        SCOPED_TRACE(language);
        s.Form->SetItemIndex("ComboBox1", language[0] == 'E' ? 0 : 1);
        s.Form->Logic().ComboBox1Change();
        ExpectCaptionsFit(s.Form->Set);
        WhenWindowAppears(L"TForm2", [&](HWND d) {
            auto* dialog = reinterpret_cast<Win32Form2*>(GetWindowLongPtrW(d, GWLP_USERDATA));
            ExpectCaptionsFit(dialog->Set);
            SendMessageW(d, WM_CLOSE, 0, 0);
        });
        SendMessageW(s.Form->Set.Hwnd("Button4"), BM_CLICK, 0, 0);
    }
}

TEST(Win32Window, TabWalksTheLayoutsOrderEveryEnabledModeAStop)
{
    Started s;
    const auto walk = [&](bool backwards) {
        std::vector<std::string> walked;
        SetFocus(s.Form->Set.Hwnd("CheckBox1"));
        for (int i = 0; i < 14; ++i) {
            for (const auto& [name, c] : s.Form->Set.Controls)
                if (c.Hwnd == GetFocus())
                    walked.push_back(name);
            s.Form->MoveFocus(backwards);
        }
        return walked;
    };
    // The profiles are on, so the single and double pass buttons are disabled and passed.
    const std::vector<std::string> forwards = {"CheckBox1", "RadioButton7", "RadioButton8", "Edit1",     "ComboBox2",
                                               "Edit3",     "Button2",      "Button3",      "ComboBox1", "Button1",
                                               "Button4",   "CheckBox1",    "RadioButton7", "RadioButton8"};
    EXPECT_EQ(walk(false), forwards);
    const std::vector<std::string> backwards = {"CheckBox1", "Button4", "Button1",      "ComboBox1",    "Button3",
                                                "Button2",   "Edit3",   "ComboBox2",    "Edit1",        "RadioButton8",
                                                "RadioButton7", "CheckBox1", "Button4", "Button1"};
    EXPECT_EQ(walk(true), backwards);
    SendMessageW(s.Form->Set.Hwnd("CheckBox1"), BM_CLICK, 0, 0);
    const std::vector<std::string> walked = walk(false);
    EXPECT_EQ(std::vector<std::string>(walked.begin(), walked.begin() + 6),
              (std::vector<std::string>{"CheckBox1", "RadioButton7", "RadioButton8", "RadioButton9", "RadioButton10",
                                        "Edit1"}));
}

TEST(Win32Window, ACloseRequestFromOutsideEndsWithoutSaving)
{
    Started s;
    s.Form->SetText("Edit1", "95");
    SendMessageW(s.Form->Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(s.Form->Hwnd()));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program was not told to end";
    EXPECT_FALSE(s.Key->Exists);
}

TEST(Win32Window, TheWorkedTuningCaseAndADroppedFile)
{
    Started s;
    s.Form->SetText("Edit1", "90");
    const std::filesystem::path film = std::filesystem::temp_directory_path() / u8"lumeto-codificato-\u00e8.avi";
    std::ofstream(film, std::ios::binary) << std::string(734, 'x');
    std::string dropped;
    WhenWindowAppears(L"TForm2", [&](HWND d) {
        auto* dialog = reinterpret_cast<Win32Form2*>(GetWindowLongPtrW(d, GWLP_USERDATA));
        // A file dropped from the shell: one path in a DROPFILES block.
        const std::wstring path = film.wstring();
        const SIZE_T bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GHND, bytes);
        auto* files = static_cast<DROPFILES*>(GlobalLock(block));
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(files + 1));
        GlobalUnlock(block);
        SendMessageW(d, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
        dropped = dialog->Text("Edit1");
        SetWindowTextW(dialog->Set.Hwnd("Edit2"), L"950");
        SetWindowTextW(dialog->Set.Hwnd("Edit1"), L"734003200");
        SendMessageW(dialog->Set.Hwnd("Button1"), BM_CLICK, 0, 0);
    });
    SendMessageW(s.Form->Set.Hwnd("Button4"), BM_CLICK, 0, 0);
    std::filesystem::remove(film);
    EXPECT_EQ(dropped, "734");
    EXPECT_EQ(s.Form->Text("Label5"), "950000 bps");
    EXPECT_EQ(s.Form->Text("Label7"), "950 kbps");
    EXPECT_EQ(s.Form->State().Mode, 1);
}
