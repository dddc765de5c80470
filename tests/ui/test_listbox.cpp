/*
 * Shows a real ui::ListBox, sends it mouse and key events, and checks its current row, the text it
 * gives and how often onClick fires. Each test builds its own ShownList, whose log holds one line
 * per click. Comparing that log whole makes a missing click fail as surely as an extra one. The
 * key test is fed from its _data method, one row for each run of keys.
 */
#include "ui/ListBox.h"

#include <QTest>

namespace {

const QStringList Lines
    = {"1            jke yky ", "3            lhrk ", "40000            BIG ", "41            x.ks'k "};

// A list shown and given the lines, that counts its clicks and notes the line each one shows.
struct ShownList {
    ui::ListBox list;
    QStringList clicked;

    ShownList()
    {
        list.resize(300, 200);
        list.setLines(Lines);
        // Set after the first setLines, so a click fired by that fill would not be logged. The
        // handler keeps a pointer to this object, which must therefore stay where it was built.
        list.onClick = [this] { clicked.append(list.text()); };
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            qWarning("the list was not shown");
    }

    void click(int row)
    {
        // visualRect answers in viewport coordinates, so the click below goes to the viewport and
        // not to the list itself.
        const QRect line = list.visualRect(list.model()->index(row, 0));
        QVERIFY(!line.isEmpty());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line.center());
    }
};

} // namespace

class TestListBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheLinesWithNoneSelected();
    void newLinesSelectNoneAndDoNotClick();
    void everyKeyThatMovesTheLineClicks_data();
    void everyKeyThatMovesTheLineClicks();
    void aMouseClickChoosesTheLineOnce();
};

void TestListBox::showsTheLinesWithNoneSelected()
{
    ShownList s;
    QCOMPARE(s.list.count(), Lines.size());
    for (int i = 0; i < Lines.size(); ++i)
        QCOMPARE(s.list.line(i), Lines[i]);
    QCOMPARE(s.list.line(int(Lines.size())), QString());
    QCOMPARE(s.list.currentRow(), -1);
    QCOMPARE(s.list.text(), QString());
    QVERIFY(s.clicked.isEmpty());
}

void TestListBox::newLinesSelectNoneAndDoNotClick()
{
    ShownList s;
    s.click(2);
    QCOMPARE(s.clicked, QStringList{Lines[2]});
    s.list.setLines({"7            lhrk "});
    QCOMPARE(s.list.count(), 1);
    QCOMPARE(s.list.currentRow(), -1);
    QCOMPARE(s.list.text(), QString());
    s.list.setLines({});
    QCOMPARE(s.list.count(), 0);
    QCOMPARE(s.clicked, QStringList{Lines[2]});
}

void TestListBox::everyKeyThatMovesTheLineClicks_data()
{
    // The rows column holds the row of each expected click, not of each key, so it may be shorter
    // than keys.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("down from none takes the first") << QList<int>{Qt::Key_Down} << QList<int>{0};
    QTest::newRow("down and down") << QList<int>{Qt::Key_Down, Qt::Key_Down} << QList<int>{0, 1};
    QTest::newRow("end, then home") << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Home} << QList<int>{0, 3, 0};
    // Down takes row 0, Up has nowhere to go, Down takes row 1: three keys but two clicks.
    QTest::newRow("up at the first stays, no click")
        << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Down} << QList<int>{0, 1};
    QTest::newRow("down at the last stays, no click")
        << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Down, Qt::Key_Up} << QList<int>{0, 3, 2};
}

void TestListBox::everyKeyThatMovesTheLineClicks()
{
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, rows);
    ShownList s;
    s.list.setFocus();
    for (const int key : keys)
        QTest::keyClick(&s.list, Qt::Key(key));
    QStringList expected;
    for (const int row : rows)
        expected.append(Lines[row]);
    QCOMPARE(s.clicked, expected);
    // The last click also tells where the list must stand at the end, so each case needs at least
    // one expected row.
    QCOMPARE(s.list.currentRow(), rows.last());
    QCOMPARE(s.list.text(), Lines[rows.last()]);
}

void TestListBox::aMouseClickChoosesTheLineOnce()
{
    ShownList s;
    s.click(1);
    QCOMPARE(s.list.currentRow(), 1);
    QCOMPARE(s.list.text(), Lines[1]);
    // The line already chosen: nothing changes, so nothing clicks.
    s.click(1);
    s.click(3);
    QCOMPARE(s.clicked, (QStringList{Lines[1], Lines[3]}));
}

QTEST_MAIN(TestListBox)
#include "test_listbox.moc"
