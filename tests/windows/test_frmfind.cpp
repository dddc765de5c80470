/*
 * Drives the Find window as an operator would, with key presses and mouse clicks, and compares
 * what its list, its count label and the Search window then show. A test builds an Entry or Search
 * window over its own database, filled by a callback, opens Find from it and reads the result
 * through the small helpers in the unnamed namespace. Those helpers look controls up by object
 * name and keep no state, so the order of calls inside a test is what matters: fill, open, type,
 * then read. Several expectations depend on exact serial numbers, so a change to the records can
 * break tests that seem unrelated.
 */
#include "support/EntryWindow.h"
#include "support/FindWindow.h"
#include "support/SearchWindow.h"

#include "data/Messages.h"
#include "data/Migrations.h"
#include "ui/HindiFont.h"
#include "ui/TextBox.h"
#include "windows/FrmFind.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

using Numbers = QList<qint64>;

// The Search window's directory, and Latin records that share words.
void fillNames(TestDatabase& db)
{
    // Comes first because the tests also count on its records: 2 is RAM LAL and 40000 is the
    // highest number, so the next record saved becomes 40001.
    fillDirectory(db);
    // The stored texts end in a space on purpose. The list is expected to show "RAMESH KUMAR"
    // without it, while the boxes of the Search window are expected to show "RAMESH KUMAR " as
    // stored.
    db.addRecord({{"Id", 6}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "RAMESH KUMAR "}, {"Addres", "NEAR TEMPLE "},
        {"City", "JAIPUR "}, {"State", "RAJASTHAN "}, {"Dist", "JAIPUR "}, {"Pin", 302001.0}, {"Mob", 9414000001.0}});
    // Here RAM is the second word of the name, so a search for "ram" that looked at the start of
    // the name alone would miss this record.
    db.addRecord({{"Id", 7}, {"Init", "MRS."}, {"InitId", 2}, {"Nm", "SITA RAM "}, {"Addres", "- "}, {"City", "AGRA "},
        {"State", "UTTAR PRADESH "}, {"Dist", "AGRA "}, {"Mob", 0.0}});
    // As a list brought in writes names.
    db.addRecord({{"Id", 8}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "Zubin D'Souza "}, {"Addres", "- "},
        {"City", "Ooty "}, {"State", "Tamil Nadu "}, {"Mob", 0.0}});
}

// Counts visible windows, because topLevelWidgets() also returns hidden ones. Tests use it beside
// searchWindow(), which stops at the first match and so cannot show that there is no second
// window.
int searchWindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<FrmSearchUpdate*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

QTreeView* list(QWidget* find)
{
    return controlIn<QTreeView>(*find, "LstFound");
}

// Counts the lines in the list, which can be fewer than the matches: with 10001 matches the list
// holds 200 lines, and the label tells the rest.
int lineCount(QWidget* find)
{
    return list(find)->model()->rowCount();
}

// The texts of a line as the list shows them, column by column.
QStringList line(QWidget* find, int row)
{
    QStringList texts;
    const QAbstractItemModel* lines = list(find)->model();
    // A row past the end gives an empty list of texts, so a missing line shows up as a failed
    // comparison and not as a read through an invalid index.
    for (int i = 0; row < lines->rowCount() && i < lines->columnCount(); ++i)
        texts.append(lines->index(row, i).data().toString());
    return texts;
}

// Reads the serial numbers from column 0 from top to bottom. The order is kept, so comparing with
// {7, 6, 2} checks the sorting as well as the matches.
Numbers listed(QWidget* find)
{
    Numbers numbers;
    for (int i = 0; i < lineCount(find); ++i)
        numbers.append(line(find, i).value(0).toLongLong());
    return numbers;
}

// Gives the row counted from 0, or -1 when no line is current, since an invalid index has row -1.
int chosenLine(QWidget* find)
{
    return list(find)->currentIndex().row();
}

