// SPDX-License-Identifier: MIT
#include "qt/ListAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace lumeto {
namespace {

// Gives combo boxes an accessible interface with their name, value, expanded state and pop-up
// list. InstallListAccessibility registers ListFactory with Qt, which then asks the factory when
// an object needs an interface; for a combo box it answers with a NamedList. The name, value and
// state are read from the widget at each query, so no copy here can go stale.
class NamedList : public QAccessibleWidget {
public:
    explicit NamedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            // A list without an accessible name falls back to its current entry, so "128" is then
            // both its name and its value.
            return name.isEmpty() ? List()->currentText() : name;
        }
        case QAccessible::Value:
            return List()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = List()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    // The pop-up list with its entries, as Qt's own list interface offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == List()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            List()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ListFactory(const QString& className, QObject* object)
{
    // Qt tries the object's own class name first and then those of its base classes, so a subclass
    // of QComboBox gets this interface too. Returning nullptr lets Qt go on looking.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new NamedList(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void InstallListAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(&ListFactory);
        installed = true;
    }
}

} // namespace lumeto
