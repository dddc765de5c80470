#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringList>
#include <QStringListModel>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <vector>

// The least a Qt Widgets program does to show a result: plain Qt widgets of the kinds the
// windows use, in the windows' fonts, each given its values once, with none of the program's
// own code. The floor's rows shown here are the floor of an action that fills a window.
class BareQt {
public:
    // Shown like the windows, or built only, like a window before its load.
    explicit BareQt(bool shown = true);

    using Rows = std::vector<QStringList>;

    // A record as the Search window shows it: ten one-line boxes and the address, the
    // salutation and category chosen by position, and the sub-categories listed.
    void showRecord(const QStringList& record, const Rows& subCategories);
    // A text in a one-line box.
    void showText(const QString& text);
    // Rows (their first column) as the items of one of four lists, after a prompt.
    void fillList(int list, const Rows& rows, const QString& prompt);
    // Typing one key into a one-line box and listing the suggestions, numbered.
    QLineEdit& typingBox() { return *m_boxes[0]; }
    void showSuggestions(const Rows& rows);
    // A listing of records (serial number and name), a line each, with its total.
    void showLines(const Rows& records);
    // Lines of several columns in one list, and a count under them.
    void showFound(const Rows& lines, const QString& total);

private:
    QStringListModel m_lineTexts;
    QWidget m_window;
    std::array<QLineEdit*, 12> m_boxes{};
    QPlainTextEdit* m_address = nullptr;
    std::array<QComboBox*, 4> m_lists{};
    QComboBox* m_subCategories = nullptr;
    QTreeWidget* m_suggestions = nullptr;
    QTreeWidget* m_found = nullptr;
    QListView* m_lines = nullptr;
    QLabel* m_total = nullptr;
};
