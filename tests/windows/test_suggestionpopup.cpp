/*
 * Types into the City and State boxes of the Entry and Search windows and checks the list of
 * suggestions that pops up under the typed text. Most tests take their rows from a _data slot,
 * open a window on a small set of places, send keys one at a time and compare the list, its frame,
 * the box and the messages. A key's release refreshes the list, so the helpers take care of which
 * control gets each press and release. The last tests take away a column or lock the database file
 * while a window is open, to see that suggestions fail quietly or only once and that a save still
 * waits.
 */
#include "support/EntryWindow.h"
#include "support/OpenWindow.h"
#include "ui/ComboBox.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/TextBox.h"
#include "ui/Twips.h"
#include "windows/FrmSearchUpdate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Cities and states as the saves store them, with one trailing space, in no particular order.
void fillDirectory(TestDatabase& db)
{
    // AGRA and BARODA stand twice with different states, so a list that failed to drop duplicates
    // would show. D'SOUZA NAGAR and DSOUZA differ at the apostrophe, NEW DELHI and NEWARK at the
    // inner space.
    const QList<std::pair<const char*, const char*>> places = {
        {"AMBALA ", "Haryana "},
        {"AGRA ", "Uttar Pradesh "},
        {"ALIGARH ", "Uttar Pradesh "},
        {"AJMER ", "Rajasthan "},
        {"AGRA ", "UP "},
        {"Agra ", "uttar "},
        {"agartala ", "Tripura "},
        {"AGRA CANTT ", "Uttarakhand "},
        {"D'SOUZA NAGAR ", "Hawke's Bay "},
        {"DSOUZA ", "Hawkes "},
        {"NEW DELHI ", "Delhi "},
        {"NEWARK ", "Andhra Pradesh "},
        {"BARODA ", "Bihar "},
        {"BARODA ", "Delhi NCR "},
    };
    // Ids run from 1 to 14 in the order of the list, which leaves higher ones free for records a
    // test adds later.
    int id = 0;
    for (const auto& [city, state] : places)
        db.addRecord({{"Id", ++id}, {"City", city}, {"State", state}});
}

// The Entry window's order: by the letters whatever their case; values that differ only in
// capitals side by side, capitals first.
const QStringList CitiesOfA = {"agartala", "AGRA", "Agra", "AGRA CANTT", "AJMER", "ALIGARH", "AMBALA"};

// The controls of one pop-up and its box.
struct Popup {
    // The three pointers belong to the window they were taken from and must not be used after it
    // is gone.
    ui::TextBox* box;
    ui::Frame* frame;
    ui::ListView* list;
};

// Works for both windows, since they use the same control names. Any field other than "City" gives
// the State pop-up. The word template before control is required because the type of w depends on
// the parameter.
template <typename Window> Popup popupOf(const Window& w, const QString& field)
{
    if (field == QLatin1String("City"))
        return {w.box("TxtCity"), w.template control<ui::Frame>("FrmSendNm"),
            w.template control<ui::ListView>("LstVwEdCd")};
    return {
        w.box("TxtState"), w.template control<ui::Frame>("FrmState"), w.template control<ui::ListView>("LstViewState")};
}