// The label carries more than a count: it is empty while nothing is typed, and it also gives the
// reason when the file cannot be searched.
QString total(QWidget* find)
{
    return controlIn<QLabel>(*find, "LabFound")->text();
}

// Sends the keys straight to the box and adds to what is there, so "ram" followed by " ku"
// searches for "RAM KU". Tests clear the box first when they want a new search.
void typeInto(QWidget* find, const QString& text)
{
    QTest::keyClicks(controlIn<ui::TextBox>(*find, "TxtFind"), text);
}

// The keys go to the text box and not to the list, so Up, Down and Return work in these tests just
// as far as the box passes them on.
void press(QWidget* find, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(controlIn<ui::TextBox>(*find, "TxtFind"), key, modifiers);
}

// Gives the first visible Search window or null. Callers check for null before they use it, as
// controlIn takes a reference.
FrmSearchUpdate* searchWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FrmSearchUpdate*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

enum class Opening { CtrlFInTheNameBox, FindButton };

} // namespace

// Qt Test runs the private slots as separate tests. A slot whose name ends in _data fills the
// table of rows for the slot of the same name without that ending.
class TestFrmFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryWindowOpensFindOnce_data();
    void entryWindowOpensFindOnce();
    void typingListsTheNewestMatches();
    void recordsSavedAndUpdatedByTheWindowsAreFoundAtOnce();
    void enterShowsTheChosenRecordInTheSearchWindow();
    void doubleClickShowsTheRecordInTheOneSearchWindow();
    void recordRemovedMeanwhileIsNotFound();
    void upAndDownChooseFromTheBox();
    void escClosesTheWindow();
    void hindiModeTakesKrutiDevText_data();
    void hindiModeTakesKrutiDevText();
    void searchWindowFindsIntoItself();
    void countStopsPastTenThousand();
    void readOnlyOlderFileSaysWhyNothingIsFound();
    void unicodeDevanagariFindsKrutiDev();
};

void TestFrmFind::entryWindowOpensFindOnce_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::newRow("Ctrl+F in the name box") << Opening::CtrlFInTheNameBox;
    QTest::newRow("the Find button") << Opening::FindButton;
}

