// SPDX-License-Identifier: MIT
#pragma once
// One window of the page: the controls of its table made as HTML elements and kept by index,
// behind the toolkit-neutral view, and the one place where the window's events reach their
// handlers. The page's elements give few of the rules the handlers expect by themselves, so this
// layer does: an edit is set only when its text differs (the page never notifies a set text, so
// the change handler runs here), and a radio button or the check box changed from the program
// runs its click handler.

#include "web/ControlFacts.h"
#include "web/WebJs.h"
#include "ui/Application.h"
#include "ui/Bindings.h"
#include "ui/ControlTable.h"
#include "ui/FormView.h"
#include "ui/Languages.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

// Hands the page the inputs' numbering, once for every window of the program.
inline void NameWebInputs()
{
    [[maybe_unused]] static const bool named = [] {
        web_name_inputs(WebInputsRecord().c_str());
        return true;
    }();
}

class WebWindow {
public:
    virtual ~WebWindow() = default;
    virtual void Input(int control, WebInput input, int x, int y) = 0;
};

// The general error report: a stop box titled with the program's title.
void ShowWebErrorReport(std::string_view text);

template <typename View, typename Logic>
class WebControls : public View, public WebWindow {
public:
    using Id = typename View::Control;

    std::string Text(Id control) const override { return TakeString(web_text(win_, Index(control))); }

    void SetText(Id control, std::string_view text) override
    {
        if (web_set_text(win_, Index(control), std::string(text).c_str()))
            Raise(control, Event::Change);
    }

    void SetHint(Id control, std::string_view hint) override
    {
        web_set_hint(win_, Index(control), std::string(hint).c_str());
    }

    void SetAccessibleName(Id control, std::string_view name) override
    {
        web_set_accessible_name(win_, Index(control), std::string(name).c_str());
    }

    bool Checked(Id control) const override { return web_checked(win_, Index(control)) != 0; }

    void SetChecked(Id control, bool checked) override
    {
        if (web_set_checked(win_, Index(control), checked))
            Raise(control, Event::Click);
    }

    bool Enabled(Id control) const override { return web_enabled(win_, Index(control)) != 0; }
    void SetEnabled(Id control, bool enabled) override { web_set_enabled(win_, Index(control), enabled); }
    void SetItemIndex(Id list, int index) override { web_set_item_index(win_, Index(list), index); }
    void SetFocus(Id control) override { web_set_focus(win_, Index(control)); }

    Rect Frame() const override
    {
        int r[4] = {};
        web_frame(win_, r);
        return {r[0], r[1], r[2], r[3]};
    }

    void MoveFrameTo(int left, int top) override { web_move_frame(win_, left, top); }

    int ClientWidth() const override { return ClientSize()[0]; }
    int ClientHeight() const override { return ClientSize()[1]; }

    Rect Bounds(Id control) const override
    {
        int r[4] = {};
        web_bounds(win_, Index(control), r);
        return {r[0], r[1], r[2], r[3]};
    }

    void LanguageApplied(int language) override
    {
        if (language >= 0 && language < LanguageCount)
            web_set_language(LanguageTags[language]);
    }

    void Input(int control, WebInput input, int x, int y) override
    {
        if (control < 0 || control >= static_cast<int>(IndexOf(Id::Count)))
            return;
        const Id id = static_cast<Id>(control);
        switch (input) {
        case WebInput::Activate: Raise(id, Event::Activate); break;
        case WebInput::Change: Raise(id, Event::Change); break;
        case WebInput::Exit: Raise(id, Event::Exit); break;
        case WebInput::Pick: Raise(id, Event::Pick); break;
        case WebInput::Click: Raise(id, Event::Click); break;
        case WebInput::Close: Raise(id, Event::Close); break;
        case WebInput::PointerMove: Raise(id, PointerMove{x, y}); break;
        case WebInput::Drop: {
            std::vector<DroppedItem> items;
            for (int i = 0, n = web_dropped_count(); i < n; ++i) {
                const double size = web_dropped_size(i);
                items.push_back({TakeString(web_dropped_name(i)),
                                 size >= 0 ? std::optional(static_cast<std::uint64_t>(size)) : std::nullopt});
            }
            Raise(id, FileDrop{items});
            break;
        }
        case WebInput::Count: break;
        }
    }

    int Handle() const { return win_; }
    const WindowTable<Id>& Table() const { return table_; }

protected:
    explicit WebControls(const WindowTable<Id>& table) : table_(table) {}
    ~WebControls() override
    {
        if (win_ >= 0)
            web_destroy_window(win_);
    }

    // Makes the window (hidden) and every control of its table, its events going to `logic`.
    void Create(Logic& logic, bool isMain)
    {
        logic_ = &logic;
        NameWebInputs();
        win_ = web_new_window(static_cast<WebWindow*>(this), WindowFacts(table_, isMain).c_str());
        for (const ControlRow<Id>& row : table_.Rows)
            if (row.Kind != ControlKind::Window)
                web_make(win_, ControlFacts(table_, row, row.Text).c_str());
        if (TakesDrops<Logic>(Id{}))
            web_accept_drops(win_);
    }

    static int Index(Id control) { return static_cast<int>(IndexOf(control)); }

    // Every event of the window reaches its handler here, through the error guard: true when a
    // handler ran, and for a drop when it took the files.
    template <typename Input>
    bool Raise(Id control, Input input)
    {
        bool ran = false;
        Guarded(ShowWebErrorReport, [&] { ran = Dispatch(*logic_, control, input); });
        return ran;
    }

private:
    std::array<int, 2> ClientSize() const
    {
        std::array<int, 2> size{};
        web_client_size(win_, size.data());
        return size;
    }

    const WindowTable<Id>& table_;
    Logic* logic_ = nullptr;
    int win_ = -1;
};

} // namespace lumeto