QStringList column(const ui::ListView* list, int column)
{
    // Reads the entries from top to bottom as they stand, so a comparison with it checks the order
    // as well as the values.
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

QStringList numbering(qsizetype count)
{
    // The expected first column: for a count of 3 it gives "1", "2", "3", and for 0 an empty list.
    QStringList numbers;
    for (qsizetype i = 1; i <= count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

// Types keys one by one into the box; "\b" is Backspace.
void typeKeys(ui::TextBox* box, const QString& keys)
{
    // Taking the focus leaves the text in the box, so a later call goes on from what an earlier
    // one typed.
    box->setFocus();
    // Sending single characters gives each one its own press and release, and with them a refresh
    // of its own.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(c));
    }
}

void doubleClick(ui::ListView* list, const QPoint& at)
{
    // The single click comes first, as in a real double click, and makes the entry current. Mouse
    // events go to the viewport because that is the widget which receives them in a scrolling
    // view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

using SearchUpdateWindow = OpenWindow<FrmSearchUpdate>;

// Runs check on the window a row names, Entry or Search, opened on the records above.
template <typename Check> void inWindow(const QString& window, const Check& check)
{
    // Any name other than "Entry" opens the Search window. The windows have different types, so
    // check must accept both, as a lambda taking auto& does. The window is closed when check
    // returns.
    if (window == QLatin1String("Entry")) {
        EntryWindow w(fillDirectory);
        check(w);
    } else {
        SearchUpdateWindow w(fillDirectory);
        check(w);
    }
}

// A key as the keyboard sends it: pressed into the control that has the focus, released into
// the one that has it by then.
void pressKey(int key)
{
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key));
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
}

void typeAtFocus(const QString& text)
{
    // Unlike typeKeys this does not set the focus, so the text shows up in the box only if the
    // step before it left the focus there.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The file changed under the running program: its table rebuilt without one column.
void rebuildWithout(TestDatabase& db, const QString& column)
{
    // All columns but one are copied with their rows. Leaving out City gives a MstReco in which a
    // query naming City fails, while the other columns go on working.
    QStringList kept = db.columnsOf(QStringLiteral("MstReco"));
    // The name is compared in any letter case because a database may report its columns in another
    // case than the tests use.
    kept.removeIf([&column](const QString& name) { return name.compare(column, Qt::CaseInsensitive) == 0; });
    db.exec(QStringLiteral("CREATE TABLE Rebuilt AS SELECT %1 FROM MstReco").arg(kept.join(u',')));
    db.exec(QStringLiteral("DROP TABLE MstReco"));
    db.exec(QStringLiteral("ALTER TABLE Rebuilt RENAME TO MstReco"));
}

// Another program that holds the file's write lock for a while, from a thread of its own.
// Gives whether it got the lock.
std::future<bool> holdTheFile(const QString& path, std::chrono::milliseconds time, std::thread& holder)
{
    // The promise is shared with the thread because this function returns while the thread is
    // still running and would otherwise take the promise with it.
    auto locked = std::make_shared<std::promise<bool>>();
    std::future<bool> result = locked->get_future();
    holder = std::thread([path, time, locked] {
        // A Qt database connection may be used only in the thread that made it, so this thread
        // opens one under its own name.
        const QString name = QStringLiteral("another-program");
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which must not be called while either is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            const bool open = db.open();
            QSqlQuery lock(db);
            // If the file did not open, no lock is tried and the answer is false.
            const bool held = open && lock.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            // The answer is given before the sleep, so the caller can go on as soon as the lock is
            // held and has nearly the whole time left.
            locked->set_value(held);
            std::this_thread::sleep_for(time);
            lock.exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(name);
    });
    // The caller must join holder before it goes out of scope: destroying a std::thread that can
    // still be joined ends the program.
    return result;
}

} // namespace

// Tests that apply to both windows name the window in their rows and go through inWindow. The
// others open the one window whose matching rules they check.
class TestSuggestionPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshesAfterEveryKey_data();
    void refreshesAfterEveryKey();
    void keysThatChangeNothingRequery_data();
    void keysThatChangeNothingRequery();
    void placesItsFrame_data();
    void placesItsFrame();
    void doubleClickCopiesTheValue_data();
    void doubleClickCopiesTheValue();
    void entriesCannotBeEdited_data();
    void entriesCannotBeEdited();
    void emptyStoreNeverShowsAPopup();
    void failedQueryEndsWithThePopupHidden_data();
    void failedQueryEndsWithThePopupHidden();
    void searchWindowMatchesLetterCaseExactly_data();
    void searchWindowMatchesLetterCaseExactly();
    void pickLeavesTheFocusInTheBox_data();
    void pickLeavesTheFocusInTheBox();
    void keysPickALine_data();
    void keysPickALine();
    void keyReleasedElsewhereIsForgotten();
    void boxTypedIntoStaysInSight_data();
    void boxTypedIntoStaysInSight();
    void failedRefreshTellsOnce_data();
    void failedRefreshTellsOnce();
    void lockedFileGivesNoSuggestionsAtOnce_data();
    void lockedFileGivesNoSuggestionsAtOnce();
    void saveStillWaitsForALockedFile();
};

