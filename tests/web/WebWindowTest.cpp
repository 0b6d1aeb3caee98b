// SPDX-License-Identifier: MIT
// The shared rule, place and scenario tables against the page's real elements, in the browser:
// the program's windows made by the web front end, driven with DOM events as the page gets them,
// and every binding of both windows reaching its handler through them.
#include "web/WebForms.h"
#include "web/WebRegistry.h"
#include "rules/PlatformRules.h"
#include "rules/Scenarios.h"
#include "rules/WrittenPlaces.h"
#include "support/Probes.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace lumeto;
using namespace lumeto::test;
using M = mainwindow::Control;

namespace lumeto {
template class WebControls<ProbedMainView, Probe<TForm1>>;
template class WebControls<ProbedDialogView, Probe<TForm2>>;
} // namespace lumeto

namespace {

EM_JS(void, store_text, (const char* key, const char* text), {
    var t = UTF8ToString(text);
    if (t.length) localStorage.setItem(UTF8ToString(key), t);
    else localStorage.removeItem(UTF8ToString(key));
});

// What a user does to an element, by its id: the events the page would get.
EM_JS(void, user_click, (const char* id), { document.getElementById(UTF8ToString(id)).click(); });

EM_JS(void, user_type, (const char* id, const char* text), {
    var el = document.getElementById(UTF8ToString(id));
    el.focus();
    el.select();
    el.value = UTF8ToString(text);
    el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
});

// The keyboard moving on: the next enabled stop of the window takes the focus.
EM_JS(void, user_leave, (const char* id), {
    var el = document.getElementById(UTF8ToString(id));
    var stops = Array.prototype.slice.call(el.closest('.window').querySelectorAll('[tabindex]'))
        .filter(function (e) { return e.tabIndex > el.tabIndex && !e.disabled; })
        .sort(function (a, b) { return a.tabIndex - b.tabIndex; });
    stops[0].focus();
});

EM_JS(void, user_pick, (const char* id, const char* entry), {
    var el = document.getElementById(UTF8ToString(id));
    var want = UTF8ToString(entry);
    el.focus();
    for (var i = 0; i < el.options.length; ++i)
        if (el.options[i].textContent === want) el.selectedIndex = i;
    el.dispatchEvent(new Event('change', { bubbles: true }));
});

// Answers the next message box as a user would, once it is drawn, and keeps what it showed:
// its title, stop icon or none, text and buttons, one a line.
EM_JS(void, answer_next_box, (), {
    window.lastBox = null;
    var seen = new MutationObserver(function () {
        var box = document.querySelector('.messagebox');
        if (!box) return;
        seen.disconnect();
        window.lastBox = [box.querySelector('.titlebar').textContent, box.querySelector('.stopicon') ? 'stop' : 'plain',
                          box.querySelector('p').textContent,
                          Array.prototype.map.call(box.querySelectorAll('button'), function (b) { return b.textContent; }).join('/')
                         ].join('\n');
        setTimeout(function () { box.querySelector('button').click(); });
    });
    seen.observe(document.body, { childList: true, subtree: true });
});

EM_JS(char*, last_box, (), { return allocateUTF8(window.lastBox || ""); });

// A window of the page shown, as a modal dialog shows itself, without waiting for it.
EM_JS(void, show_frame, (const char* id), { document.getElementById(UTF8ToString(id)).hidden = false; });

EM_JS(void, user_focus, (const char* id), { document.getElementById(UTF8ToString(id)).focus(); });

// The pointer moved over an element, as the browser reports it.
EM_JS(void, user_point, (const char* id), {
    var el = document.getElementById(UTF8ToString(id));
    var r = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: r.left + 3, clientY: r.top + 4 }));
});

// A file dropped from the desktop onto the window, as the browser hands it over.
EM_JS(void, user_drop, (const char* id), {
    var data = new DataTransfer();
    data.items.add(new File(['x'], 'encoded.avi'));
    document.getElementById(UTF8ToString(id)).dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
});

// What the page does once the program's call that showed the main window has returned.
EM_JS(void, run_pending_activation, (), { LumetoPage.runPendingActivation(); });

std::string IdOf(M control) { return "Form1-" + std::string(mainwindow::Controls[control].Name); }

// The settings text as the page stores it.
std::string SettingsText(const std::vector<StoredSetting>& stored)
{
    if (stored.empty())
        return {};
    RegSection key{"HKEY_CURRENT_USER\\" + std::string(SettingsKeyPath), {}};
    for (const StoredSetting& v : stored) {
        if (const auto* n = std::get_if<std::int32_t>(&v.Value))
            key.Values.push_back(RegValue::Integer(v.Name, *n));
        else
            key.Values.push_back(RegValue::String(v.Name, std::get<std::string>(v.Value)));
    }
    return WriteRegFile(RegDocument{{key}});
}

// A started main window: made, shown and through its start-up sequence.
std::unique_ptr<WebForm1> StartWindow(const std::vector<StoredSetting>& stored)
{
    store_text(WebStorageKey().c_str(), SettingsText(stored).c_str());
    auto form = std::make_unique<WebForm1>(CreateWebRegistry, nullptr);
    form->Show();
    run_pending_activation();
    return form;
}

