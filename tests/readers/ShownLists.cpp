#include "readers/ShownLists.h"

#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/RowFontDelegate.h"

#include <QAbstractItemView>

namespace shown {

QStringList items(const ui::ComboBox& list)
{
    QStringList result;
    for (int i = 0; i < list.listCount(); ++i)
        result.append(list.itemText(i));
    return result;
}

QStringList lines(const ui::ListBox& list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result.append(list.line(i));
    return result;
}

QStringList entries(const ui::ListView& view)
{
    QStringList result;
    for (int i = 1; i <= view.entryCount(); ++i)
        result.append(view.subItem(i));
    return result;
}

QFont rowFont(const QAbstractItemView& view, int row)
{
    const auto* delegate = qobject_cast<const ui::RowFontDelegate*>(view.itemDelegate());
    return delegate ? delegate->fontAt(view.model()->index(row, 0)) : view.font();
}

} // namespace shown
