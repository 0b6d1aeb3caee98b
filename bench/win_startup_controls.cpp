// SPDX-License-Identifier: MIT
// A second floor for the Windows program's start-up: a plain program that makes the main
// window's controls (the same classes, places and English captions, the stock font) and is
// done when they are drawn. Under Wine every native control costs its own creation and paint;
// this floor shows what the set costs, so that what Lumeto adds on top can be told apart.
#include "WinFirstFrame.h"

#include "Languages.h"
#include "Layout.h"

#include <commctrl.h>

#include <string>

namespace {

std::wstring Caption(std::string_view name)
{
    for (const lumeto::TextEntry& e : lumeto::MainWindowTexts())
        if (e.Role == lumeto::TextRole::Caption && name == e.Object) {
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
    HWND window = CreateFloorWindow(instance, mainwindow::ClientWidth, mainwindow::ClientHeight);
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    const ControlGeometry radios = GeometryOf(mainwindow::Layout, "GroupBox3");
    const ControlGeometry results = GeometryOf(mainwindow::Layout, "GroupBox1");
    for (const ControlGeometry& g : mainwindow::Layout) {
        const std::string_view name = g.Name;
        const wchar_t* cls = L"STATIC";
        DWORD kind = 0;
        DWORD ex = 0;
        int height = g.Height;
        switch (KindOf(name)) {
        case ControlKind::Edit: cls = L"EDIT"; kind = ES_AUTOHSCROLL; ex = WS_EX_CLIENTEDGE; break;
        case ControlKind::Button: cls = L"BUTTON"; kind = BS_PUSHBUTTON; break;
        case ControlKind::Radio: cls = L"BUTTON"; kind = BS_AUTORADIOBUTTON; break;
        case ControlKind::Check: cls = L"BUTTON"; kind = BS_AUTOCHECKBOX; break;
        case ControlKind::Group: cls = L"BUTTON"; kind = BS_GROUPBOX; break;
        case ControlKind::List: cls = L"COMBOBOX"; kind = CBS_DROPDOWNLIST | WS_VSCROLL; height += 26 * 13; break;
        case ControlKind::Label: break;
        }
        const ControlGeometry* in = name.starts_with("RadioButton") ? &radios
                                    : (name == "Label4" || name == "Label5" || name == "Label6" || name == "Label7")
                                        ? &results
                                        : nullptr;
        const int left = g.Left + (in ? in->Left : 0);
        const int top = g.Top + (in ? in->Top : 0);
        HWND c = CreateWindowExW(ex, cls, Caption(name).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, left, top,
                                 g.Width, height, window, nullptr, instance, nullptr);
        SendMessageW(c, WM_SETFONT, font, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RunUntilPainted(window, [] { return true; });
    ExitProcess(0);
}
