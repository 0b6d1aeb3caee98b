// SPDX-License-Identifier: MIT
#include "win32/Win32Forms.h"

#include "core/Utf.h"
#include "ui/Application.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <vector>
#include <commctrl.h>

namespace lumeto {

using mainwindow::Control;

// Runs the program's windows on Win32: the main window, the modal tuning dialog and the fit
// window, with the message loop and the system's file dialogs. PumpMessages shows each message to
// the window it belongs to, then lets Tab and dialog keys act before normal dispatch. ShowModal
// runs a second such loop inside the first until the dialog closes. The main window makes the fit
// window on first use. Work for the fit window's thread is queued by Post as a closure on the heap
// and run by its Handle. COM must be started before the folder dialog can open.
ComApartment::ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    // Each successful start has to be matched by one CoUninitialize, also where COM was already
    // running on the thread; a failed start must not be.
    if (initialised_)
        CoUninitialize();
}

bool PumpMessages(Win32Form1& main, const std::function<bool()>& done)
{
    MSG msg;
    // The condition is looked at only between messages, since GetMessageW waits. What makes it
    // true has to happen while a message is handled.
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has taken WM_QUIT off the queue. Posting it again lets the outer loop
            // end too when this one is running for ShowModal.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0)
            return false;
        HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        Win32Window* form = Win32Window::Of(top);
        if (form)
            form->SeeInput(msg);
        // Tab in the main window is taken before IsDialogMessageW sees it, which would move the
        // focus by its own rules.
        if (top && top == main.Hwnd() && main.TakeTabKey(msg))
            continue;
        // Tab, the arrows and Space work as in a dialog in both windows.
        if (!form || !IsDialogMessageW(top, &msg)) {
            // When IsDialogMessageW returns true it has already translated and dispatched the
            // message, so doing it again would deliver it twice.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The window may be gone by now (Exit, a close request).
        if (form && IsWindow(top))
            form->NoteFocus();
    }
    return true;
}

Win32Form1::Win32Form1(RegistryFactory registry)
    : Win32Controls(mainwindow::Controls), logic_(*this, *this, std::move(registry)), fitServices_(fit::SystemServices())
{
    Create(nullptr, logic_);
}

Win32Form1::~Win32Form1() = default;

void Win32Form1::OpenFit(const FitStart& start)
{
    // Made on the first opening and kept afterwards, so it is placed only once. With the main
    // window's right edge at 900, its left edge goes to 908.
    if (!fit_) {
        fit_ = std::make_unique<Win32FitWindow>(*this, fitServices_, logic_.Registry());
        // Beside the main window, its top at the main window's.
        RECT main{};
        GetWindowRect(Hwnd(), &main);
        SetWindowPos(fit_->Hwnd(), nullptr, main.right + 8, main.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    fit_->Logic().Open(start);
}

void Win32Form1::FitLanguage(int language)
{
    if (fit_)
        fit_->Logic().ApplyLanguage(language);
}

// Without a fit window nothing stands in the way; otherwise its logic decides.
bool Win32Form1::MayEnd() { return !fit_ || fit_->Logic().StopForEnd(); }

void Win32Form1::Show()
{
    ShowWindow(Hwnd(), SW_SHOW);
    // The start-up sequence waits for the first activation; ask for it rather than wait on
    // whatever the desktop does with a new window.
    SetForegroundWindow(Hwnd());
    SetActiveWindow(Hwnd());
}

bool Win32Form1::TakeTabKey(const MSG& msg)
{
    // ShowModal disables the main window, so Tab is left alone while the dialog is open.
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !IsWindowEnabled(Hwnd()))
        return false;
    // The sign bit of GetKeyState tells that Shift is held down.
    MoveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
}

void Win32Form1::MoveFocus(bool backwards)
{
    const std::vector<Control> order = TabOrder();
    const std::size_t n = order.size();
    // From the focused stop, or from just before the first one when the focus is elsewhere.
    std::size_t at = backwards ? 0 : n - 1;
    for (std::size_t i = 0; i < n; ++i)
        if (Hwnd(order[i]) == GetFocus())
            at = i;
    // Walks the Tab order in a circle past disabled and hidden stops. With 4 stops, going forwards
    // from 3 gives (3 + 1) % 4 = 0, and backwards from 0 gives (0 + 4 - 1) % 4 = 3; adding n first
    // keeps the unsigned number from going below zero. The last step is the starting stop itself.
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t i = backwards ? (at + n - step) % n : (at + step) % n;
        HWND next = Hwnd(order[i]);
        if (IsWindowEnabled(next) && IsWindowVisible(next)) {
            SetFocus(order[i]);
            return;
        }
    }
}

LRESULT Win32Form1::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    // The end of the main window ends the program: WM_QUIT makes PumpMessages return false.
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Hwnd(), msg, wp, lp);
}

int Win32Form1::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Form1::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

