// SPDX-License-Identifier: MIT
#include "web/WebForms.h"

#include "ui/ApplyTexts.h"

#include <emscripten.h>

namespace lumeto {
namespace {

// How many modal waits are under way: a box asked for meanwhile is shown without waiting, since
// Asyncify holds one suspended call at a time.
int modalWaits = 0;

// Counts a wait for as long as it lasts.
struct ModalWait {
    ModalWait() { ++modalWaits; }
    ~ModalWait() { --modalWaits; }
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
};

// A box with OK: waited for, unless a wait is under way already. (OK reads the same in every
// language, and the error report may come before the window knows its language.)
void OkBox(std::string_view title, std::string_view text, bool stop)
{
    const std::string t(title), m(text);
    const std::string ok(TextOf(MainWindowTexts(), mainwindow::Control::Form1, TextRole::OkAnswer, 0));
    if (modalWaits > 0) {
        web_message_box_now(t.c_str(), m.c_str(), stop ? "stop" : "", ok.c_str());
        return;
    }
    const ModalWait wait;
    web_message_box(t.c_str(), m.c_str(), stop ? "stop" : "", 0, ok.c_str(), "");
}

} // namespace

void ShowWebErrorReport(std::string_view text) { OkBox(AppTitle, text, true); }

WebForm1::WebForm1(RegistryFactory registry, std::function<void()> ended)
    : WebControls(mainwindow::Controls), logic_(*this, *this, std::move(registry)), ended_(std::move(ended))
{
    Create(logic_, true);
}

void WebForm1::Show() { web_show_main(Handle()); }

int WebForm1::ScreenWidth() const
{
    int size[2] = {};
    web_screen_size(size);
    return size[0];
}

int WebForm1::ScreenHeight() const
{
    int size[2] = {};
    web_screen_size(size);
    return size[1];
}

PressedBy WebForm1::LastPress() const { return web_last_press_by_key() ? PressedBy::Keyboard : PressedBy::Pointer; }

void WebForm1::PopupCdMenu(int screenX, int screenY)
{
    web_popup_menu(Handle(), Index(Control::PopupMenu1), screenX, screenY);
}

std::unique_ptr<TuningDialogView> WebForm1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<WebForm2>(handlers);
}

void WebForm1::ShowMessage(const std::string& text) { OkBox(AppTitle, text, false); }

void WebForm1::OpenFit(const FitStart&)
{
    OkBox(AppTitle, TextOf(MainWindowTexts(), Control::Form1, TextRole::FitElsewhere, Language()), false);
}

int WebForm1::Language() const { return LanguageIndex(Text(Control::ComboBox1)); }

bool WebForm1::Confirm(const std::string& question)
{
    const auto texts = MainWindowTexts();
    const std::string yes(TextOf(texts, Control::Form1, TextRole::YesAnswer, Language()));
    const std::string no(TextOf(texts, Control::Form1, TextRole::NoAnswer, Language()));
    if (modalWaits > 0)
        return false; // no question can wait here; the answer that changes nothing
    const ModalWait wait;
    return web_message_box(std::string(ConfirmTitle).c_str(), question.c_str(), "question", 1, yes.c_str(),
                           no.c_str()) == 1;
}

void WebForm1::EndProgram()
{
    // The window goes now; the program itself once the handler that ended it has returned.
    web_close_window(Handle());
    web_ended(std::string(TextOf(MainWindowTexts(), Control::Form1, TextRole::RestartCaption, Language())).c_str());
    if (ended_)
        ended_();
}

WebForm2::WebForm2(TForm2& handlers) : WebControls(tuningdialog::Controls) { Create(handlers, false); }

void WebForm2::ShowModal()
{
    const ModalWait wait;
    web_show_modal(Handle());
}

void WebForm2::Close() { web_close_window(Handle()); }

} // namespace lumeto

// Every input of the page's windows comes in here, for the window the page names.
extern "C" EMSCRIPTEN_KEEPALIVE void lumeto_input(lumeto::WebWindow* window, int control, int input, int x, int y)
{
    if (window)
        window->Input(control, static_cast<lumeto::WebInput>(input), x, y);
}
