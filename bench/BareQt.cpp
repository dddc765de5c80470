/*
 * Fills plain Qt widgets with rows already fetched, as the least work needed to show a result. The
 * constructor builds each widget once as a child of m_window, which owns and deletes them; the
 * other methods then only replace contents. showRecord relies on fillList for the sub-categories,
 * and the modulo it uses to choose items relies on the lists never being empty.
 */
#include "BareQt.h"

#include "ui/Font.h"
#include "windows/FontModes.h"

namespace {

template <typename T> T* placed(QWidget& window, const QFont& font, int top, int width = 200, int height = 24)
{
    auto* widget = new T(&window);
    widget->setFont(font);
    widget->setGeometry(8, top, width, height);
    return widget;
}

} // namespace

BareQt::BareQt(bool shown)
{
    const QFont hindi = ui::font(FontModes::Hindi, 12);
    const QFont latin = ui::font(QStringLiteral("Times New Roman"), 9.75);
    m_window.setFont(ui::unshaped(m_window.font()));
    m_window.resize(900, 700);
    int top = 8;
    // The first six boxes take the Hindi font and the others the Latin one.
    for (std::size_t i = 0; i < m_boxes.size(); ++i, top += 26)
        m_boxes[i] = placed<QLineEdit>(m_window, i < 6 ? hindi : latin, top);
    m_address = placed<QPlainTextEdit>(m_window, hindi, top, 400, 60);
    top = 8;
    for (QComboBox*& list : m_lists) {
        list = placed<QComboBox>(m_window, hindi, top, 300);
        // Three items from the start, so that showRecord can take an id modulo the count before
        // fillList has run.
        list->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        top += 30;
    }
    m_subCategories = placed<QComboBox>(m_window, hindi, top, 300);
    m_suggestions = placed<QTreeWidget>(m_window, hindi, top + 30, 300, 200);
    m_suggestions->setColumnCount(2);
    m_suggestions->setHeaderLabels({QStringLiteral("Sr.No"), QStringLiteral("State Name")});
    // A view over a list of texts, as the window's listing is, rather than an item a line.
    m_lines = placed<QListView>(m_window, hindi, 420, 300, 250);
    m_lines->setUniformItemSizes(true);
    // The model is a member declared before m_window, so it is destroyed after the window and the
    // view never outlives it.
    m_lines->setModel(&m_lineTexts);
    m_total = placed<QLabel>(m_window, latin, 672, 300);
    m_found = placed<QTreeWidget>(m_window, latin, 8, 560, 400);
    m_found->move(320, 8);
    m_found->setColumnCount(6);
    m_found->setRootIsDecorated(false);
    m_found->setUniformRowHeights(true);
    if (shown)
        m_window.show();
}

void BareQt::showRecord(const QStringList& record, const Rows& subCategories)
{
    // The columns of MstReco: the one-line boxes', the address, then the ids chosen.
    static constexpr std::array<int, 11> boxColumns = {0, 3, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    for (std::size_t i = 0; i < boxColumns.size(); ++i)
        m_boxes[i]->setText(record.value(boxColumns[i]));
    m_address->setPlainText(record.value(4));
    // Ids are wrapped into the list rather than looked up: id 5 in a list of three selects item 2.
    m_lists[0]->setCurrentIndex(record.value(2).toInt() % m_lists[0]->count());
    m_lists[1]->setCurrentIndex(record.value(12).toInt() % m_lists[1]->count());
    // Filling resets the choice to the prompt, so it must come before the index is set. With a
    // prompt and five sub-categories, id 23 selects item 23 % 6 = 5.
    fillList(3, subCategories, FontModes::HindiPrompt);
    m_subCategories->setCurrentIndex(record.value(13).toInt() % m_subCategories->count());
}

void BareQt::showText(const QString& text)
{
    m_boxes[1]->setText(text);
}

void BareQt::fillList(int list, const Rows& rows, const QString& prompt)
{
    // Index 3 stands for the sub-categories' own list, not for m_lists[3]. The prompt is added
    // even when there are no rows, so the list keeps at least one item.
    QComboBox& combo = list == 3 ? *m_subCategories : *m_lists[std::size_t(list)];
    QStringList items;
    items.reserve(qsizetype(rows.size()) + 1);
    items.append(prompt);
    for (const QStringList& row : rows)
        items.append(row.value(0));
    combo.clear();
    combo.addItems(items);
    combo.setCurrentIndex(0);
}

void BareQt::showSuggestions(const Rows& rows)
{
    // clear() deletes the old items; the tree takes ownership of the new ones, which are added in
    // one call.
    m_suggestions->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        items.append(new QTreeWidgetItem(QStringList{QString::number(i + 1), rows[i].value(0)}));
    m_suggestions->addTopLevelItems(items);
}

void BareQt::showLines(const Rows& records)
{
    QStringList lines;
    lines.reserve(qsizetype(records.size()));
    for (const QStringList& record : records)
        lines.append(record.value(0) + QStringLiteral("            ") + record.value(1));
    m_lineTexts.setStringList(lines);
    m_total->setText(QStringLiteral("Total Records: ") + QString::number(records.size()));
}

void BareQt::showFound(const Rows& lines, const QString& total)
{
    m_found->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(lines.size()));
    for (const QStringList& line : lines)
        items.append(new QTreeWidgetItem(line));
    m_found->addTopLevelItems(items);
    m_total->setText(total);
}