void Win32Form1::PopupCdMenu(int screenX, int screenY)
{
    HMENU menu = CreatePopupMenu();
    for (const ControlRow<Control>& row : Table().Rows)
        if (row.Kind == ControlKind::MenuItem && row.Parent == Control::PopupMenu1)
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(CommandId(row.Control)), Widen(row.Text).c_str());
    // TPM_RETURNCMD makes the call wait and return the chosen number, or 0 when the menu is
    // dismissed. No WM_COMMAND arrives then, so Command is called directly below.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, screenX,
                                      screenY, 0, Hwnd(), nullptr);
    DestroyMenu(menu);
    if (chosen)
        Command(chosen, 0);
}

std::unique_ptr<TuningDialogView> Win32Form1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<Win32Form2>(*this, handlers);
}

void Win32Form1::ShowMessage(const std::string& text)
{
    // Without an owner, MB_TASKMODAL is what disables the thread's other windows while the box is
    // open.
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(AppTitle).c_str(), MB_OK | MB_TASKMODAL);
}

bool Win32Form1::Confirm(const std::string& question)
{
    return MessageBoxW(nullptr, Widen(question).c_str(), Widen(ConfirmTitle).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1 | MB_TASKMODAL) == IDYES;
}

void Win32Form1::EndProgram() { DestroyWindow(Hwnd()); }

Win32Form2::Win32Form2(Win32Form1& main, TForm2& handlers) : Win32Controls(tuningdialog::Controls), main_(main)
{
    Create(main.Hwnd(), handlers);
}

// Gives null for a window of another class.
Win32Form2* Win32Form2::Of(HWND window) { return dynamic_cast<Win32Form2*>(Win32Window::Of(window)); }

void Win32Form2::ShowModal()
{
    // Disabling the main window makes the dialog modal, and the inner loop keeps this call from
    // returning until open_ is false. If the program is quitting the loop ends as well, and the
    // WM_QUIT it posted again reaches the outer one.
    open_ = true;
    EnableWindow(main_.Hwnd(), FALSE);
    ShowWindow(Hwnd(), SW_SHOW);
    SetActiveWindow(Hwnd());
    PumpMessages(main_, [this] { return !open_; });
    // The main window first, so the activation does not go to another program.
    EnableWindow(main_.Hwnd(), TRUE);
    SetActiveWindow(main_.Hwnd());
    ShowWindow(Hwnd(), SW_HIDE);
}

namespace {

// A task another thread posted to the fit window: its closure travels in the message.
constexpr UINT PostedTask = WM_APP + 2;

// Pairs of a label and its patterns, each closed by a null. The list ends with an empty string,
// for which the literal's own closing null serves.
const wchar_t FilmFilter[] = L"Films\0*.mkv;*.mp4;*.m4v;*.mov;*.webm;*.avi;*.ts;*.m2ts;*.mts;*.mpg;*.mpeg;*.vob;*.wmv;*.flv;*.3gp\0"
                             L"All files\0*.*\0";
const wchar_t OutputFilter[] = L"MP4\0*.mp4\0MKV\0*.mkv\0WebM\0*.webm\0AVI\0*.avi\0";
const wchar_t FfmpegFilter[] = L"ffmpeg.exe\0ffmpeg.exe\0Programs\0*.exe\0";

// The files chosen, several where `several`: the dialog gives their folder, then each name.
std::optional<std::vector<std::string>> FilesDialog(HWND owner, const std::string& start, bool save, const wchar_t* filter,
                                                    bool several)
{
    // Several names share one buffer, so that case gets 1,048,576 characters instead of 32,768.
    std::wstring name(several ? 1 << 20 : 32768, L'\0');
    const std::wstring given = Widen(start);
    // Copies at most one character less than the buffer holds, so a closing null remains.
    std::copy(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(std::min(given.size(), name.size() - 1)), name.begin());
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.hwndOwner = owner;
    o.lpstrFilter = filter ? filter : save ? OutputFilter : FilmFilter;
    o.lpstrFile = name.data();
    o.nMaxFile = static_cast<DWORD>(name.size());
    // OFN_NOCHANGEDIR keeps the dialog from changing the program's current directory.
    o.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (save ? OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST) |
              (several ? OFN_ALLOWMULTISELECT : 0);
    o.lpstrDefExt = save ? L"mp4" : nullptr;
    if (!(save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o)))
        return std::nullopt;
    std::vector<std::wstring> parts;
    // For several files the buffer holds the folder and then each name, every one closed by a
    // null, with one more null at the end. C:\Films, a.mkv and b.mkv give three parts and so two
    // paths. A single file comes as one full path.
    for (const wchar_t* at = name.c_str(); *at; at += wcslen(at) + 1)
        parts.emplace_back(at);
    if (parts.empty())
        return std::nullopt;
    std::vector<std::string> files;
    if (parts.size() == 1)
        files.push_back(Narrow(parts.front()));
    // The root of a drive, such as D:\, already ends in a backslash and gets no second one.
    for (std::size_t i = 1; i < parts.size(); ++i)
        files.push_back(Narrow(parts.front() + (parts.front().ends_with(L'\\') ? L"" : L"\\") + parts[i]));
    return files;
}

std::optional<std::string> FileDialog(HWND owner, const std::string& start, bool save, const wchar_t* filter = nullptr)
{
    const auto files = FilesDialog(owner, start, save, filter, false);
    return files ? std::optional(files->front()) : std::nullopt;
}