void TestFrmFind::entryWindowOpensFindOnce()
{
    QFETCH(Opening, opening);
    EntryWindow w(fillNames);
    // Runs twice, once to open Find and once to show that a second request brings back the window
    // already open.
    auto open = [&] {
        if (opening == Opening::FindButton) {
            w.click("CmdOpenFind");
        } else {
            // Some text has to be in the box first: if the shortcut were also taken as typing, the
            // box would hold "ABF" and not "AB".
            w.type("TxtName", QStringLiteral("ab"));
            QTest::keyClick(w.control("TxtName"), Qt::Key_F, Qt::ControlModifier);
        }
    };
    open();
    FrmFind* find = findWindow();
    QVERIFY(find);
    QCOMPARE(find->windowTitle(), QStringLiteral("Find"));
    QCOMPARE(QApplication::focusWidget(), controlIn<QWidget>(*find, "TxtFind"));
    QCOMPARE(w.control<QPushButton>("CmdOpenFind")->text(), QStringLiteral("&Find"));
    // Ctrl+F typed nothing into the box it was pressed in.
    if (opening == Opening::CtrlFInTheNameBox)
        QCOMPARE(w.box("TxtName")->text(), QStringLiteral("AB"));

    // Find took the focus when it opened, so the Entry window is made active again before the
    // second request. Comparing the pointers then proves that no new window was made.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    open();
    QCOMPARE(findWindow(), find);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmFind::typingListsTheNewestMatches()
{
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    QCOMPARE(total(find), QString());

    // Typed in small letters: the box writes capitals, as the Entry window's boxes do.
    typeInto(find, QStringLiteral("ram"));
    QCOMPARE(controlIn<ui::TextBox>(*find, "TxtFind")->text(), QStringLiteral("RAM"));
    // RAM begins RAMESH in 6 and is a whole word in 7 and in 2, RAM LAL. The highest serial number
    // comes first.
    QCOMPARE(listed(find), (Numbers{7, 6, 2}));
    QCOMPARE(total(find), QStringLiteral("3 found"));
    // The mobile number is stored as a floating-point value and must show as plain digits, with no
    // decimal point or exponent.
    QCOMPARE(line(find, 1), (QStringList{"6", "MR.", "RAMESH KUMAR", "JAIPUR", "RAJASTHAN", "9414000001"}));

    // The text is now "RAM KU". Both parts must match, so 7 and 2, which have no word beginning
    // with KU, drop out and RAMESH KUMAR stays.
    typeInto(find, QStringLiteral(" ku"));
    QCOMPARE(listed(find), Numbers{6});
    QCOMPARE(total(find), QStringLiteral("1 found"));
    typeInto(find, QStringLiteral("x"));
    QCOMPARE(listed(find), Numbers{});
    QCOMPARE(total(find), QStringLiteral("0 found"));
    // Four presses take off the "X" and then "KU" and the space before it, which leaves "RAM" and
    // must bring the first three lines back.
    for (int i = 0; i < 4; ++i)
        press(find, Qt::Key_Backspace);
    QCOMPARE(listed(find), (Numbers{7, 6, 2}));

    controlIn<ui::TextBox>(*find, "TxtFind")->clear();
    // The digits begin the mobile number 9414000001 of record 6, so numbers are searched as well
    // as names and places.
    typeInto(find, QStringLiteral("9414"));
    QCOMPARE(listed(find), Numbers{6});
    // An empty box is not the same as a search without a match: the label goes blank here, where
    // text that matches nothing gives "0 found".
    controlIn<ui::TextBox>(*find, "TxtFind")->clear();
    QCOMPARE(listed(find), Numbers{});
    QCOMPARE(total(find), QString());
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmFind::recordsSavedAndUpdatedByTheWindowsAreFoundAtOnce()
{
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("mohan"));
    QCOMPARE(listed(find), Numbers{});

    // Saved by the Entry window: the next key finds it.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("mohan das"));
    w.type("TxtAdd", QStringLiteral("gandhi road"));
    w.type("TxtCity", QStringLiteral("pune"));
    w.type("TxtMob", QStringLiteral("9822012345"));
    w.save();
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Save !!"});
    // The space adds no letter to look for, but it changes the text, so the search runs again and
    // now meets the saved record.
    typeInto(find, QStringLiteral(" "));
    QCOMPARE(listed(find), Numbers{40001});
    QCOMPARE(line(find, 0), (QStringList{"40001", "MR.", "MOHAN DAS", "PUNE", "", "9822012345"}));

    // Updated in the Search and Update window: found by its new name, not by its old one.
    press(find, Qt::Key_Return);
    FrmSearchUpdate* search = searchWindow();
    QVERIFY(search);
    auto* name = controlIn<ui::TextBox>(*search, "TxtName");
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("MOHAN LAL"));
    QTest::mouseClick(controlIn<QPushButton>(*search, "CmdUpdate"), Qt::LeftButton);
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Updated Sucesfully !!"));
    controlIn<ui::TextBox>(*find, "TxtFind")->clear();
    // "MOHAN D" would still match MOHAN DAS if the words of the old name had stayed searchable.
    // Replacing the last letter then gives "MOHAN L", which matches the new name MOHAN LAL.
    typeInto(find, QStringLiteral("mohan d"));
    QCOMPARE(listed(find), Numbers{});
    press(find, Qt::Key_Backspace);
    typeInto(find, QStringLiteral("l"));
    QCOMPARE(listed(find), Numbers{40001});
}