void TestSuggestionPopup::refreshesAfterEveryKey_data()
{
    // All keys of a row are sent before anything is checked, so values and shown describe the
    // state after the last one. The two are separate because a list can be kept or emptied
    // independently of the frame.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("shown");

    // City letters arrive as capitals; the Entry window matches letters in any case.
    QTest::newRow("City: one letter") << "City"
                                      << "a" << CitiesOfA << true;
    // AGRA is stored with two different states but is expected once, while Agra counts as a value
    // of its own.
    QTest::newRow("City: each key narrows") << "City"
                                            << "ag" << QStringList{"agartala", "AGRA", "Agra", "AGRA CANTT"} << true;
    QTest::newRow("City: values that differ only in capitals")
        << "City"
        << "agr" << QStringList{"AGRA", "Agra", "AGRA CANTT"} << true;
    QTest::newRow("City: no match") << "City"
                                    << "agx" << QStringList{} << false;
    // After the x nothing matches and the list is hidden. Backspace makes the text AG again, and
    // the same four values must come back.
    QTest::newRow("City: Backspace refreshes")
        << "City"
        << "agx\b" << QStringList{"agartala", "AGRA", "Agra", "AGRA CANTT"} << true;
    // The first Backspace leaves A, which lists all seven cities. The second empties the box and
    // starts no new search, so those seven stay.
    QTest::newRow("City: emptied field keeps the list") << "City"
                                                        << "ag\b\b" << CitiesOfA << true;
    // The x has already hidden the pop-up, and emptying the City box leaves it as it was, which
    // here means hidden.
    QTest::newRow("City: emptied field keeps it hidden") << "City"
                                                         << "x\b" << QStringList{} << false;
    QTest::newRow("City: spaces only") << "City"
                                       << "   " << QStringList{} << false;
    // The list for b survives the empty box and the two blanks, since text of blanks alone counts
    // as empty in the City box.
    QTest::newRow("City: spaces after a list") << "City"
                                               << "b\b  " << QStringList{"BARODA"} << true;
    // The text is trimmed before the search but its inner space counts, so "new d" leaves out
    // NEWARK.
    QTest::newRow("City: outer spaces ignored") << "City"
                                                << "  new d  " << QStringList{"NEW DELHI"} << true;
    // A space sorts before the letters, so NEW DELHI stands ahead of NEWARK.
    QTest::newRow("City: inner space matches") << "City"
                                               << "new" << QStringList{"NEW DELHI", "NEWARK"} << true;
    // The apostrophe has to reach the query as part of the value. Taken as the end of an SQL
    // string it would break the statement, and dropped it would find DSOUZA too.
    QTest::newRow("City: apostrophe") << "City"
                                      << "d'" << QStringList{"D'SOUZA NAGAR"} << true;
    // A typed % stands for any run of characters, so this finds cities that begin with A and have
    // another A later. AJMER has none and drops out.
    QTest::newRow("City: % wildcard") << "City"
                                      << "a%a"
                                      << QStringList{"agartala", "AGRA", "Agra", "AGRA CANTT", "ALIGARH", "AMBALA"}
                                      << true;
    // Each _ stands for exactly one character, so the third letter must be R: AGRA and BARODA fit,
    // agartala does not.
    QTest::newRow("City: _ wildcard") << "City"
                                      << "__r" << QStringList{"AGRA", "Agra", "AGRA CANTT", "BARODA"} << true;

    // uttar comes before Uttar Pradesh because it is the shorter beginning of it, and Uttarakhand
    // comes last because the space sorts before its a.
    QTest::newRow("State: one letter") << "State"
                                       << "U" << QStringList{"UP", "uttar", "Uttar Pradesh", "Uttarakhand"} << true;
    QTest::newRow("State: each key narrows") << "State"
                                             << "Ut" << QStringList{"uttar", "Uttar Pradesh", "Uttarakhand"} << true;
    QTest::newRow("State: small letter") << "State"
                                         << "u" << QStringList{"UP", "uttar", "Uttar Pradesh", "Uttarakhand"} << true;
    QTest::newRow("State: small letters find capitals") << "State"
                                                        << "raj" << QStringList{"Rajasthan"} << true;
    QTest::newRow("State: capitals find small letters")
        << "State"
        << "UTTAR" << QStringList{"uttar", "Uttar Pradesh", "Uttarakhand"} << true;
    QTest::newRow("State: inner space in any case") << "State"
                                                    << "uttar p" << QStringList{"Uttar Pradesh"} << true;
    QTest::newRow("State: no match") << "State"
                                     << "Ux" << QStringList{} << false;
    // Here the State box differs from the City box: emptying it clears and hides the list instead
    // of keeping the last one.
    QTest::newRow("State: emptied field hides") << "State"
                                                << "U\b" << QStringList{} << false;
    QTest::newRow("State: spaces only") << "State"
                                        << "   " << QStringList{} << false;
    // The list for B is already gone when the box becomes empty, and the blanks do not bring it
    // back.
    QTest::newRow("State: spaces after a list") << "State"
                                                << "B\b  " << QStringList{} << false;
    QTest::newRow("State: outer spaces ignored") << "State"
                                                 << "  Uttar P " << QStringList{"Uttar Pradesh"} << true;
    QTest::newRow("State: apostrophe") << "State"
                                       << "Hawke's" << QStringList{"Hawke's Bay"} << true;
    QTest::newRow("State: % wildcard") << "State"
                                       << "%desh" << QStringList{"Andhra Pradesh", "Uttar Pradesh"} << true;
    QTest::newRow("State: _ wildcard") << "State"
                                       << "_P" << QStringList{"UP"} << true;
}

void TestSuggestionPopup::refreshesAfterEveryKey()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QStringList, values);
    QFETCH(bool, shown);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, keys);

    // The values are compared without the trailing space they are stored with, so the list must
    // have trimmed them.
    QCOMPARE(column(p.list, 1), values);
    // Numbering has to start at 1 again on each refresh. Numbers carried on from an earlier list
    // would fail here.
    QCOMPARE(column(p.list, 0), numbering(values.size()));
    QCOMPARE(p.frame->isVisible(), shown);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestSuggestionPopup::keysThatChangeNothingRequery_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // The value is stored behind the window's back and starts with the typed letter, so a new
    // query must find it.
    QTest::addColumn<QString>("added");
    // Keys are held as int because that is the column's type, and the test turns them back into
    // Qt::Key.
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("City: arrow") << "City"
                                 << "b"
                                 << "BHOPAL " << int(Qt::Key_Left) << QStringList{"BARODA", "BHOPAL"};
    QTest::newRow("City: Shift") << "City"
                                 << "b"
                                 << "BIKANER " << int(Qt::Key_Shift) << QStringList{"BARODA", "BIKANER"};
    // Bengal is added last but sorts before Bihar, so a value merely appended to the old list
    // would fail.
    QTest::newRow("State: Home") << "State"
                                 << "B"
                                 << "Bengal " << int(Qt::Key_Home) << QStringList{"Bengal", "Bihar"};
}

