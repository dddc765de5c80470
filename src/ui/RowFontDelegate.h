#pragma once

#include <QFont>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>

namespace ui {

// Draws each row of a list in one of a few fonts, chosen for the row as it is drawn: a list of
// tens of thousands of rows decides only those in sight. Every row is as tall as the tallest of
// the fonts, so that a list of uniform row heights, which measures one row for all, fits them all.
class RowFontDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // choose gives the position in fonts of a row's font.
    RowFontDelegate(QList<QFont> fonts, std::function<qsizetype(const QModelIndex&)> choose, QObject* parent);

    // The font the row of the index is drawn in.
    QFont fontAt(const QModelIndex& index) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QList<QFont> m_fonts;
    std::function<qsizetype(const QModelIndex&)> m_choose;
};

} // namespace ui
