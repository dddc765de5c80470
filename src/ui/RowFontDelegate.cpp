#include "ui/RowFontDelegate.h"

#include <QFontMetrics>

#include <algorithm>

namespace ui {

RowFontDelegate::RowFontDelegate(
    QList<QFont> fonts, std::function<qsizetype(const QModelIndex&)> choose, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_fonts(std::move(fonts))
    , m_choose(std::move(choose))
{
}

QFont RowFontDelegate::fontAt(const QModelIndex& index) const
{
    return m_fonts.value(m_choose(index), m_fonts.value(0));
}

void RowFontDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = fontAt(index);
    option->fontMetrics = QFontMetrics(option->font);
}

QSize RowFontDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    int tallest = 0;
    for (const QFont& font : m_fonts)
        tallest = std::max(tallest, QFontMetrics(font).height());
    const int own = QFontMetrics(fontAt(index)).height();
    size.setHeight(size.height() + tallest - own);
    return size;
}

} // namespace ui