// A value stored after the last refresh shows at the next key release, whatever the key.
void TestSuggestionPopup::keysThatChangeNothingRequery()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, added);
    QFETCH(int, key);
    QFETCH(QStringList, values);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, typed);
    // Each typed letter matches one stored value at first. Two values afterwards can then only
    // come from a new query.
    QCOMPARE(column(p.list, 1).size(), 1);

    w.db.addRecord({{"Id", 100}, {field, added}});
    const QString text = p.box->text();
    QTest::keyClick(p.box, Qt::Key(key));
    // The text must be the same as before the key, otherwise the refresh could be put down to a
    // changed text.
    QCOMPARE(p.box->text(), text);
    QCOMPARE(column(p.list, 1), values);
    QVERIFY(p.frame->isVisible());
}

void TestSuggestionPopup::placesItsFrame_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    // Both rectangles are written in twips and turned into pixels by twipsRect, the unit in which
    // geometry() answers. The City list is much larger than its frame and must keep its full size
    // there.
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("list");
    QTest::addColumn<QString>("caption");

    // Frame: Height, Left, Top, Width; the list stands at 120, 240 in its design size.
    QTest::newRow("City") << "City"
                          << "ag" << ui::twipsRect(4000, 120, 2500, 2700) << ui::twipsRect(120, 240, 10935, 4695)
                          << "City Name";
    QTest::newRow("State") << "State"
                           << "Ut" << ui::twipsRect(480, 120, 3015, 2655) << ui::twipsRect(120, 240, 2775, 2295)
                           << "State Name";
}

void TestSuggestionPopup::placesItsFrame()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QRect, frame);
    QFETCH(QRect, list);
    QFETCH(QString, caption);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    // isHidden asks about the frame itself, while isVisible also depends on the window around it
    // being shown.
    QVERIFY(p.frame->isHidden());

    // Only the first letter is typed here. The rest is saved for the second refresh, after the
    // frame has been moved away.
    typeKeys(p.box, keys.left(1));
    QVERIFY(p.frame->isVisible());
    QCOMPARE(p.frame->geometry(), frame);
    QCOMPARE(p.frame->title(), caption);
    QCOMPARE(p.list->geometry(), list);
    QCOMPARE(p.list->headerItem()->text(0), QStringLiteral("Sr.No"));
    QCOMPARE(p.list->headerItem()->text(1), caption);

    // Every refresh that fills the pop-up places it again.
    p.frame->setGeometry(0, 0, 10, 10);
    // The remaining letter still has matches, so this refresh fills the list and must undo the
    // move and the shrinking above.
    typeKeys(p.box, keys.mid(1));
    QCOMPARE(p.frame->geometry(), frame);
}

void TestSuggestionPopup::doubleClickCopiesTheValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("entry"); // 0: the blank part of the list below the entries
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("shown");
    // Keys to type after the copy. With none given the test ends after checking the copy, and
    // values is not looked at.
    QTest::addColumn<QString>("more");
    QTest::addColumn<QStringList>("values");

    // The copied AGRA and the typed " c" make AGRA C, which leaves AGRA CANTT as the only match.
    // Typing on therefore searches for the joined text.
    QTest::newRow("City: first entry, one more key")
        << "City"
        << "agr" << 1 << "AGRA" << false << " c" << QStringList{"AGRA CANTT"};
    QTest::newRow("City: a later entry") << "City"
                                         << "a" << 4 << "AGRA CANTT" << false << "" << CitiesOfA;
    // A double click below the entries copies an empty value: the typed text goes, but the list
    // stays open.
    QTest::newRow("City: no entry selected") << "City"
                                             << "ag" << 0 << "" << true << "" << QStringList{"AGRA", "AGRA CANTT"};
    // The blank typed after Delhi is trimmed for the search, so both Delhi and Delhi NCR are found
    // again.
    QTest::newRow("State: first entry, one more key")
        << "State"
        << "De" << 1 << "Delhi" << false << " " << QStringList{"Delhi", "Delhi NCR"};
    QTest::newRow("State: second entry") << "State"
                                         << "Ut" << 2 << "Uttar Pradesh" << false << ""
                                         << QStringList{"uttar", "Uttar Pradesh", "Uttarakhand"};
}

// Only the trimmed value (second column) is copied; writing the box runs no refresh.
void TestSuggestionPopup::doubleClickCopiesTheValue()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(int, entry);
    QFETCH(QString, copied);
    QFETCH(bool, shown);
    QFETCH(QString, more);
    QFETCH(QStringList, values);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, keys);
    // The list before the double click is kept, so that a refresh caused by writing the value into
    // the box would be noticed.
    const QStringList before = column(p.list, 1);
    QVERIFY(p.frame->isVisible());

    QPoint at;
    if (entry > 0) {
        at = p.list->visualItemRect(p.list->topLevelItem(entry - 1)).center();
    } else {
        // The point lies 10 pixels under the last entry. The itemAt check makes sure that it is
        // really blank, whatever the row height.
        const QRect last = p.list->visualItemRect(p.list->topLevelItem(p.list->topLevelItemCount() - 1));
        at = QPoint(last.left() + 10, last.bottom() + 10);
        QVERIFY(p.list->itemAt(at) == nullptr);
    }
    doubleClick(p.list, at);

    QCOMPARE(p.box->text(), copied);
    QCOMPARE(p.frame->isVisible(), shown);
    QCOMPARE(column(p.list, 1), before);
    QVERIFY(w.dialogs.shown().isEmpty());

    if (more.isEmpty())
        return;
    typeKeys(p.box, more);
    // The City box of this window turns typed letters into capitals, the State box keeps them as
    // typed.
    QCOMPARE(p.box->text(), copied + (field == QLatin1String("City") ? more.toUpper() : more));
    QVERIFY(p.frame->isVisible());
    QCOMPARE(column(p.list, 1), values);
}

