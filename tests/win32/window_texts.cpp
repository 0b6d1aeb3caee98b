// SPDX-License-Identifier: MIT
// Prints the texts of a visible top-level window and of every control in it, one a line, for
// the end-to-end tests to read what another program's window shows; a progress bar as
// "progress N", its position. The title is matched without the spaces some programs put after it.
// usage: window_texts.exe "window title"
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

void Print(HWND hwnd)
{
    wchar_t kind[64] = {};
    GetClassNameW(hwnd, kind, 64);
    // The class as made, which a manifest's common controls may name with their version first.
    if (std::wstring(kind).find(L"msctls_progress32") != std::wstring::npos) {
        std::printf("progress %ld\n", static_cast<long>(SendMessageW(hwnd, PBM_GETPOS, 0, 0)));
        return;
    }
    // WM_GETTEXT crosses processes, and reads an edit's or a rich edit's whole text too.
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    if (IsWindowVisible(child))
        Print(child);
    return TRUE;
}

struct Search {
    std::wstring Title;
    HWND Found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM lp)
{
    auto* search = reinterpret_cast<Search*>(lp);
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    std::wstring t = title;
    while (!t.empty() && t.back() == L' ')
        t.pop_back();
    if (IsWindowVisible(hwnd) && t == search->Title) {
        search->Found = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    Search search{argv[1]};
    EnumWindows(&MatchTitle, reinterpret_cast<LPARAM>(&search));
    HWND window = search.Found;
    if (!window)
        return 1;
    Print(window);
    EnumChildWindows(window, &PrintChild, 0);
    return 0;
}