void TestFrmFind::enterShowsTheChosenRecordInTheSearchWindow()
{
    EntryWindow w(fillNames);
    QCOMPARE(searchWindowCount(), 0);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("ram"));
    // The list reads 7, 6, 2 with the first line chosen, so one Down moves to record 6. Opening a
    // line other than the first shows that the choice is used.
    press(find, Qt::Key_Down);
    press(find, Qt::Key_Return);

    FrmSearchUpdate* search = searchWindow();
    QVERIFY(search);
    QCOMPARE(searchWindowCount(), 1);
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtGoTo")->text(), QStringLiteral("6"));
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtName")->text(), QStringLiteral("RAMESH KUMAR "));
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtCity")->text(), QStringLiteral("JAIPUR "));
    // A record that was found can be updated but not saved as new. The test with a deleted record
    // expects the two buttons the other way round.
    QVERIFY(controlIn<QPushButton>(*search, "CmdUpdate")->isEnabled());
    QVERIFY(!controlIn<QPushButton>(*search, "Comm_Save")->isEnabled());

    // The next record chosen shows in the same window.
    press(find, Qt::Key_Up);
    // Key_Enter is the key of the number pad and Key_Return the main one. Both must open the
    // chosen record, here 7 after moving up from 6.
    press(find, Qt::Key_Enter);
    QCOMPARE(searchWindow(), search);
    QCOMPARE(searchWindowCount(), 1);
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtName")->text(), QStringLiteral("SITA RAM "));
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmFind::doubleClickShowsTheRecordInTheOneSearchWindow()
{
    EntryWindow w(fillNames);
    // The Search window is opened before Find, so the double click has a window to reuse and must
    // not make another.
    w.click("CmdSearchUpdate");
    FrmSearchUpdate* search = searchWindow();
    QVERIFY(search);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_F, Qt::ControlModifier);
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("new del"));
    QCOMPARE(listed(find), (Numbers{40000, 2}));

    QTreeView* lines = list(find);
    // The rectangle is in the coordinates of the viewport, so the clicks below are sent to the
    // viewport and not to the tree itself. Row 1 is record 2, which tells a real hit from a
    // fallback to the first line, 40000.
    const QRect second = lines->visualRect(lines->model()->index(1, 2));
    // A double click is a click and then a second press.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    // A single click must not open the record, so the name box is still empty at this point.
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtName")->text(), QString());
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(searchWindow(), search);
    QCOMPARE(searchWindowCount(), 1);
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtName")->text(), QStringLiteral("RAM LAL "));
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtGoTo")->text(), QStringLiteral("2"));
}

// As Find of a typed number: the number stays in the serial-number box, and Save is offered.
void TestFrmFind::recordRemovedMeanwhileIsNotFound()
{
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("sita"));
    QCOMPARE(listed(find), Numbers{7});
    // Deleted directly in the database after the search, so the list still offers record 7 when
    // Return is pressed.
    w.db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 7"));
    press(find, Qt::Key_Return);
    FrmSearchUpdate* search = searchWindow();
    QVERIFY(search);
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtGoTo")->text(), QStringLiteral("7"));
    QVERIFY(controlIn<QPushButton>(*search, "Comm_Save")->isEnabled());
    QVERIFY(!controlIn<QPushButton>(*search, "CmdUpdate")->isEnabled());
}

void TestFrmFind::upAndDownChooseFromTheBox()
{
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("ram"));
    auto chosen = [&] { return chosenLine(find); };
    // The first line is chosen as soon as there are matches. With three lines the rows are 0 to 2,
    // so the third Down below stays on 2 and does not wrap to the top.
    QCOMPARE(chosen(), 0);
    press(find, Qt::Key_Down);
    press(find, Qt::Key_Down);
    QCOMPARE(chosen(), 2);
    press(find, Qt::Key_Down);
    QCOMPARE(chosen(), 2);
    press(find, Qt::Key_Up);
    QCOMPARE(chosen(), 1);
    // Moving through the list leaves the focus and the text where they were, so the operator can
    // go on typing.
    QCOMPARE(QApplication::focusWidget(), controlIn<QWidget>(*find, "TxtFind"));
    QCOMPARE(controlIn<ui::TextBox>(*find, "TxtFind")->text(), QStringLiteral("RAM"));
}

