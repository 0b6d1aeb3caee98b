// SPDX-License-Identifier: MIT
// Renders the Windows program's windows into BMP pictures (frame included) for the README:
// a first run with 90 minutes on 700 MB, in Italian and in English, and the tuning dialog; and,
// where a film is given, the fit window once it has made that film fit 1 MB with the FFmpeg on
// PATH.
// usage: win_screenshots.exe OUTPUT-FOLDER [FILM]
#include "win32/Win32Forms.h"

#include "core/Utf.h"
#include "platform/Paths.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using M = lumeto::mainwindow::Control;

// A first run: nothing stored, nothing written.
class NoSettings : public lumeto::Registry {
public:
    bool KeyExists(std::string_view) override { return false; }
    bool OpenKeyReadOnly(std::string_view) override { return false; }
    bool OpenKey(std::string_view, bool) override { return false; }
    bool ValueExists(std::string_view) override { return false; }
    lumeto::RegDataType GetDataType(std::string_view) override { return lumeto::RegDataType::Other; }
    std::int32_t ReadInteger(std::string_view name) override { throw lumeto::ERegistryException(lumeto::GetDataError(name)); }
    std::string ReadString(std::string_view name) override { throw lumeto::ERegistryException(lumeto::GetDataError(name)); }
    void WriteInteger(std::string_view, std::int32_t) override {}
    void WriteString(std::string_view, std::string_view) override {}
    bool DeleteKey(std::string_view) override { return false; }
    void CloseKey() override {}
};

void Pump(int milliseconds)
{
    const DWORD until = GetTickCount() + static_cast<DWORD>(milliseconds);
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

// The whole window, frame and all, as it stands on the screen, into a 24-bit BMP file. Run in a
// Wine virtual desktop, where Wine draws the frames itself. Two renderings are the same to the
// bit: the window is drawn active, as a user sees the one in front, and without the caret, whose
// blinking would otherwise decide what the picture shows.
bool Save(HWND window, const std::string& path)
{
    SetForegroundWindow(window);
    SetActiveWindow(window);
    for (int i = 0; i < 100 && GetActiveWindow() != window; ++i)
        Pump(20);
    HideCaret(nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Wine hands what was drawn to the display in its own time: the screen is read after that.
    Pump(200);
    const bool printed = BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) / 4) * 4;
    const DWORD imageBytes = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes),
                          0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), imageBytes);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ShowCaret(nullptr);
    return printed && GetActiveWindow() == window && out.good();
}

std::string g_out;
bool g_ok = true;

void CALLBACK CaptureDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND found = FindWindowW(L"TForm2", nullptr);
    if (!found || !IsWindowVisible(found))
        return;
    KillTimer(nullptr, id);
    SetWindowTextW(lumeto::Win32Form2::Of(found)->Hwnd(lumeto::tuningdialog::Control::Edit1), L"734003200");
    Pump(300);
    g_ok = Save(found, g_out + "\\lumeto-win-tuning.bmp") && g_ok;
    SendMessageW(found, WM_CLOSE, 0, 0);
}

// The fit window as a user leaves it after a fit (several films into a folder of their own);
// what it wrote removed again.
bool SaveFitWindow(lumeto::Win32Form1& form, const std::vector<std::string>& films, const std::string& name)
{
    using F = lumeto::fitwindow::Control;
    SendMessageW(form.Hwnd(M::Button5), BM_CLICK, 0, 0);
    lumeto::Win32FitWindow* fit = form.FitWindow();
    if (!fit)
        return false;
    SetWindowPos(fit->Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    fit->SetText(F::FilmEdit, lumeto::TFitWindow::FilmsText(films));
    const std::string folder = films.front().substr(0, films.front().find_last_of('\\') + 1) + "fitted";
    if (films.size() > 1)
        fit->SetText(F::OutputEdit, folder);
    fit->SetText(F::TargetEdit, films.size() > 1 ? "2MB" : "1MB");
    SendMessageW(fit->Hwnd(F::StartButton), BM_CLICK, 0, 0);
    for (int i = 0; i < 3000 && !IsWindowEnabled(fit->Hwnd(F::StartButton)); ++i)
        Pump(100);
    Pump(300);
    const bool saved = IsWindowEnabled(fit->Hwnd(F::StartButton)) && Save(fit->Hwnd(), g_out + "\\" + name);
    if (films.size() > 1) {
        std::error_code ignored;
        std::filesystem::remove_all(lumeto::PathOf(folder), ignored);
    } else {
        DeleteFileW(std::wstring(lumeto::Widen(fit->Text(F::OutputEdit))).c_str());
    }
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: win_screenshots OUTPUT-FOLDER [FILM [ANOTHER-FILM...]]\n");
        return 2;
    }
    g_out = argv[1];
    lumeto::Win32Form1 form([] { return std::make_unique<NoSettings>(); });
    form.Show();
    for (int i = 0; i < 500 && form.Text(M::Edit3).empty(); ++i)
        Pump(20);
    form.SetText(M::Edit1, "90");
    form.SetText(M::Edit3, "700");
    const std::pair<int, const char*> languages[] = {{1, "it"}, {0, "en"}};
    for (const auto& [index, tag] : languages) {
        form.SetItemIndex(M::ComboBox1, index);
        form.Logic().ComboBox1Change();
        Pump(300);
        g_ok = Save(form.Hwnd(), g_out + "\\lumeto-win-" + tag + ".bmp") && g_ok;
    }
    SetTimer(nullptr, 0, 50, &CaptureDialog);
    SendMessageW(form.Hwnd(M::Button4), BM_CLICK, 0, 0);
    const std::vector<std::string> films(argv + 2, argv + argc);
    if (!films.empty())
        g_ok = SaveFitWindow(form, {films.front()}, "lumeto-win-fit.bmp") && g_ok;
    if (films.size() > 1)
        g_ok = SaveFitWindow(form, films, "lumeto-win-fit-many.bmp") && g_ok;
    return g_ok ? 0 : 1;
}
