/*
 * Puts the Entry window at a chosen place, presses its search button and checks where the search
 * window lands. Each data row names a screen, a starting place and the arrangement expected there,
 * and one test body checks them all by comparing window frames with the screen's available area. A
 * second test moves the open search window and presses the button again, expecting the same window
 * in the same place.
 */
#include "support/EntryWindow.h"
#include "windows/FrmSearchUpdate.h"

#include <QApplication>
#include <QDebug>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>

// The screens, side by side on one desktop, come from screens.json, which the test's
// registration hands the offscreen platform.

namespace {

// Where the search window is expected relative to the Entry window. Pair also expects it on the
// right, but with the Entry window moved from where it was put.
enum class Side { Right, Left, Pair, Centred };

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Moves a shown window's frame to the place, as an operator drags it there.
bool moveFrame(QWidget& window, const QRect& frame)
{
    window.move(frame.topLeft());
    // The frame must match in size as well as position, so callers pass the window's current frame
    // geometry, moved but not resized. Any other size would wait until the timeout and return
    // false.
    return QTest::qWaitFor([&] { return window.frameGeometry() == frame; });
}

// Presses Search / Update and gives the window it opened, once it is on the screen.
FrmSearchUpdate* openSearch(const EntryWindow& entry)
{
    QTest::mouseClick(entry.control<QPushButton>("CmdSearchUpdate"), Qt::LeftButton);
    FrmSearchUpdate* search = nullptr;
    // The click hands back no pointer, so the window is looked for among the application's
    // top-level widgets. Hidden ones are passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<FrmSearchUpdate*>(w); found && found->isVisible())
            search = found;
    }
    // Null therefore means either that no visible search window was found or that it was not
    // exposed in time.
    if (search && !QTest::qWaitForWindowExposed(search))
        return nullptr;
    return search;
}

} // namespace

// Lets Side travel through QVariant as a test data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Side)

class TestWindowPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchWindowOpensBesideTheEntryWindow_data();
    void searchWindowOpensBesideTheEntryWindow();
    void openingAgainLeavesItWhereItIs();
};

void TestWindowPlacement::searchWindowOpensBesideTheEntryWindow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("entryAt"); // where the operator put the Entry window; empty: where it opened
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("topsAligned");
    QTest::newRow("wide screen: to the right") << "wide"
                                               << "" << Side::Right << true;
    QTest::newRow("wide screen, Entry at the right edge: to the left") << "wide"
                                                                       << "right" << Side::Left << true;
    QTest::newRow("wide screen, Entry at the bottom: raised to stay on the screen") << "wide"
                                                                                    << "bottom" << Side::Right << false;
    QTest::newRow("full HD screen: both move to stand side by side") << "full-hd"
                                                                     << "" << Side::Pair << true;
    QTest::newRow("small screen: centred") << "small"
                                           << "" << Side::Centred << false;
}

void TestWindowPlacement::searchWindowOpensBesideTheEntryWindow()
{
    QFETCH(QString, screen);
    QFETCH(QString, entryAt);
    QFETCH(Side, side);
    QFETCH(bool, topsAligned);
    QScreen* target = screenNamed(screen);
    QVERIFY2(target, "the offscreen platform was not given screens.json");
    const QRect area = target->availableGeometry();

    // Dragged onto the screen, into its middle where it opens on a screen of its own.
    EntryWindow entry;
    QRect moved = entry.window->frameGeometry();
    // The move calls keep the size. "right" changes only x and stays vertically centred, while
    // "bottom" goes to the bottom left corner, which leaves the room on the right that its row
    // expects.
    moved.moveCenter(area.center());
    if (entryAt == QStringLiteral("right"))
        moved.moveRight(area.right());
    else if (entryAt == QStringLiteral("bottom"))
        moved.moveBottomLeft(area.bottomLeft());
    QVERIFY(moveFrame(*entry.window, moved));
    QCOMPARE(entry.window->screen(), target);

    FrmSearchUpdate* search = openSearch(entry);
    QVERIFY(search);
    QCOMPARE(search->screen(), target);
    const QRect searchFrame = search->frameGeometry();
    const QRect entryFrame = entry.window->frameGeometry();
    QVERIFY2(area.contains(searchFrame), qPrintable(QDebug::toString(searchFrame)));
    QVERIFY2(area.contains(entryFrame), qPrintable(QDebug::toString(entryFrame)));

    if (side == Side::Centred) {
        // QRect centres are whole pixels, so rounding may differ by one. In an area 800 wide
        // starting at 0 the centre is 399, and a frame 301 wide placed at 250 has its centre at
        // 400.
        QVERIFY(std::abs(searchFrame.center().x() - area.center().x()) <= 1);
        QVERIFY(std::abs(searchFrame.center().y() - area.center().y()) <= 1);
        // A centred search window may cover the Entry window, so this case returns before the
        // overlap check.
        QCOMPARE(entryFrame, moved);
        return;
    }
    QVERIFY2(!searchFrame.intersects(entryFrame),
        qPrintable(QDebug::toString(searchFrame) + QStringLiteral(" over ") + QDebug::toString(entryFrame)));
    // Both values must agree, so a row with false fails if the tops do line up.
    QCOMPARE(searchFrame.top() == entryFrame.top(), topsAligned);
    // right() is the last pixel inside the frame, so frames that touch still pass: a search frame
    // ending at 499 beside an Entry frame starting at 500.
    if (side == Side::Left)
        QVERIFY(searchFrame.right() < entryFrame.left());
    else
        QVERIFY(searchFrame.left() > entryFrame.right());
    // Only when neither side has room does the Entry window move.
    QCOMPARE(entryFrame == moved, side != Side::Pair);
}

void TestWindowPlacement::openingAgainLeavesItWhereItIs()
{
    EntryWindow entry;
    FrmSearchUpdate* search = openSearch(entry);
    QVERIFY(search);
    QRect corner = search->frameGeometry();
    // A corner position makes any repeated placement show up as a changed frame.
    corner.moveTopLeft(search->screen()->availableGeometry().topLeft());
    QVERIFY(moveFrame(*search, corner));
    const QRect entryFrame = entry.window->frameGeometry();

    entry.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(entry.window.get()));
    // The same pointer shows that the second press reused the open window.
    QCOMPARE(openSearch(entry), search);
    QCOMPARE(search->frameGeometry(), corner);
    QCOMPARE(entry.window->frameGeometry(), entryFrame);
    QVERIFY(entry.dialogs.shown().isEmpty());
}

QTEST_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