class WebUser : public UserDriver {
public:
    void Start(const std::vector<StoredSetting>& stored) override
    {
        form_.reset();
        form_ = StartWindow(stored);
    }
    void Type(C edit, const std::string& text) override { user_type(IdOf(edit).c_str(), text.c_str()); }
    void Leave(C edit) override { user_leave(IdOf(edit).c_str()); }
    void Click(C control) override { user_click(IdOf(control).c_str()); }
    void Pick(C list, const std::string& entry) override { user_pick(IdOf(list).c_str(), entry.c_str()); }
    std::string Text(C control) override { return form_->Text(control); }
    bool Checked(C control) override { return form_->Checked(control); }
    bool Enabled(C control) override { return form_->Enabled(control); }
    CalculatorState& State() override { return form_->State(); }

private:
    std::unique_ptr<WebForm1> form_;
};

} // namespace

TEST(Scenarios, WebPage)
{
    WebUser user;
    RunScenarios(user);
}

TEST(PlatformRules, WebPage)
{
    auto form = StartWindow({});
    CheckPlatformRules({*form, form->State(), [](M control) { user_click(IdOf(control).c_str()); }});
}

// An error escaping a handler is the general error report, a stop box over the window, and the
// program goes on once it is answered.
TEST(ErrorReport, WebPage)
{
    auto form = StartWindow({});
    answer_next_box();
    Guarded(ShowWebErrorReport, [] { throw std::runtime_error("Out of system resources"); });
    EXPECT_EQ(TakeString(last_box()), "Lumeto\nstop\n" + ErrorReportText("Out of system resources") + "\nOK");
    // The window takes input again.
    user_type(IdOf(M::Edit1).c_str(), "90");
    EXPECT_EQ(form->State().LengthMin, 90);
}

// A window of the page over a probe of its handler class: each handler notes that it ran.
template <typename View, typename Form>
class ProbedWindow : public WebControls<View, Probe<Form>> {
public:
    using Id = typename Form::Control;
    explicit ProbedWindow(const WindowTable<Id>& table) : WebControls<View, Probe<Form>>(table)
    {
        this->Create(Handlers, false);
    }
    std::string IdOf(Id control) const
    {
        return std::string(this->Table().Window().Name) + "-" + std::string(this->Table()[control].Name);
    }
    void Show() { show_frame(std::string(this->Table().Window().Name).c_str()); }
    Probe<Form> Handlers;
};

// Raises the binding's event as the page gets it from a user. The page delivers no close
// request to a window of its own (it has no title bar buttons), so a Close binding is not raised.
template <typename Window, typename Id>
bool RaiseAsThePage(Window& w, const ProbedBinding<Id>& b)
{
    using In = typename ProbedBinding<Id>::Input;
    const std::string id = w.IdOf(b.Control);
    if (b.Kind == In::Pointer) {
        user_point(id.c_str());
        return true;
    }
    if (b.Kind == In::Drop) {
        user_drop(std::string(w.Table().Window().Name).c_str());
        return true;
    }
    switch (b.On) {
    case Event::Activate:
        web_show_main(w.Handle());
        run_pending_activation();
        return true;
    // The page has no window that closes from outside, nor one that takes Escape.
    case Event::Close:
    case Event::Escape: return false;
    case Event::Change: user_type(id.c_str(), "7"); return true;
    case Event::Exit:
        user_focus(id.c_str());
        user_leave(id.c_str());
        return true;
    case Event::Pick: user_pick(id.c_str(), w.Table()[b.Control].Items.back()); return true;
    case Event::Click: user_click(id.c_str()); return true;
    }
    return false;
}

// The start-up binding raised by showing a new window; every other one in one window, shown.
template <typename View, typename Form>
void ExpectEveryBindingReachesItsHandler(const WindowTable<typename Form::Control>& table)
{
    for (const auto& b : BindingsOf<Form>()) {
        SCOPED_TRACE(b.Name);
        ProbedWindow<View, Form> w(table);
        if (!(b.Kind == decltype(b.Kind)::Plain && b.On == Event::Activate))
            w.Show();
        if (RaiseAsThePage(w, b))
            EXPECT_EQ(w.Handlers.Ran, std::vector<std::string>{b.Name});
        else
            EXPECT_EQ(b.On, Event::Close) << "only a close request has no way in the page";
    }
}

TEST(Dispatch, EveryBindingOfTheMainWindowReachesItsHandler)
{
    ExpectEveryBindingReachesItsHandler<ProbedMainView, TForm1>(mainwindow::Controls);
}

TEST(Dispatch, EveryBindingOfTheTuningDialogReachesItsHandler)
{
    ExpectEveryBindingReachesItsHandler<ProbedDialogView, TForm2>(tuningdialog::Controls);
}

TEST(WrittenPlaces, EveryControlStandsAtItsPlaceInItsWindow)
{
    auto form = StartWindow({});
    ExpectWrittenPlaces(*form);
    form.reset();
    ProbedWindow<ProbedDialogView, TForm2> dialog(tuningdialog::Controls);
    dialog.Show();
    ExpectWrittenPlaces(dialog);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // The harness in the browser waits for this line.
    std::printf("LUMETO-TESTS-DONE %d\n", failed);
    std::fflush(stdout);
    return failed;
}
