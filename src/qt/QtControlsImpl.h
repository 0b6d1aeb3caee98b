// SPDX-License-Identifier: MIT
#pragma once
// The definitions of QtControls, for the windows that instantiate it: the program's two, and the
// tests' probes of the dispatcher.

#include "qt/QtControls.h"

#include "qt/ErrorReport.h"
#include "qt/QtText.h"
#include "qt/QtWidgets.h"
#include "qt/UiStyle.h"
#include "ui/Application.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace lumeto {

template <typename View, typename Logic>
QtControls<View, Logic>::~QtControls()
{
    // Qt deletes the window's widgets only after this part of the window is gone, and a field
    // that loses the focus as it goes would run its handler on a window half taken down; so the
    // widgets lose their way to the handlers first.
    delete relay_;
    for (QObject* object : objects_)
        if (object && object != &root_)
            QObject::disconnect(object, nullptr, &root_, nullptr);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::Build(Logic& logic)
{
    logic_ = &logic;
    for (const ControlRow<Id>& row : table_.Rows)
        Make(row);

    for (int place = 1; place < table_.TabStops(); ++place)
        QWidget::setTabOrder(Widget(table_.TabStop(place - 1)), Widget(table_.TabStop(place)));

    for (const ControlRow<Id>& row : table_.Rows)
        Wire(row);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::Make(const ControlRow<Id>& row)
{
    QObject*& made = objects_[IndexOf(row.Control)];
    if (row.Kind == ControlKind::Window) {
        made = &root_;
        root_.setObjectName(Latin1(row.Name));
        // A fixed border with a title and no title-bar buttons, whatever kind of window it is.
        root_.setWindowFlags(root_.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        root_.setWindowTitle(ToQString(row.Text));
        root_.setFont(UiFont());
        root_.setFixedSize(row.At.Width, row.At.Height);
        root_.move(row.At.Left, row.At.Top);
        return;
    }
    if (row.Kind == ControlKind::MenuItem) {
        made = Widget<QMenu>(row.Parent)->addAction(ToQString(row.Text));
        made->setObjectName(Latin1(row.Name));
        return;
    }
    QWidget* widget = NewWidget({row.Kind, row.Text, row.Items, row.Centred, row.WordWrap}, Widget(row.Parent));
    made = widget;
    widget->setObjectName(Latin1(row.Name));
    if (row.Kind == ControlKind::Menu)
        return;
    if (row.SizedToText)
        widget->move(row.At.Left, row.At.Top);
    else
        widget->setGeometry(row.At.Left, row.At.Top, row.At.Width, row.At.Height);
    if (row.FontPixels)
        widget->setFont(UiFont(row.FontPixels));
    // A window with a default button follows the desktop's rule: Enter presses the focused
    // button, and elsewhere the default one.
    if (auto* button = qobject_cast<QPushButton*>(widget); button && HasDefaultButton()) {
        button->setAutoDefault(true);
        button->setDefault(row.Default);
    }
    if (row.Caption != Id{})
        Widget<QLabel>(row.Caption)->setBuddy(widget);
    // In a window that takes dropped files a file's name never lands in a field as text.
    if (row.Kind == ControlKind::Edit && TakesDrops<Logic>(Id{}))
        widget->setAcceptDrops(false);
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::HasDefaultButton() const
{
    return std::any_of(table_.Rows.begin(), table_.Rows.end(), [](const ControlRow<Id>& r) { return r.Default; });
}

template <typename View, typename Logic>
void QtControls<View, Logic>::Wire(const ControlRow<Id>& row)
{
    const Id id = row.Control;
    QObject* object = objects_[IndexOf(id)];
    const auto run = [this, id](Event on) { return [this, id, on] { Raise(id, on); }; };
    switch (row.Kind) {
    case ControlKind::Window:
        WireWindow();
        return;
    case ControlKind::Edit:
        if (HasHandler<Logic>(id, Event::Change))
            QObject::connect(Widget<QLineEdit>(id), &QLineEdit::textChanged, &root_, run(Event::Change));
        break;
    case ControlKind::List:
        if (HasHandler<Logic>(id, Event::Pick))
            QObject::connect(Widget<QComboBox>(id), &QComboBox::activated, &root_, run(Event::Pick));
        break;
    case ControlKind::Radio:
        // A radio button's handler runs when it becomes checked, never when it is unchecked.
        if (HasHandler<Logic>(id, Event::Click))
            QObject::connect(Widget<QRadioButton>(id), &QRadioButton::toggled, &root_, [this, id](bool on) {
                if (on)
                    Raise(id, Event::Click);
            });
        break;
    case ControlKind::Check:
        if (HasHandler<Logic>(id, Event::Click))
            QObject::connect(Widget<QCheckBox>(id), &QCheckBox::toggled, &root_, run(Event::Click));
        break;
    case ControlKind::Button:
        if (HasHandler<Logic>(id, Event::Click))
            QObject::connect(Widget<QPushButton>(id), &QPushButton::clicked, &root_, run(Event::Click));
        break;
    case ControlKind::MenuItem:
        if (HasHandler<Logic>(id, Event::Click))
            QObject::connect(static_cast<QAction*>(object), &QAction::triggered, &root_, run(Event::Click));
        break;
    default:
        break;
    }
    // Leaving a field, the pointer over a control, and how a button was pressed are events
    // without signals of their own.
    if (FollowsPointer<Logic>(id))
        Widget(id)->setMouseTracking(true);
    if ((row.Kind == ControlKind::Edit && HasHandler<Logic>(id, Event::Exit)) || row.Kind == ControlKind::Button ||
        FollowsPointer<Logic>(id))
        Watch(object);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::WireWindow()
{
    // The window's own events (being shown, a close request, files dropped) come without
    // signals of their own.
    if (HasHandler<Logic>(Id{}, Event::Activate) || HasHandler<Logic>(Id{}, Event::Close) ||
        HasHandler<Logic>(Id{}, Event::Escape) || TakesDrops<Logic>(Id{}))
        Watch(&root_);
    if (TakesDrops<Logic>(Id{}))
        root_.setAcceptDrops(true);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::Watch(QObject* object)
{
    if (!relay_)
        relay_ = new EventRelay(&root_, [this](QObject* w, QEvent* e) { return Filter(w, e); });
    object->installEventFilter(relay_);
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::Filter(QObject* watched, QEvent* event)
{
    if (watched == &root_ || watched == root_.windowHandle())
        return FilterWindow(event);
    const auto found = std::find(objects_.begin(), objects_.end(), watched);
    if (found == objects_.end())
        return false;
    const Id id = static_cast<Id>(found - objects_.begin());
    switch (event->type()) {
    case QEvent::FocusOut:
        if (IsLeavingField(*event))
            Raise(id, Event::Exit);
        break;
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        Raise(id, PointerMove{p.x(), p.y()});
        break;
    }
    // A button clicks as the mouse button or the key is released; remember which.
    case QEvent::MouseButtonRelease:
        lastPress_ = PressedBy::Pointer;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        lastPress_ = PressedBy::Keyboard;
        break;
    default:
        break;
    }
    return false;
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::FilterWindow(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Under a window manager the frame is added only once the window is mapped, and the
        // window's place is the frame's: the start-up sequence waits for the first exposure,
        // when the frame is known, and runs once whatever the window manager does with the focus.
        if (!activated_ && HasHandler<Logic>(Id{}, Event::Activate) && root_.windowHandle())
            root_.windowHandle()->installEventFilter(relay_);
        return false;
    case QEvent::Expose:
        if (!activated_ && root_.windowHandle() && root_.windowHandle()->isExposed()) {
            activated_ = true;
            root_.windowHandle()->removeEventFilter(relay_);
            Raise(Id{}, Event::Activate);
        }
        return false;
    case QEvent::KeyPress:
        // Escape reaches the window where the control with the focus has no use for it.
        if (HasHandler<Logic>(Id{}, Event::Escape) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Raise(Id{}, Event::Escape);
            return true;
        }
        return false;
    case QEvent::Close:
        // The handler closes the window itself when it should; without one the window closes.
        if (!HasHandler<Logic>(Id{}, Event::Close))
            return false;
        event->ignore();
        Raise(Id{}, Event::Close);
        return true;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (WouldTakeDrop<Logic>(Id{}, LocalDroppedItems(DroppedPaths(drag->mimeData()))))
            drag->acceptProposedAction();
        return TakesDrops<Logic>(Id{});
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<DroppedItem> items = LocalDroppedItems(DroppedPaths(drop->mimeData()));
        if (Raise(Id{}, FileDrop{items}))
            drop->acceptProposedAction();
        return TakesDrops<Logic>(Id{});
    }
    default:
        return false;
    }
}

template <typename View, typename Logic>
template <typename Input>
bool QtControls<View, Logic>::Raise(Id control, Input input)
{
    bool ran = false;
    Guarded([this](std::string_view text) { ShowErrorReport(&root_, text); },
            [&] { ran = Dispatch(*logic_, control, input); });
    return ran;
}

template <typename View, typename Logic>
std::string QtControls<View, Logic>::Text(Id control) const
{
    QObject* object = objects_[IndexOf(control)];
    switch (table_[control].Kind) {
    case ControlKind::Window:
        return root_.windowTitle().toStdString();
    case ControlKind::Edit:
        return static_cast<QLineEdit*>(object)->text().toStdString();
    case ControlKind::List:
        return static_cast<QComboBox*>(object)->currentText().toStdString();
    case ControlKind::Label:
        return static_cast<QLabel*>(object)->text().toStdString();
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Button:
        return static_cast<QAbstractButton*>(object)->text().toStdString();
    case ControlKind::Group:
        return static_cast<QGroupBox*>(object)->title().toStdString();
    case ControlKind::MenuItem:
        return static_cast<QAction*>(object)->text().toStdString();
    case ControlKind::Log:
        return static_cast<QPlainTextEdit*>(object)->toPlainText().toStdString();
    case ControlKind::Bars:
        return BarRowsText(*static_cast<QWidget*>(object));
    case ControlKind::Menu:
    case ControlKind::Progress:
        break;
    }
    return {};
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetText(Id control, std::string_view text)
{
    QObject* object = objects_[IndexOf(control)];
    const QString t = ToQString(text);
    switch (table_[control].Kind) {
    case ControlKind::Window:
        root_.setWindowTitle(t);
        break;
    case ControlKind::Edit:
        static_cast<QLineEdit*>(object)->setText(t);
        break;
    case ControlKind::Label: {
        auto* label = static_cast<QLabel*>(object);
        label->setText(t);
        if (table_[control].SizedToText)
            label->adjustSize();
        // Screen readers name an input after its caption; captions end in ": " for the
        // layout's sake, which a reader need not say.
        if (QWidget* input = label->buddy())
            input->setAccessibleName(t.trimmed());
        break;
    }
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Button:
        static_cast<QAbstractButton*>(object)->setText(t);
        break;
    case ControlKind::Group:
        static_cast<QGroupBox*>(object)->setTitle(t);
        break;
    case ControlKind::MenuItem:
        static_cast<QAction*>(object)->setText(t);
        break;
    case ControlKind::Log:
        static_cast<QPlainTextEdit*>(object)->setPlainText(t);
        break;
    case ControlKind::List:
    case ControlKind::Menu:
    case ControlKind::Progress:
    case ControlKind::Bars:
        break;
    }
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetHint(Id control, std::string_view hint)
{
    Widget(control)->setToolTip(ToQString(hint));
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetAccessibleName(Id control, std::string_view name)
{
    Widget(control)->setAccessibleName(ToQString(name));
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::Checked(Id control) const
{
    auto* b = Widget<QAbstractButton>(control);
    return b && b->isChecked();
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetChecked(Id control, bool checked)
{
    auto* b = Widget<QAbstractButton>(control);
    if (!b)
        return;
    // A group of auto-exclusive buttons refuses to lose its checked one; the program may
    // leave none checked.
    const bool exclusive = b->autoExclusive();
    if (!checked && exclusive)
        b->setAutoExclusive(false);
    b->setChecked(checked);
    b->setAutoExclusive(exclusive);
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::Enabled(Id control) const
{
    return Widget(control)->isEnabled();
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetEnabled(Id control, bool enabled)
{
    Widget(control)->setEnabled(enabled);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetItemIndex(Id list, int index)
{
    if (auto* c = Widget<QComboBox>(list))
        c->setCurrentIndex(index);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetFocus(Id control)
{
    QWidget* w = Widget(control);
    w->setFocus(Qt::OtherFocusReason);
    // Qt selects a line edit's text only for Tab; given the focus by the program, the text
    // is replaced by typing too.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

template <typename View, typename Logic>
Rect QtControls<View, Logic>::Frame() const
{
    const QRect r = root_.frameGeometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

template <typename View, typename Logic>
void QtControls<View, Logic>::MoveFrameTo(int left, int top)
{
    root_.move(left, top);
}

template <typename View, typename Logic>
int QtControls<View, Logic>::ClientWidth() const
{
    return root_.width();
}

template <typename View, typename Logic>
int QtControls<View, Logic>::ClientHeight() const
{
    return root_.height();
}

template <typename View, typename Logic>
Rect QtControls<View, Logic>::Bounds(Id control) const
{
    QWidget* w = Widget(control);
    const QPoint corner = w->mapTo(&root_, QPoint(0, 0));
    return {corner.x(), corner.y(), w->width(), w->height()};
}

} // namespace lumeto