void TestSuggestionPopup::entriesCannotBeEdited_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::newRow("City") << "City"
                          << "a";
    QTest::newRow("State") << "State"
                           << "U";
}

void TestSuggestionPopup::entriesCannotBeEdited()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, keys);
    const QStringList numbers = column(p.list, 0);
    const QStringList values = column(p.list, 1);
    QVERIFY(!values.isEmpty());

    QTreeWidgetItem* item = p.list->topLevelItem(0);
    // The entry is made current first, because F2 and typed letters act on the current entry.
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {}, p.list->visualItemRect(item).center());
    QTest::keyClick(p.list, Qt::Key_F2);
    QTest::keyClicks(p.list, QStringLiteral("zz"));
    QTest::keyClick(p.list, Qt::Key_Return);
    // Both columns are also asked to open an editor directly, which must fail even without a key
    // or a mouse click.
    for (int c = 0; c < 2; ++c) {
        // Qt prints this warning when it refuses the edit. It has to be announced before the call,
        // and the test also fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        p.list->editItem(item, c);
    }

    // An open editor would be a line edit inside the viewport, so finding none shows that no edit
    // is still going on.
    QVERIFY(p.list->viewport()->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(column(p.list, 0), numbers);
    QCOMPARE(column(p.list, 1), values);
}

void TestSuggestionPopup::emptyStoreNeverShowsAPopup()
{
    // Opened without a fill function, so there is no city or state to find.
    EntryWindow w;
    for (const QString& field : {QStringLiteral("City"), QStringLiteral("State")}) {
        const Popup p = popupOf(w, field);
        p.box->setFocus();
        // The check runs after each key, not just at the end. The typed % and _ match any text,
        // yet with no records they must not open an empty pop-up.
        for (const QChar c : QStringLiteral("a%_ b")) {
            QTest::keyClicks(p.box, QString(c));
            QVERIFY2(p.frame->isHidden(), qPrintable(field + u' ' + p.box->text()));
            QCOMPARE(p.list->topLevelItemCount(), 0);
        }
    }
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestSuggestionPopup::failedQueryEndsWithThePopupHidden_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("City") << "City";
    QTest::newRow("State") << "State";
}

// The query's own message is the only one; the program goes on.
void TestSuggestionPopup::failedQueryEndsWithThePopupHidden()
{
    QFETCH(QString, field);
    EntryWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, QStringLiteral("A"));
    // The pop-up must be open before the failure, otherwise finding it hidden below would prove
    // nothing.
    QVERIFY(p.frame->isVisible());

    // A column name cannot be bound as a value, so it is put into the statement as text. From here
    // on the window's query names a column that is gone.
    w.db.exec(QStringLiteral("ALTER TABLE MstReco RENAME COLUMN %1 TO Place").arg(field));
    typeKeys(p.box, QStringLiteral("G"));
    QCOMPARE(w.dialogs.shown().size(), 1);
    // A server names the column in lower case, as it keeps it.
    QVERIFY2(w.dialogs.last().text.contains(field, TestDatabase::onServer() ? Qt::CaseInsensitive : Qt::CaseSensitive),
        qPrintable(w.dialogs.last().text));
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    QVERIFY(p.frame->isHidden());
    // The failure must not have ended the program, only closed the pop-up.
    QVERIFY(!w.dialogs.ended());
}

void TestSuggestionPopup::searchWindowMatchesLetterCaseExactly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    // The order is by character code here: Agra comes after AMBALA because a small g has a higher
    // code than a capital M. The Entry window would put it next to AGRA.
    QTest::addColumn<QStringList>("values");

    // Kruti Dev text: k and K are different letters. Byte order: capitals before small letters.
    QTest::newRow("City: capital") << "City"
                                   << "A" << QStringList{"AGRA", "AGRA CANTT", "AJMER", "ALIGARH", "AMBALA", "Agra"};
    // The City box of this window leaves letters as typed, so a small a finds only the one city
    // written with it.
    QTest::newRow("City: small letter") << "City"
                                        << "a" << QStringList{"agartala"};
    // Agra fits AG in the Entry window but not here, where its small g is a different letter.
    QTest::newRow("City: capitals") << "City"
                                    << "AG" << QStringList{"AGRA", "AGRA CANTT"};
    QTest::newRow("State: capital") << "State"
                                    << "U" << QStringList{"UP", "Uttar Pradesh", "Uttarakhand"};
    QTest::newRow("State: small letter") << "State"
                                         << "u" << QStringList{"uttar"};
    // Rajasthan begins with a capital R, so the same keys that find it in the Entry window find
    // nothing here.
    QTest::newRow("State: no small letters found") << "State"
                                                   << "raj" << QStringList{};
}

