#include "ui/ListBox.h"

#include "ui/Application.h"

#include <QAbstractListModel>

namespace ui {

// The lines as the view reads them: texts only, none editable.
class ListBoxLines final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_lines.value(index.row());
    }

    const QStringList& lines() const { return m_lines; }
    void replace(const QStringList& lines)
    {
        beginResetModel();
        m_lines = lines;
        endResetModel();
    }

private:
    QStringList m_lines;
};

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
    , m_model(new ListBoxLines(this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A reset of the lines selects none and says nothing: only a line chosen is a click.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && onClick)
            runEvent(onClick);
    });
}

void ListBox::setLines(const QStringList& lines)
{
    m_model->replace(lines);
    setCurrentIndex({});
}

QString ListBox::text() const
{
    return line(currentRow());
}

int ListBox::count() const
{
    return int(m_model->lines().size());
}

QString ListBox::line(int row) const
{
    return m_model->lines().value(row);
}

int ListBox::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

} // namespace ui