void TestFrmFind::escClosesTheWindow()
{
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    // A QPointer turns null when its object is destroyed. The wait after Esc therefore checks that
    // the window is deleted and not just hidden, even if that happens in a later turn of the event
    // loop.
    QPointer<FrmFind> find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("ram"));
    press(find, Qt::Key_Escape);
    QTRY_VERIFY(!find);
    QCOMPARE(searchWindowCount(), 0);
    // Opened again, it starts empty.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.click("CmdOpenFind");
    QVERIFY(findWindow());
    QCOMPARE(controlIn<ui::TextBox>(*findWindow(), "TxtFind")->text(), QString());
}

void TestFrmFind::hindiModeTakesKrutiDevText_data()
{
    QTest::addColumn<bool>("hindi");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<Numbers>("found");
    // Small and capital letters stand for different characters in Kruti Dev, so "jke" finds record
    // 1 and "Jke" in the next row finds nothing.
    QTest::newRow("Kruti Dev small letters stay") << true << "jke"
                                                  << "jke" << Numbers{1};
    QTest::newRow("Kruti Dev capitals are other letters") << true << "Jke"
                                                          << "Jke" << Numbers{};
    QTest::newRow("a Kruti Dev word with an apostrophe") << true << "izns'k"
                                                         << "izns'k" << (Numbers{3, 1});
    // The same keys as in the first row, but without the Hindi mode: the box turns them into
    // "JKE", which no longer matches record 1.
    QTest::newRow("the Latin mode writes capitals") << false << "jke"
                                                    << "JKE" << Numbers{};
    QTest::newRow("Latin in the Hindi mode compares as typed") << true << "ram"
                                                               << "ram" << Numbers{};
    // Record 8 is stored as "Zubin D'Souza " in "Ooty ", so this row shows that case is ignored in
    // the Latin mode and that one search can join a name and a city.
    QTest::newRow("Latin capitals find a name written with small letters") << false << "zubin ootY"
                                                                           << "ZUBIN OOTY" << Numbers{8};
    QTest::newRow("and a part after an apostrophe") << false << "d'so tamil"
                                                    << "D'SO TAMIL" << Numbers{8};
    QTest::newRow("the Hindi mode takes them letter for letter") << true << "Zub"
                                                                 << "Zub" << Numbers{8};
    QTest::newRow("the Hindi mode tells small letters from capitals") << true << "zub"
                                                                      << "zub" << Numbers{};
}

void TestFrmFind::hindiModeTakesKrutiDevText()
{
    QFETCH(bool, hindi);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(Numbers, found);
    EntryWindow w(fillNames);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    auto* check = controlIn<QCheckBox>(*find, "ChkHindi");
    QCOMPARE(check->text(), QStringLiteral("&Hindi"));
    if (hindi)
        QTest::keyClick(find, Qt::Key_H, Qt::AltModifier);
    // A button's key clicks it a moment later, as a mouse would.
    QTRY_COMPARE(check->isChecked(), hindi);
    // Compares two truth values, so the row fails if the Kruti Dev font is missing in the Hindi
    // mode and also if it is present in the Latin one.
    QCOMPARE(controlIn<QWidget>(*find, "TxtFind")->font().family() == ui::KrutiDevFamily, hindi);
    QCOMPARE(list(find)->font().family() == ui::KrutiDevFamily, hindi);
    typeInto(find, typed);
    QCOMPARE(controlIn<ui::TextBox>(*find, "TxtFind")->text(), box);
    QCOMPARE(listed(find), found);
}