// The system's own folder dialog, opened at `start` where it is a folder.
std::optional<std::string> FolderDialog(HWND owner, const std::string& start)
{
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return std::nullopt;
    std::optional<std::string> chosen;
    FILEOPENDIALOGOPTIONS options = 0;
    // The dialog's own options are read first and added to, so its defaults stay in force.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    IShellItem* at = nullptr;
    // Fails where the path does not exist, and the dialog then opens at a place of its own
    // choosing.
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(Widen(start).c_str(), nullptr, IID_PPV_ARGS(&at)))) {
        dialog->SetFolder(at);
        at->Release();
    }
    IShellItem* result = nullptr;
    // Show also reports failure when the user cancels, so that ends with no folder.
    if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&result))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            chosen = Narrow(path);
            // The shell allocated the path for the caller, who must free it once it has been
            // copied.
            CoTaskMemFree(path);
        }
        result->Release();
    }
    dialog->Release();
    return chosen;
}

} // namespace

Win32FitWindow::Win32FitWindow(Win32Form1& main, fit::Services services, RegistryFactory registry)
    : Win32Controls(fitwindow::Controls), logic_(*this, std::move(services), std::move(registry))
{
    Create(main.Hwnd(), logic_);
    // A progress bar counts to 100 unless told otherwise; with this range SetProgress can pass its
    // steps on as they are.
    SendMessageW(Hwnd(fitwindow::Control::Bar), PBM_SETRANGE32, 0, ProgressSteps);
}

Win32FitWindow::~Win32FitWindow()
{
    // The fit stops while the window is still there for what it posts; then what it posted is
    // taken back, so that no task outlives the window it was for.
    logic_.Stop();
    MSG msg;
    // Closures that were never delivered are deleted here without being run; those that were
    // delivered are freed by Handle.
    while (PeekMessageW(&msg, Hwnd(), PostedTask, PostedTask, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(msg.lParam);
}

void Win32FitWindow::ShowWindow()
{
    ::ShowWindow(Hwnd(), SW_SHOW);
    SetForegroundWindow(Hwnd());
    SetActiveWindow(Hwnd());
}

void Win32FitWindow::HideWindow() { ::ShowWindow(Hwnd(), SW_HIDE); }

std::optional<std::vector<std::string>> Win32FitWindow::ChooseFilms(const std::string& current)
{
    return FilesDialog(Hwnd(), current, false, FilmFilter, true);
}

std::optional<std::string> Win32FitWindow::ChooseFolder(const std::string& current) { return FolderDialog(Hwnd(), current); }

std::optional<std::string> Win32FitWindow::ChooseOutput(const std::string& suggested) { return FileDialog(Hwnd(), suggested, true); }

std::optional<std::string> Win32FitWindow::ChooseFfmpeg() { return FileDialog(Hwnd(), {}, false, FfmpegFilter); }

bool Win32FitWindow::Ask(const std::string& question)
{
    // The second button is the default, so Enter answers No here, whereas in Confirm it answers
    // Yes.
    return MessageBoxW(Hwnd(), Widen(question).c_str(), Widen(AppTitle).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void Win32FitWindow::SetItems(Control list, const std::vector<std::string>& items)
{
    HWND box = Hwnd(list);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    // Leaves nothing selected, so that Text gives an empty string until an entry is chosen.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void Win32FitWindow::SetProgress(int steps) { SendMessageW(Hwnd(fitwindow::Control::Bar), PBM_SETPOS, static_cast<WPARAM>(steps), 0); }

void Win32FitWindow::AddLine(const std::string& line)
{
    HWND log = Hwnd(fitwindow::Control::LogBox);
    const LRESULT end = GetWindowTextLengthW(log);
    // An empty selection at the end turns the replacement below into an insertion, which also
    // works in a read-only edit. The line break goes before each line but the first, so "a" and
    // then "b" leave no empty line at the end.
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::wstring text = (end > 0 ? L"\r\n" : L"") + Widen(line);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
}

void Win32FitWindow::Post(std::function<void()> task)
{
    // The closure goes on the heap because it must outlive this call. Ownership passes to the
    // message once it is queued; if queuing fails nobody will receive it, so it is deleted here.
    auto* held = new std::function<void()>(std::move(task));
    if (!PostMessageW(Hwnd(), PostedTask, 0, reinterpret_cast<LPARAM>(held)))
        delete held;
}

void Win32FitWindow::ShowInFileManager(const std::string& path)
{
    // Explorer opens the file's folder with the file selected.
    const std::wstring args = L"/select,\"" + Widen(path) + L"\"";
    // ShellExecuteW reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(ShellExecuteW(Hwnd(), L"open", L"explorer.exe", args.c_str(), nullptr, SW_SHOWNORMAL)) <= 32)
        logic_.ShowManagerFailed();
}

LRESULT Win32FitWindow::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == PostedTask) {
        // Takes ownership before the task runs, so the closure is freed even if the task throws.
        const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lp));
        Guarded(ShowErrorReport, *task);
        return 0;
    }
    return DefWindowProcW(Hwnd(), msg, wp, lp);
}

} // namespace lumeto
