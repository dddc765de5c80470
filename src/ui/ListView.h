#pragma once

#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace ui {

// A two-column report list: each entry is its number ("1", "2", ...) and a value.
// The operator can never edit an entry.
class ListView : public QTreeWidget {
    Q_OBJECT
public:
    ListView(const QString& firstHeader, const QString& secondHeader, QWidget* parent = nullptr);

    int entryCount() const { return topLevelItemCount(); }
    void clearEntries();
    // Replaces the entries in one go: numbered from 1, each with its value.
    void setEntries(const QStringList& values);
    // The value (second column) of entry index, counted from 1.
    QString subItem(int index) const;
    // The selected entry's index counted from 1, or 0 with none selected.
    int selectedIndex() const;

    std::function<void()> onDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace ui