void TestSuggestionPopup::searchWindowMatchesLetterCaseExactly()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QStringList, values);
    SearchUpdateWindow w(fillDirectory);
    const Popup p = popupOf(w, field);
    typeKeys(p.box, keys);
    QCOMPARE(column(p.list, 1), values);
    // The pop-up is open exactly when there is something in it.
    QCOMPARE(p.frame->isVisible(), !values.isEmpty());
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestSuggestionPopup::pickLeavesTheFocusInTheBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    // Counts from 1, as the list's first column does, so the test takes one off to get the item's
    // index.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("after"); // the box once x is typed after the pick

    // The Entry window's City box turns the typed x into a capital. The other three boxes keep it
    // small.
    QTest::newRow("Entry, City") << "Entry"
                                 << "City"
                                 << "ag" << 2 << "AGRA"
                                 << "AGRAX";
    QTest::newRow("Entry, State") << "Entry"
                                  << "State"
                                  << "De" << 1 << "Delhi"
                                  << "Delhix";
    QTest::newRow("Search, City") << "Search"
                                  << "City"
                                  << "AG" << 2 << "AGRA CANTT"
                                  << "AGRA CANTTx";
    QTest::newRow("Search, State") << "Search"
                                   << "State"
                                   << "U" << 1 << "UP"
                                   << "UPx";
}

// After a double click the next key goes on in the box, after the picked value.
void TestSuggestionPopup::pickLeavesTheFocusInTheBox()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(int, entry);
    QFETCH(QString, picked);
    QFETCH(QString, after);
    inWindow(window, [&](auto& w) {
        const Popup p = popupOf(w, field);
        // The salutation list is watched because a click or letter that went to it instead of the
        // box could change its selection.
        auto* salutation = w.template control<ui::ComboBox>("CmbInit");
        const int salutationIndex = salutation->listIndex();
        typeKeys(p.box, keys);
        QVERIFY(p.frame->isVisible());

        doubleClick(p.list, p.list->visualItemRect(p.list->topLevelItem(entry - 1)).center());
        QCOMPARE(p.box->text(), picked);
        QVERIFY(p.frame->isHidden());
        QCOMPARE(w.focused(), p.box->objectName());
        // The cursor must stand behind the picked value, or the next letter would go into the
        // middle of it or in front.
        QCOMPARE(p.box->cursorPosition(), picked.size());

        typeAtFocus(QStringLiteral("x"));
        QCOMPARE(p.box->text(), after);
        QCOMPARE(salutation->listIndex(), salutationIndex);
        QVERIFY(w.dialogs.shown().isEmpty());
    });
}

void TestSuggestionPopup::keysPickALine_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("presses"); // each sent to the control that has the focus
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    // Copied into int variables so that the lists of presses can hold them next to the other keys.
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    // The first Down goes from the box into the list and lands on its first line, so Enter takes
    // agartala.
    QTest::newRow("Entry, City: Down, Enter") << "Entry"
                                              << "City"
                                              << "ag" << QList<int>{down, Qt::Key_Return} << "agartala" << false;
    QTest::newRow("Entry, City: Up and Down, Space")
        << "Entry"
        << "City"
        << "ag" << QList<int>{down, down, up, down, down, Qt::Key_Space} << "Agra" << false;
    QTest::newRow("Entry, State: keypad Enter") << "Entry"
                                                << "State"
                                                << "U" << QList<int>{down, down, Qt::Key_Enter} << "uttar" << false;
    // Esc closes the list from its second line without copying it, so the box still reads Ut.
    QTest::newRow("Entry, State: Esc keeps the typed text")
        << "Entry"
        << "State"
        << "Ut" << QList<int>{down, down, Qt::Key_Escape} << "Ut" << false;
    // With nothing listed there is nowhere for Down to go, so the focus stays and the box keeps
    // its capitals ZZ.
    QTest::newRow("Entry, City: Down without a list stays") << "Entry"
                                                            << "City"
                                                            << "zz" << QList<int>{down} << "ZZ" << false;
    // Enter would press Find if it reached the Search window. While a line is chosen it has to be
    // used up by the list.
    QTest::newRow("Search, City: Enter takes the line, not Find")
        << "Search"
        << "City"
        << "AG" << QList<int>{down, Qt::Key_Return} << "AGRA" << false;
    QTest::newRow("Search, State: Space") << "Search"
                                          << "State"
                                          << "U" << QList<int>{down, down, Qt::Key_Space} << "Uttar Pradesh" << false;
    QTest::newRow("Search, City: Esc") << "Search"
                                       << "City"
                                       << "AG" << QList<int>{down, Qt::Key_Escape} << "AG" << false;
}

