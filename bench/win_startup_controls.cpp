// SPDX-License-Identifier: MIT
// A second floor for the Windows program's start-up: a plain program that makes the main
// window's controls (the same classes, places and English captions, the stock font) and is
// done when they are drawn. Under Wine every native control costs its own creation and paint;
// this floor shows what the set costs, so that what Lumeto adds on top can be told apart.
#include "bench/WinFirstFrame.h"

#include "ui/Form1Controls.h"
#include "ui/Languages.h"

#include <commctrl.h>

#include <string>

namespace {

using lumeto::mainwindow::Control;

std::wstring Caption(Control control)
{
    for (const auto& e : lumeto::MainWindowTexts())
        if (e.Role == lumeto::TextRole::Caption && e.Control == control) {
            const std::string utf8 = e.Text[0];
            std::wstring wide(utf8.size(), L'\0');
            wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                                    wide.data(), static_cast<int>(wide.size()))));
            return wide;
        }
    return {};
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    using namespace lumeto;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const ControlRow<Control>& form = mainwindow::Controls.Window();
    HWND window = CreateFloorWindow(instance, form.At.Width, form.At.Height);
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    for (const ControlRow<Control>& row : mainwindow::Controls.Rows) {
        const wchar_t* cls = L"STATIC";
        DWORD kind = 0;
        DWORD ex = 0;
        const Rect p = mainwindow::Controls.ClientPlace(row.Control);
        int height = p.Height;
        switch (row.Kind) {
        case ControlKind::Edit: cls = L"EDIT"; kind = ES_AUTOHSCROLL; ex = WS_EX_CLIENTEDGE; break;
        case ControlKind::Button: cls = L"BUTTON"; kind = BS_PUSHBUTTON; break;
        case ControlKind::Radio: cls = L"BUTTON"; kind = BS_AUTORADIOBUTTON; break;
        case ControlKind::Check: cls = L"BUTTON"; kind = BS_AUTOCHECKBOX; break;
        case ControlKind::Group: cls = L"BUTTON"; kind = BS_GROUPBOX; break;
        case ControlKind::List: cls = L"COMBOBOX"; kind = CBS_DROPDOWNLIST | WS_VSCROLL; height += OpenListHeight; break;
        case ControlKind::Label: break;
        case ControlKind::Window:
        case ControlKind::Menu:
        case ControlKind::MenuItem:
        case ControlKind::Progress:
        case ControlKind::Log:
        case ControlKind::Bars: continue;
        }
        HWND c = CreateWindowExW(ex, cls, Caption(row.Control).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                                 p.Left, p.Top, p.Width, height, window, nullptr, instance, nullptr);
        SendMessageW(c, WM_SETFONT, font, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RunUntilPainted(window, [] { return true; });
    ExitProcess(0);
}
