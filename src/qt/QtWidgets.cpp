// SPDX-License-Identifier: MIT
#include "qt/QtWidgets.h"

#include "qt/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUrl>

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

// The bar's column: the system's own progress bar drawn in the cell, its text over it.
class BarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(1, 2, -1, -2);
        bar.minimum = 0;
        bar.maximum = ProgressSteps;
        bar.progress = index.data(Qt::UserRole).toInt();
        bar.text = index.data(Qt::DisplayRole).toString();
        bar.textVisible = true;
        bar.state = option.state | QStyle::State_Horizontal;
        bar.palette = option.palette;
        bar.fontMetrics = option.fontMetrics;
        const QWidget* on = option.widget;
        (on ? on->style() : QApplication::style())->drawControl(QStyle::CE_ProgressBar, &bar, painter, on);
    }
};

enum BarColumn { NameColumn, BarColumnOf, StateColumn };

QTreeWidget* NewBars(QWidget* parent)
{
    auto* bars = new QTreeWidget(parent);
    bars->setColumnCount(3);
    bars->setHeaderHidden(true);
    bars->setRootIsDecorated(false);
    bars->setUniformRowHeights(true);
    bars->setSelectionMode(QAbstractItemView::NoSelection);
    bars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bars->setItemDelegateForColumn(BarColumnOf, new BarDelegate(bars));
    bars->header()->setStretchLastSection(true);
    bars->setColumnWidth(NameColumn, 170);
    bars->setColumnWidth(BarColumnOf, 110);
    return bars;
}

void Fill(QTreeWidgetItem& item, const BarRow& row)
{
    item.setText(NameColumn, ToQString(row.Name));
    item.setToolTip(NameColumn, ToQString(row.Name));
    item.setData(BarColumnOf, Qt::UserRole, row.Steps);
    item.setText(BarColumnOf, ToQString(BarText(row.Steps)));
    item.setText(StateColumn, ToQString(row.State));
    item.setToolTip(StateColumn, ToQString(row.State));
}

} // namespace

void SetBarRows(QWidget& bars, const std::vector<BarRow>& rows)
{
    auto& tree = static_cast<QTreeWidget&>(bars);
    tree.clear();
    for (const BarRow& row : rows) {
        auto* item = new QTreeWidgetItem(&tree);
        Fill(*item, row);
    }
}

void SetBarRow(QWidget& bars, std::size_t n, const BarRow& row)
{
    auto& tree = static_cast<QTreeWidget&>(bars);
    if (QTreeWidgetItem* item = tree.topLevelItem(static_cast<int>(n)))
        Fill(*item, row);
}

std::string BarRowsText(const QWidget& bars)
{
    const auto& tree = static_cast<const QTreeWidget&>(bars);
    std::string text;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        text += BarLine({item->text(NameColumn).toStdString(), item->data(BarColumnOf, Qt::UserRole).toInt(),
                         item->text(StateColumn).toStdString()});
    }
    return text;
}

QWidget* NewWidget(const WidgetLook& look, QWidget* parent)
{
    switch (look.Kind) {
    case ControlKind::Check:
        return new QCheckBox(parent);
    case ControlKind::Radio:
        return new TabStopRadioButton(parent);
    case ControlKind::Group:
        return new QGroupBox(parent);
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        // Captions start at the top of their box, as the layouts were drawn.
        label->setAlignment((look.Centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setWordWrap(look.WordWrap);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        // Numbers read left to right whatever the desktop's language.
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setText(ToQString(look.Text));
        return edit;
    }
    case ControlKind::List: {
        auto* list = new QComboBox(parent);
        for (const char* item : look.Items)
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
    case ControlKind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, ProgressSteps);
        bar->setValue(0);
        return bar;
    }
    case ControlKind::Log: {
        auto* log = new QPlainTextEdit(parent);
        log->setReadOnly(true);
        // Read only, yet reached by Tab, so that a screen reader and the arrow keys can go through it.
        log->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        log->setTabChangesFocus(true);
        return log;
    }
    case ControlKind::Bars:
        return NewBars(parent);
    case ControlKind::Window:
    case ControlKind::MenuItem:
        break;
    }
    return nullptr;
}

bool IsLeavingField(const QEvent& event)
{
    if (event.type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

std::vector<std::string> DroppedPaths(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

} // namespace lumeto
