// SPDX-License-Identifier: MIT
#include "Controls.h"

#include "UiStyle.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace lumeto {
namespace {

// Qt takes Tab focus from a group's other buttons whenever one of them gains the focus,
// leaving only that one in the Tab chain; here every mode button is a stop of its own.
class TabStopRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QRadioButton::focusInEvent(e);
        if (QWidget* group = parentWidget())
            for (QRadioButton* b : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                b->setFocusPolicy(Qt::StrongFocus);
    }
};

QString Latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A new widget of the row's kind, with what Qt needs for it to behave as the handlers expect.
template <typename Id>
QWidget* NewWidget(const ControlRow<Id>& row, QWidget* parent)
{
    switch (row.Kind) {
    case ControlKind::Check:
        return new QCheckBox(parent);
    case ControlKind::Radio:
        return new TabStopRadioButton(parent);
    case ControlKind::Group:
        return new QGroupBox(parent);
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        // Captions start at the top of their box, as the layouts were drawn.
        label->setAlignment((row.Centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setWordWrap(row.WordWrap);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        // Numbers read left to right whatever the desktop's language.
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setText(Text(row.Text));
        return edit;
    }
    case ControlKind::List: {
        auto* list = new QComboBox(parent);
        for (const char* item : row.Items)
            list->addItem(QString::fromLatin1(item));
        list->setCurrentIndex(-1);
        return list;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(parent);
        // Neither window has a default button: Enter presses only the focused one.
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Menu:
        return new QMenu(parent);
    case ControlKind::Window:
    case ControlKind::MenuItem:
        break;
    }
    return nullptr;
}


} // namespace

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

    std::vector<const ControlRow<Id>*> stops;
    for (const ControlRow<Id>& row : table_.Rows)
        if (row.Tab >= 0)
            stops.push_back(&row);
    std::sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->Tab < b->Tab; });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(Widget(stops[i - 1]->Control), Widget(stops[i]->Control));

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
        root_.setWindowTitle(::lumeto::Text(row.Text));
        root_.setFont(UiFont());
        root_.setFixedSize(row.At.Width, row.At.Height);
        root_.move(row.At.Left, row.At.Top);
        return;
    }
    if (row.Kind == ControlKind::MenuItem) {
        made = Widget<QMenu>(row.Parent)->addAction(::lumeto::Text(row.Text));
        made->setObjectName(Latin1(row.Name));
        return;
    }
    QWidget* widget = NewWidget(row, Widget(row.Parent));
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
    if (row.Caption != Id{})
        Widget<QLabel>(row.Caption)->setBuddy(widget);
}

template <typename View, typename Logic>
void QtControls<View, Logic>::Wire(const ControlRow<Id>& row)
{
    const Id id = row.Control;
    QObject* object = objects_[IndexOf(id)];
    const auto run = [this, id](Event on) { return [this, id, on] { Run(id, on); }; };
    switch (row.Kind) {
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
                    Run(id, Event::Click);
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
    const bool watched = (row.Kind == ControlKind::Edit && HasHandler<Logic>(id, Event::Exit)) ||
                         row.Kind == ControlKind::Button || HasPointerHandler<Logic>(id);
    if (!watched)
        return;
    if (HasPointerHandler<Logic>(id))
        Widget(id)->setMouseTracking(true);
    if (!relay_)
        relay_ = new EventRelay(&root_, [this](QObject* w, QEvent* e) { return Filter(w, e); });
    object->installEventFilter(relay_);
}

template <typename View, typename Logic>
bool QtControls<View, Logic>::Filter(QObject* watched, QEvent* event)
{
    const auto found = std::find(objects_.begin(), objects_.end(), watched);
    if (found == objects_.end())
        return false;
    const Id id = static_cast<Id>(found - objects_.begin());
    switch (event->type()) {
    case QEvent::FocusOut:
        if (IsLeavingField(*event))
            Run(id, Event::Exit);
        break;
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        Guard([&] { RunPointerHandler(*logic_, id, p.x(), p.y()); });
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
void QtControls<View, Logic>::Run(Id control, Event on)
{
    Guard([&] { RunHandler(*logic_, control, on); });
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
    case ControlKind::Menu:
        break;
    }
    return {};
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetText(Id control, std::string_view text)
{
    QObject* object = objects_[IndexOf(control)];
    const QString t = ::lumeto::Text(text);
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
    case ControlKind::List:
    case ControlKind::Menu:
        break;
    }
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetHint(Id control, std::string_view hint)
{
    Widget(control)->setToolTip(::lumeto::Text(hint));
}

template <typename View, typename Logic>
void QtControls<View, Logic>::SetAccessibleName(Id control, std::string_view name)
{
    Widget(control)->setAccessibleName(::lumeto::Text(name));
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
WindowRect QtControls<View, Logic>::Frame() const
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
WindowRect QtControls<View, Logic>::Bounds(Id control) const
{
    QWidget* w = Widget(control);
    const QPoint corner = w->mapTo(&root_, QPoint(0, 0));
    return {corner.x(), corner.y(), w->width(), w->height()};
}

template class QtControls<MainWindowView, TForm1>;
template class QtControls<TuningDialogView, TForm2>;

} // namespace lumeto
