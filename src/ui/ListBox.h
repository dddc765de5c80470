#pragma once

#include <QListView>
#include <QStringList>

#include <functional>

namespace ui {

class ListBoxLines;

// A list of text lines. Click follows every change of the selected line. The lines are held as
// one list of texts behind a view, so that tens of thousands of them cost no item each.
class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    // Replaces the lines in one go, none selected.
    void setLines(const QStringList& lines);
    // The selected line's text; empty with none selected.
    QString text() const;
    int count() const;
    // Line row's text; empty past the last.
    QString line(int row) const;
    // The selected line, or -1 with none selected.
    int currentRow() const;

    std::function<void()> onClick;

private:
    ListBoxLines* m_model;
};

} // namespace ui