// The key that picks or closes is released in the box, where it refreshes nothing.
void TestSuggestionPopup::keysPickALine()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QList<int>, presses);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    inWindow(window, [&](auto& w) {
        const Popup p = popupOf(w, field);
        typeKeys(p.box, keys);
        const QStringList before = column(p.list, 1);
        for (const int key : presses)
            pressKey(key);

        QCOMPARE(p.box->text(), text);
        QCOMPARE(p.frame->isVisible(), shown);
        // The box has changed but the list has not, which shows that the release of the last key
        // ran no query.
        QCOMPARE(column(p.list, 1), before);
        QCOMPARE(w.focused(), p.box->objectName());
        QCOMPARE(p.box->cursorPosition(), text.size());
        QVERIFY(w.dialogs.shown().isEmpty());

        // A digit looks the same in a box that makes capitals and in one that does not, so one
        // expectation serves both windows.
        typeAtFocus(QStringLiteral("1"));
        QCOMPARE(p.box->text(), text + u'1');
    });
}

// Enter in the City box presses Find, which takes the focus to the serial number: the key is
// released there, and a later Enter on a line, released in the box, still refreshes nothing.
void TestSuggestionPopup::keyReleasedElsewhereIsForgotten()
{
    SearchUpdateWindow w(fillDirectory);
    const Popup p = popupOf(w, QStringLiteral("City"));
    typeKeys(p.box, QStringLiteral("AG"));
    // Pressed in the City box, this runs Find with no number entered. The message and the move to
    // TxtGoTo come before the release.
    pressKey(Qt::Key_Return);
    QCOMPARE(w.dialogs.texts(), QStringList{"Enter No."});
    QCOMPARE(w.focused(), QStringLiteral("TxtGoTo"));

    w.dialogs.clear();
    // Goes back to the City box and extends its text to AGR, which opens the list afresh.
    typeKeys(p.box, QStringLiteral("R"));
    const QStringList before = column(p.list, 1);
    QCOMPARE(before, (QStringList{"AGRA", "AGRA CANTT"}));
    pressKey(Qt::Key_Down);
    // This Enter is pressed in the list and released in the box. If the window still remembered
    // the earlier Enter, this release could be mistaken for it and refresh the list.
    pressKey(Qt::Key_Return);
    QCOMPARE(p.box->text(), QStringLiteral("AGRA"));
    QVERIFY(p.frame->isHidden());
    QCOMPARE(column(p.list, 1), before);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestSuggestionPopup::boxTypedIntoStaysInSight_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("overlaps"); // the frame's place takes in part of the box
    QTest::newRow("Entry, City") << "Entry"
                                 << "City"
                                 << "a" << true;
    QTest::newRow("Entry, State") << "Entry"
                                  << "State"
                                  << "U" << true;
    QTest::newRow("Search, City") << "Search"
                                  << "City"
                                  << "A" << false;
    QTest::newRow("Search, State") << "Search"
                                   << "State"
                                   << "U" << false;
}

// The pop-up keeps its place; the box stays on top of it, its whole width in sight.
void TestSuggestionPopup::boxTypedIntoStaysInSight()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(bool, overlaps);
    inWindow(window, [&](auto& w) {
        const Popup p = popupOf(w, field);
        typeKeys(p.box, keys);
        QVERIFY(p.frame->isVisible());
        // The box and the frame are compared directly and looked up in the window, so all three
        // use the window's coordinates.
        const QRect box = p.box->geometry();
        QCOMPARE(p.frame->geometry().intersects(box), overlaps);
        const int y = box.center().y();
        // Two points lie 2 pixels inside the left and right edges and one in the middle, since a
        // frame over only one end of the box would be missed by a single test point.
        for (const QPoint& at : {QPoint(box.left() + 2, y), box.center(), QPoint(box.right() - 2, y)}) {
            // childAt gives the topmost visible widget at a point. It may also be a part of the
            // box itself, which counts as the box being in sight.
            QWidget* seen = w.window->childAt(at);
            QVERIFY2(seen == p.box || p.box->isAncestorOf(seen),
                qPrintable(QStringLiteral("at %1, %2: %3")
                               .arg(at.x())
                               .arg(at.y())
                               .arg(seen ? seen->objectName() : QStringLiteral("nothing"))));
        }
    });
}

void TestSuggestionPopup::failedRefreshTellsOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("boxes"); // the query's own, and the Search window's City list's
    QTest::newRow("Entry, City") << "Entry"
                                 << "City" << 1;
    QTest::newRow("Entry, State") << "Entry"
                                  << "State" << 1;
    QTest::newRow("Search, City") << "Search"
                                  << "City" << 2;
    QTest::newRow("Search, State") << "Search"
                                   << "State" << 1;
}

