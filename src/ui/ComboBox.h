#pragma once

#include <QComboBox>

#include <functional>
#include <utility>
#include <vector>

namespace ui {

// A drop-down list to choose from (no typing). Each item carries a 32-bit item data.
// Click follows the operator's choice and every selection made from code, even of the
// item already selected.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    int listIndex() const { return currentIndex(); }
    void setListIndex(int index); // raises Click
    int listCount() const { return count(); }
    // The shown item's text; empty with nothing selected.
    QString text() const { return currentText(); }

    int addListItem(const QString& text); // returns the new item's index
    qint32 itemData32(int index) const;

    // Replaces all items in one go.
    void setItems(const std::vector<std::pair<QString, qint32>>& items);

    std::function<void()> onClick;

private:
    void raiseClick();
};

} // namespace ui
