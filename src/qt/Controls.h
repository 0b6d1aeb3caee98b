// SPDX-License-Identifier: MIT
#pragma once
// Small helpers both windows build their controls with.

#include <QLabel>
#include <QString>

#include <string_view>

namespace lumeto {

template <typename W>
W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = Make<QLabel>(parent, name);
    // Captions start at the top of their box, as the layouts were drawn.
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

inline QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace lumeto

#include "FormView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>

#include <map>
#include <string>

namespace lumeto {

// The controls of one Qt window behind the toolkit-neutral view, found by objectName. Qt's own
// signals already follow the platform rules the handlers expect: a line edit reports a change
// only when its text differs, auto-exclusive radio buttons uncheck each other, and a program's
// setCurrentIndex emits no `activated`.
template <typename View>
class QtControls : public View {
public:
    explicit QtControls(QWidget& root) : root_(root) {}

    std::string Text(std::string_view control) const override
    {
        QWidget* w = Find(control);
        if (w == &root_)
            return root_.windowTitle().toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text().toStdString();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText().toStdString();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text().toStdString();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title().toStdString();
        return {};
    }

    void SetText(std::string_view control, std::string_view text) override
    {
        QWidget* w = Find(control);
        const QString t = ::lumeto::Text(text);
        if (w == &root_)
            root_.setWindowTitle(t);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(t);
            if (Look(control)->GrowsWithText)
                l->adjustSize();
            // Screen readers name an input after its caption; captions end in ": " for the
            // layout's sake, which a reader need not say.
            if (QWidget* input = l->buddy())
                input->setAccessibleName(t.trimmed());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
    }

    void SetHint(std::string_view control, std::string_view hint) override
    {
        if (QWidget* w = Find(control))
            w->setToolTip(::lumeto::Text(hint));
    }

    void SetAccessibleName(std::string_view control, std::string_view name) override
    {
        if (QWidget* w = Find(control))
            w->setAccessibleName(::lumeto::Text(name));
    }

    bool Checked(std::string_view control) const override
    {
        auto* b = qobject_cast<QAbstractButton*>(Find(control));
        return b && b->isChecked();
    }

    void SetChecked(std::string_view control, bool checked) override
    {
        auto* b = qobject_cast<QAbstractButton*>(Find(control));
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

    bool Enabled(std::string_view control) const override
    {
        QWidget* w = Find(control);
        return w && w->isEnabled();
    }

    void SetEnabled(std::string_view control, bool enabled) override
    {
        if (QWidget* w = Find(control))
            w->setEnabled(enabled);
    }

    void SetItemIndex(std::string_view list, int index) override
    {
        if (auto* c = qobject_cast<QComboBox*>(Find(list)))
            c->setCurrentIndex(index);
    }

    void SetFocus(std::string_view control) override
    {
        QWidget* w = Find(control);
        if (!w)
            return;
        w->setFocus(Qt::OtherFocusReason);
        // Qt selects a line edit's text only for Tab; given the focus by the program, the text
        // is replaced by typing too.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }

    WindowRect Frame() const override
    {
        const QRect r = root_.frameGeometry();
        return {r.left(), r.top(), r.width(), r.height()};
    }

    void MoveFrameTo(int left, int top) override { root_.move(left, top); }
    int ClientWidth() const override { return root_.width(); }
    int ClientHeight() const override { return root_.height(); }

    WindowRect Bounds(std::string_view control) const override
    {
        QWidget* w = Find(control);
        if (!w)
            return {};
        const QPoint corner = w->mapTo(&root_, QPoint(0, 0));
        return {corner.x(), corner.y(), w->width(), w->height()};
    }

protected:
    QWidget* Find(std::string_view control) const
    {
        if (control.empty())
            return &root_;
        const Found* found = Look(control);
        return found ? found->Widget : nullptr;
    }

    // Marks a label that is sized to its text rather than fixed.
    void GrowWithText(std::string_view label)
    {
        if (Found* found = Look(label))
            found->GrowsWithText = true;
    }

    QWidget& root_;

private:
    struct Found {
        QWidget* Widget;
        bool GrowsWithText;
    };

    // Every keystroke looks up a few controls and writes two labels; searching the widget tree
    // and reading a dynamic property each time doubled the program's share of a keystroke.
    // A window's controls live as long as it.
    Found* Look(std::string_view control) const
    {
        if (const auto it = found_.find(control); it != found_.end())
            return &it->second;
        QWidget* w = root_.findChild<QWidget*>(QString::fromLatin1(control.data(), static_cast<qsizetype>(control.size())));
        if (!w)
            return nullptr;
        return &found_.emplace(std::string(control), Found{w, false}).first->second;
    }

    mutable std::map<std::string, Found, std::less<>> found_;
};

} // namespace lumeto