// The file lacks the column: the failure is told once, and the key that answers its box, or one
// that leaves the text as it was, does not bring it back. Another text is tried again.
void TestSuggestionPopup::failedRefreshTellsOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(int, boxes);
    inWindow(window, [&](auto& w) {
        const Popup p = popupOf(w, field);
        // The window is already open, so the column disappears under queries that worked until
        // now.
        rebuildWithout(w.db, field);
        typeKeys(p.box, QStringLiteral("a"));
        QCOMPARE(w.dialogs.shown().size(), boxes);
        QVERIFY2(w.dialogs.shown().first().text.contains(field), qPrintable(w.dialogs.shown().first().text));
        QVERIFY(p.frame->isHidden());

        // Only releases are sent, as happens when the press went to the message box and closed it.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space})
            QTest::keyRelease(p.box, key);
        QCOMPARE(w.dialogs.shown().size(), boxes);
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Shift})
            QTest::keyClick(p.box, key);
        // The blank changes the box from "a" to "a " but not the trimmed text, so it must not
        // count as another text.
        typeKeys(p.box, QStringLiteral(" "));
        QCOMPARE(w.dialogs.shown().size(), boxes);
        QVERIFY(p.frame->isHidden());

        // Backspace brings the text back to the "a" that already failed, which stays quiet. Then b
        // makes it "ab", the one new attempt, and doubles the count.
        typeKeys(p.box, QStringLiteral("\bb"));
        QCOMPARE(w.dialogs.shown().size(), 2 * boxes);
        QVERIFY(p.frame->isHidden());
        QVERIFY(!w.dialogs.ended());
    });
}

void TestSuggestionPopup::lockedFileGivesNoSuggestionsAtOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys"); // the first shows the list, the second is typed while the file is held
    QTest::addColumn<QStringList>("values");
    QTest::newRow("Entry, City") << "Entry"
                                 << "City"
                                 << "ag" << QStringList{"agartala", "AGRA", "Agra", "AGRA CANTT"};
    QTest::newRow("Entry, State") << "Entry"
                                  << "State"
                                  << "Ut" << QStringList{"uttar", "Uttar Pradesh", "Uttarakhand"};
    QTest::newRow("Search, City") << "Search"
                                  << "City"
                                  << "AG" << QStringList{"AGRA", "AGRA CANTT"};
    QTest::newRow("Search, State") << "Search"
                                   << "State"
                                   << "Ut" << QStringList{"Uttar Pradesh", "Uttarakhand"};
}

// Another program holds the file: a key typed waits a moment, not the connection's ten seconds,
// and the pop-up closes without a word. Once the file is free the next key brings it back.
void TestSuggestionPopup::lockedFileGivesNoSuggestionsAtOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QStringList, values);
    // SQLite's lock on the file; a server's readers never wait.
    KALVORA_FILE_ONLY();
    inWindow(window, [&](auto& w) {
        const Popup p = popupOf(w, field);
        typeKeys(p.box, keys.left(1));
        QVERIFY(p.frame->isVisible());

        // The lock is taken through the test's own database object, and the window's next query
        // runs into it.
        w.db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer typing;
        typing.start();
        typeKeys(p.box, keys.mid(1));
        // The time is taken and the lock given back before any check, because a failed check
        // leaves at once and would leave the file locked.
        const qint64 waited = typing.elapsed();
        w.db.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(waited < 2000, qPrintable(QStringLiteral("the key took %1 ms").arg(waited)));
        QVERIFY(w.dialogs.shown().isEmpty());
        QVERIFY(p.frame->isHidden());
        // The list must be emptied as well as hidden, so that old values cannot be picked later.
        QCOMPARE(p.list->entryCount(), 0);

        // End leaves the text alone, yet the query must run again. A locked file does not mark the
        // text as failed the way a missing column does.
        QTest::keyClick(p.box, Qt::Key_End);
        QVERIFY(p.frame->isVisible());
        QCOMPARE(column(p.list, 1), values);
    });
}

// Only the suggestions give up early: a save after one still waits for the other program.
void TestSuggestionPopup::saveStillWaitsForALockedFile()
{
    // Another program's lock on the file; a server's save waits for another desk's in test_postgres.
    KALVORA_FILE_ONLY();
    EntryWindow w(fillDirectory);
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("new"));
    w.type("TxtAdd", QStringLiteral("a"));
    w.type("TxtCity", QStringLiteral("ag"));
    // The pop-up is open before the file is locked, so its absence later is due to the lock.
    QVERIFY(w.control("FrmSendNm")->isVisible());

    std::thread holder;
    // 1500 ms is longer than the suggestions are meant to wait but well within the ten seconds of
    // the connection, so the save can outlast it.
    std::future<bool> locked = holdTheFile(w.db.path(), std::chrono::milliseconds(1500), holder);
    // Waits until the other thread has tried for the lock. Without this the next key could be
    // typed before the file is held.
    const bool held = locked.get();
    w.type("TxtCity", QStringLiteral("r"));
    // The results are only noted here and checked after the join, because a failed check would
    // return with the thread unjoined and so end the program.
    const bool suggested = w.control("FrmSendNm")->isVisible();
    // The call returns only when the save is over, which means waiting until the other thread
    // gives up its lock.
    w.save();
    holder.join();

    QVERIFY(held);
    QVERIFY(!suggested);
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Save !!"});
    // The record must hold AGR, including the letter typed while the file was locked: giving up on
    // suggestions must not lose any text.
    QCOMPARE(
        w.db.scalar(QStringLiteral("SELECT City FROM MstReco WHERE Nm = 'NEW '")).toString(), QStringLiteral("AGR "));
}

// Supplies the main function and the QApplication that the windows need before they can be
// created.
QTEST_MAIN(TestSuggestionPopup)
#include "test_suggestionpopup.moc"
