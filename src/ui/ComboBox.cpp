#include "ui/ComboBox.h"

#include "ui/Application.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

namespace ui {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int) { runEvent([this] { raiseClick(); }); });
}

void ComboBox::raiseClick()
{
    if (onClick)
        onClick();
}

void ComboBox::setListIndex(int index)
{
    setCurrentIndex(index);
    raiseClick();
}

int ComboBox::addListItem(const QString& text)
{
    addItem(text, QVariant(qint32(0)));
    return count() - 1;
}

qint32 ComboBox::itemData32(int index) const
{
    return itemData(index).toInt();
}

void ComboBox::setItems(const std::vector<std::pair<QString, qint32>>& items)
{
    const QSignalBlocker quiet(this);
    clear();
    QList<QStandardItem*> rows;
    rows.reserve(qsizetype(items.size()));
    for (const auto& [text, data] : items) {
        auto* item = new QStandardItem(text);
        item->setData(QVariant(data), Qt::UserRole);
        rows.append(item);
    }
    // The default model of a combo box; one insertion instead of one per item.
    static_cast<QStandardItemModel*>(model())->invisibleRootItem()->appendRows(rows);
    setCurrentIndex(-1);
}

} // namespace ui
