// SPDX-License-Identifier: MIT
#pragma once
// One Qt window's controls, made from its control table and kept by id, behind the
// toolkit-neutral view, and the one place where the window's events reach their handlers. Qt's
// own signals already follow the platform rules the handlers expect: a line edit reports a
// change only when its text differs, auto-exclusive radio buttons uncheck each other, and a
// program's setCurrentIndex emits no `activated`.

#include "ui/Bindings.h"
#include "ui/ControlTable.h"
#include "ui/FormView.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace lumeto {

// Hands the events of the objects it watches to a function of the window's.
class EventRelay : public QObject {
public:
    template <typename F>
    EventRelay(QObject* parent, F filter) : QObject(parent), filter_(std::move(filter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> filter_;
};

// `View` is the window's view interface, `Logic` the class of its handlers.
template <typename View, typename Logic>
class QtControls : public View {
public:
    using Id = typename View::Control;

    // A widget or menu item of the window; W says what it is made as (nullptr for anything else).
    template <typename W = QWidget>
    W* Widget(Id control) const
    {
        return qobject_cast<W*>(objects_[IndexOf(control)]);
    }

    std::string Text(Id control) const override;
    void SetText(Id control, std::string_view text) override;
    void SetHint(Id control, std::string_view hint) override;
    void SetAccessibleName(Id control, std::string_view name) override;
    bool Checked(Id control) const override;
    void SetChecked(Id control, bool checked) override;
    bool Enabled(Id control) const override;
    void SetEnabled(Id control, bool enabled) override;
    void SetItemIndex(Id list, int index) override;
    void SetFocus(Id control) override;
    Rect Frame() const override;
    void MoveFrameTo(int left, int top) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    Rect Bounds(Id control) const override;

    ~QtControls() override;

protected:
    QtControls(QWidget& root, const WindowTable<Id>& table) : root_(root), table_(table) {}

    // Makes every control of the table and wires every event of the window's handler tables to
    // `logic`. Called once, from the window's constructor, when the window itself is set up.
    void Build(Logic& logic);
    // How the last button pressed in the window was pressed.
    PressedBy LastButtonPress() const { return lastPress_; }

    QWidget& root_;

private:
    void Make(const ControlRow<Id>& row);
    bool HasDefaultButton() const;
    void Wire(const ControlRow<Id>& row);
    void WireWindow();
    void Watch(QObject* object);
    bool Filter(QObject* watched, QEvent* event);
    bool FilterWindow(QEvent* event);
    // Every event of the window reaches its handler here, through the error guard: true when a
    // handler ran, and for a drop when it took the files.
    template <typename Input>
    bool Raise(Id control, Input input);

    const WindowTable<Id>& table_;
    Logic* logic_ = nullptr;
    EventRelay* relay_ = nullptr;
    std::array<QObject*, IndexOf(Id::Count)> objects_{};
    PressedBy lastPress_ = PressedBy::Keyboard;
    bool activated_ = false;
};

} // namespace lumeto
