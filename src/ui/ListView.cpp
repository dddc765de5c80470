#include "ui/ListView.h"

#include "ui/Application.h"

namespace ui {

ListView::ListView(const QString& firstHeader, const QString& secondHeader, QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({firstHeader, secondHeader});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The entries go in one removal, not a reset of the whole list: a reset would also make the
// header measure its captions again the next time the list shows.
void ListView::clearEntries()
{
    if (topLevelItemCount() == 0)
        return;
    clearSelection();
    qDeleteAll(invisibleRootItem()->takeChildren());
}

void ListView::setEntries(const QStringList& values)
{
    clearEntries();
    QList<QTreeWidgetItem*> items;
    items.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList{QString::number(i + 1), values[i]});
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        items.append(item);
    }
    addTopLevelItems(items);
}

QString ListView::subItem(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index - 1);
    return item ? item->text(1) : QString();
}

int ListView::selectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? 0 : indexOfTopLevelItem(selected.first()) + 1;
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDblClick)
        runEvent(onDblClick);
}

} // namespace ui