void TestFrmFind::searchWindowFindsIntoItself()
{
    SearchWindow w(fillNames);
    // A number is put in first to show two things: the shortcut leaves it alone, and the record
    // chosen in Find later replaces it with 40000.
    w.type("TxtGoTo", QStringLiteral("5"));
    QTest::keyClick(w.control("TxtGoTo"), Qt::Key_F, Qt::ControlModifier);
    FrmFind* find = findWindow();
    QVERIFY(find);
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("5"));
    typeInto(find, QStringLiteral("big"));
    press(find, Qt::Key_Return);
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("40000"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("BIG "));
    QVERIFY(w.control<QPushButton>("CmdUpdate")->isEnabled());
    QCOMPARE(searchWindowCount(), 1);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmFind::countStopsPastTenThousand()
{
    EntryWindow w([](TestDatabase& db) {
        // The recursion adds rows while i is below 10001, so it ends with 10001 records, one more
        // than the label counts exactly. The shared records are left out because the numbers must
        // run from 1 without gaps.
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10001)"
                               " INSERT INTO MstReco (Id, Init, Nm, City, State) SELECT i, 'MR. ', 'ASHA ' || i || ' ',"
                               " 'AGRA ', 'UP ' FROM n"));
    });
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("a"));
    QCOMPARE(total(find), QStringLiteral("more than 10,000 found"));
    // The list stops at 200 lines, newest first, so it runs from 10001 down to 10001 - 199 = 9802.
    QCOMPARE(lineCount(find), 200);
    QCOMPARE(line(find, 0), (QStringList{"10001", "MR.", "ASHA 10001", "AGRA", "UP", ""}));
    QCOMPARE(line(find, 199).value(0), QStringLiteral("9802"));
    // Added to the "A" already there, this makes "ASHA 1000", and the label goes back to an exact
    // count.
    typeInto(find, QStringLiteral("sha 1000"));
    QCOMPARE(total(find), QStringLiteral("1 found"));
}

void TestFrmFind::readOnlyOlderFileSaysWhyNothingIsFound()
{
    KALVORA_FILE_ONLY();
    EntryWindow w([](TestDatabase& db) {
        fillNames(db);
        // Without the two tables of words and with the version set back by one, the file looks
        // like one from before the latest migration.
        db.exec(QStringLiteral("DROP TABLE MstRecoWords"));
        db.exec(QStringLiteral("DROP TABLE MstRecoWordsTail"));
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(Migrations::latest() - 1));
        // Must come last in the callback, because the statements above still write to the file.
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner));
    });
    QVERIFY(w.loaded);
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    typeInto(find, QStringLiteral("ram"));
    QCOMPARE(listed(find), Numbers{});
    QCOMPARE(total(find),
        QStringLiteral("This read-only directory file is of an older version and has no index of words: records can "
                       "be found here once it has been opened where it may be written."));
    QCOMPARE(w.dialogs.texts(), QStringList{Messages::readOnlyFile()});
    // Gives the permission to write back, since Windows does not delete a read-only file.
    QVERIFY(QFile::setPermissions(w.db.path(), QFile::ReadOwner | QFile::WriteOwner));
}

void TestFrmFind::unicodeDevanagariFindsKrutiDev()
{
    // The name is the Kruti Dev spelling of the word inserted below in Unicode.
    EntryWindow w([](TestDatabase& db) { db.addRecord({{"Id", 1}, {"Nm", "Hkkjr "}}); });
    w.click("CmdOpenFind");
    FrmFind* find = findWindow();
    QVERIFY(find);
    // Uses insert() because the text is not made of plain key presses. The Hindi box stays
    // unticked, so the match must not depend on that mode.
    controlIn<ui::TextBox>(*find, "TxtFind")->insert(QStringLiteral("भारत"));
    QCOMPARE(listed(find), Numbers{1});
}

QTEST_MAIN(TestFrmFind)
#include "test_frmfind.moc"
