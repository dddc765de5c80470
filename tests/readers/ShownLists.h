#pragma once

#include <QFont>
#include <QStringList>

class QAbstractItemView;

namespace ui {
class ComboBox;
class ListBox;
class ListView;
} // namespace ui

// The texts a list shows, first to last, as a test or the benchmark compares them.
namespace shown {

// Every item of a drop-down list, its prompt too.
QStringList items(const ui::ComboBox& list);
// Every line of a list box.
QStringList lines(const ui::ListBox& list);
// The value of every entry of a report list, without its number.
QStringList entries(const ui::ListView& view);
// The font a row of a list is drawn in: its own where the list draws each row in one.
QFont rowFont(const QAbstractItemView& view, int row);

} // namespace shown
