/*
 * Checks how the Search and Update window finds, steps through, browses and shows records, and
 * what it says when a read fails. Each test builds its own window and database; the five records
 * of fillDirectory are numbered 1, 2, 3, 5 and 40000, so 4 is a gap. Tests act through lookUp,
 * choose, type and click, then read the boxes, the lists and the messages kept in w.dialogs.
 * saveOffered and updateOffered tell from two buttons whether the window treats its contents as a
 * new record or a found one. Read failures are staged by renaming a column, and trailing spaces in
 * expected texts belong to the stored data.
 */
#include "module1/Module1.h"
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"
#include "ui/ComboBox.h"
#include "ui/HindiFont.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

namespace {

// Row 0 of the filled combo boxes. Choosing it counts as no choice.
const QString Prompt = QStringLiteral("%& PkqU® &%");
// What the sub-category and city lists hold until a category or a state has been chosen. None of
// them is selected at the start.
const QStringList DesignItems = {"]mof©H", "AmOsdZ", "[a_g§ajH ", "od×mZ"};
// The single-line boxes that a reset empties together. TxtAdd is a multi-line box of another
// class, so it is checked apart.
const char* const RecordBoxes[]
    = {"TxtName", "TxtCity", "TxtDist", "TxtState", "TxtPin", "TxtStd", "TxtPhone", "TxtMob", "TxtEmail", "TxtWeb"};

// The state after opening, after a reset and after a find that failed. Both buttons are tested, so
// with both on or both off neither this nor updateOffered holds.
bool saveOffered(const SearchWindow& w)
{
    return w.control<QPushButton>("Comm_Save")->isEnabled() && !w.control<QPushButton>("CmdUpdate")->isEnabled();
}

// The state after a record was found.
bool updateOffered(const SearchWindow& w)
{
    return !w.control<QPushButton>("Comm_Save")->isEnabled() && w.control<QPushButton>("CmdUpdate")->isEnabled();
}

// A failed read told as the window tells it: in plain words with the reason, the column named,
// under the failure's number.
bool tellsReadFailure(const ui::Message& shown, const QString& column)
{
    // SQLite and the server word the same error differently, so both wordings are passed. The
    // server folds unquoted names to small letters: Id is reported as "id".
    return TestDatabase::tellsFailure(shown.text,
               QStringLiteral("The directory file could not be read: an unexpected error occurred.\n\n"
                              "no such column: ")
                   + column,
               u'"' + column.toLower() + QStringLiteral("\" does not exist"))
        && shown.icon == ui::Icon::Critical && shown.title == QString::number(TestDatabase::failureNumber(1));
}

} // namespace

class TestFrmSearchUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensInTheHindiFontMode();
    void choosingACategoryFillsSubCategoriesAndResets();
    void choosingThePromptChangesNothing();
    void findReadsTheLeadingNumber_data();
    void findReadsTheLeadingNumber();
    void showsEveryFieldOfTheRecord();
    void nextAndPreviousStopAtGaps();
    void nextThatCannotReadTheRecordSaysWhy();
    void findOfAMissingNumberKeepsTheWindow();
    void browsesByStateThenCity();
    void browseKeepsTheListingWhenNothingIsFound();
    void choosingALineShowsItsRecord();
    void opensFromTheEntryWindowOnce();
    void exitEndsTheProgram();
    void cityListThatCannotBeReadSaysWhy();
    void longTextsShowFromTheirStart();
    void latinCaptionsAreInALatinFont();
};

void TestFrmSearchUpdate::opensInTheHindiFontMode()
{
    SearchWindow w(fillDirectory);
    QVERIFY(w.loaded);
    QVERIFY(w.dialogs.shown().isEmpty());
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Entry Master"));
    QCOMPARE(w.items("cmbCategory1"), (QStringList{Prompt, "lnL;", "nku'krk "}));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->listIndex(), 0);
    QCOMPARE(w.items("cmbCategory2"), DesignItems);
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->listIndex(), -1);
    QCOMPARE(w.items("CmbInit"), (QStringList{Prompt, "Jh", "Jherh", "dqekjh", "MkW0", "lqJh"}));
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->listIndex(), 0);
    // The prompt must come first. The order of the states after it is left open, so they are
    // sorted before they are compared.
    QStringList states = w.items("cmbState");
    QCOMPARE(states.takeFirst(), Prompt);
    states.sort();
    QCOMPARE(states, (QStringList{"DELHI ", "mRrj izns'k "}));
    QCOMPARE(w.items("CmbCity"), DesignItems);
    QCOMPARE(w.control<ui::ComboBox>("CmbCity")->listIndex(), -1);

    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("40000  BIG "));
    for (const char* name : RecordBoxes)
        QCOMPARE(w.box(name)->text(), QString());
    QCOMPARE(w.box("TxtGoTo")->text(), QString());
    // The total reads as three dots until a state has been browsed.
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("..."));
    QCOMPARE(w.control<ui::ListBox>("List_month")->count(), 0);
    QVERIFY(saveOffered(w));
    QVERIFY(w.control("FrmSendNm")->isHidden());
    QVERIFY(w.control("FrmState")->isHidden());
    QCOMPARE(w.focused(), QStringLiteral("cmbCategory1"));

    for (const char* name :
        {"cmbCategory1", "CmbInit", "TxtName", "TxtAdd", "TxtState", "LstVwEdCd", "cmbState", "List_month"}) {
        QCOMPARE(w.control(name)->font().family(), ui::KrutiDevFamily);
        QCOMPARE(w.control(name)->font().pointSizeF(), 12.0);
    }
    QVERIFY(w.control("cmbCategory1")->font().bold());
    // These boxes take Latin text and digits, which the Kruti Dev font would draw as Hindi
    // characters.
    for (const char* name : {"TxtEmail", "TxtPin", "TxtGoTo"})
        QVERIFY(w.control(name)->font().family() != ui::KrutiDevFamily);
}

void TestFrmSearchUpdate::choosingACategoryFillsSubCategoriesAndResets()
{
    SearchWindow w(fillDirectory);
    // Row 1 is whichever state comes first: the test only needs some listing to be there before
    // the reset.
    w.choose("cmbState", 1);
    const QStringList listing = w.lines();
    QVERIFY(!listing.isEmpty());
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke yky "));

    // Choosing a real category starts a new record: it clears the one shown, its number and the
    // Last Record box.
    w.choose("cmbCategory1", 2);
    QCOMPARE(w.items("cmbCategory2"), (QStringList{Prompt, "lkekU;"}));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->listIndex(), 0);
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), QStringLiteral("nku'krk "));
    for (const char* name : RecordBoxes)
        QCOMPARE(w.box(name)->text(), QString());
    QCOMPARE(w.box("TxtGoTo")->text(), QString());
    QCOMPARE(w.box("TxtLast")->text(), QString());
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->listIndex(), 0);
    // The state goes back to the prompt although the listing it produced is kept.
    QCOMPARE(w.control<ui::ComboBox>("cmbState")->text(), Prompt);
    QCOMPARE(w.control<ui::ComboBox>("CmbCity")->text(), Prompt);
    // The browse list and its total stay.
    QCOMPARE(w.lines(), listing);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmSearchUpdate::choosingThePromptChangesNothing()
{
    SearchWindow w(fillDirectory);
    w.choose("cmbCategory1", 1);
    QCOMPARE(w.items("cmbCategory2"), (QStringList{Prompt, "vkthou", "okf\"kZd"}));
    w.type("TxtName", QStringLiteral("jke"));
    // Going back to the prompt must leave the typed name and the three sub-category rows alone,
    // where a real category would have reset the window.
    w.choose("cmbCategory1", 0);
    QCOMPARE(w.items("cmbCategory2").size(), 3);
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke"));

    w.choose("cmbState", 0);
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("..."));
    // A design item of the city list before any state is chosen lists nothing.
    w.choose("CmbCity", 1);
    QCOMPARE(w.control<ui::ListBox>("List_month")->count(), 0);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmSearchUpdate::findReadsTheLeadingNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The text expected in TxtGoTo afterwards: a found record puts its own number there, so 3abc
    // becomes 3, while a failed search leaves what was typed.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("digits") << "3"
                            << ""
                            << "3"
                            << "lhrk ";
    QTest::newRow("leading number") << "3abc"
                                    << ""
                                    << "3"
                                    << "lhrk ";
    // Spaces are skipped even between digits, so this reads as 40000.
    QTest::newRow("spaces inside") << " 4 0 000 "
                                   << ""
                                   << "40000"
                                   << "BIG ";
    QTest::newRow("leading zero") << "003"
                                  << ""
                                  << "3"
                                  << "lhrk ";
    // 2.5 lies halfway and goes to the even 2; rounding up would show record 3 instead.
    QTest::newRow("half to even") << "2.5"
                                  << ""
                                  << "2"
                                  << "RAM LAL ";
    // 40000 is above 32767, the largest signed 16-bit number.
    QTest::newRow("past 16 bits") << "40000"
                                  << ""
                                  << "40000"
                                  << "BIG ";
    // 0.4 is not zero, so the window does not ask for a number; rounded it is 0, which no record
    // has.
    QTest::newRow("rounds to zero") << "0.4"
                                    << "Record Not Found !"
                                    << "0.4"
                                    << "";
    QTest::newRow("negative") << "-3"
                              << "Record Not Found !"
                              << "-3"
                              << "";
    // Larger than 2147483647, the top of 32 bits. It has to end as a number that is not found, not
    // as a failure.
    QTest::newRow("past 32 bits") << "99999999999"
                                  << "Record Not Found !"
                                  << "99999999999"
                                  << "";
    QTest::newRow("empty") << ""
                           << "Enter No."
                           << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "Enter No."
                          << "0"
                          << "";
    // Minus zero equals zero, so it counts as no number given.
    QTest::newRow("minus zero") << "-0"
                                << "Enter No."
                                << "-0"
                                << "";
    // Text without a leading number is treated like an empty box.
    QTest::newRow("no number") << "abc"
                               << "Enter No."
                               << "abc"
                               << "";
}

void TestFrmSearchUpdate::findReadsTheLeadingNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, serial);
    QFETCH(QString, name);
    SearchWindow w(fillDirectory);
    w.retype("TxtGoTo", typed);
    // Enter presses Find, the window's default button.
    QTest::keyClick(w.control("TxtGoTo"), Qt::Key_Return);
    QCOMPARE(w.box("TxtGoTo")->text(), serial);
    QCOMPARE(w.box("TxtName")->text(), name);
    // An empty message in the table marks the rows in which a record is found.
    if (message.isEmpty()) {
        QVERIFY(w.dialogs.shown().isEmpty());
        QVERIFY(updateOffered(w));
    } else {
        QCOMPARE(w.dialogs.texts(), QStringList{message});
        QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
        // The focus returns to the number box, so the operator can correct the number at once.
        QCOMPARE(w.focused(), QStringLiteral("TxtGoTo"));
        QVERIFY(saveOffered(w));
    }
}

void TestFrmSearchUpdate::showsEveryFieldOfTheRecord()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("1"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke yky "));
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), QStringLiteral("12 xkWa/kh ekxZ\nfudV eafnj "));
    QCOMPARE(w.box("TxtCity")->text(), QStringLiteral("y[kuÅ "));
    QCOMPARE(w.box("TxtState")->text(), QStringLiteral("mRrj izns'k "));
    QCOMPARE(w.box("TxtDist")->text(), QStringLiteral("y[kuÅ "));
    QCOMPARE(w.box("TxtPin")->text(), QStringLiteral("226001"));
    QCOMPARE(w.box("TxtStd")->text(), QStringLiteral("522"));
    QCOMPARE(w.box("TxtPhone")->text(), QStringLiteral("2345678"));
    QCOMPARE(w.box("TxtMob")->text(), QStringLiteral("9876543210"));
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->text(), QStringLiteral("Jh"));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), QStringLiteral("lnL;"));
    // The category's own sub-categories have to be loaded first, as the box below can only select
    // a row that it holds.
    QCOMPARE(w.items("cmbCategory2"), (QStringList{Prompt, "vkthou", "okf\"kZd"}));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->text(), QStringLiteral("okf\"kZd"));
    QCOMPARE(w.box("TxtEmail")->text(), QStringLiteral("ram@example.org"));
    QCOMPARE(w.box("TxtWeb")->text(), QStringLiteral("example.org"));
    // Find leaves the Last Record box alone, unlike Next and Previous.
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("40000  BIG "));
    QVERIFY(updateOffered(w));

    // An id no list holds shows the prompt; missing state and district show as empty boxes.
    w.lookUp(QStringLiteral("3"));
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->text(), Prompt);
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), QStringLiteral("nku'krk "));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->text(), QStringLiteral("lkekU;"));
    QCOMPARE(w.box("TxtEmail")->text(), QString());
    w.lookUp(QStringLiteral("5"));
    QCOMPARE(w.box("TxtState")->text(), QString());
    QCOMPARE(w.box("TxtDist")->text(), QString());
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("x.ks'k "));
    // A record without categories: the prompt, and the sub-category list as it was.
    w.lookUp(QStringLiteral("2"));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), Prompt);
    // This row was loaded for an earlier record; a record without a category does not replace it.
    QCOMPARE(w.items("cmbCategory2"), (QStringList{Prompt, "lkekU;"}));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->listIndex(), 0);
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmSearchUpdate::nextAndPreviousStopAtGaps()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("2"));
    w.click("CmdNext");
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("3"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("lhrk "));
    // Next and Previous reset the window, the Last Record box included.
    QCOMPARE(w.box("TxtLast")->text(), QString());

    // 3 + 1 is 4, which is missing. Next does not go on to 5: it reports the gap and leaves the
    // window empty.
    w.click("CmdNext");
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});
    QCOMPARE(w.box("TxtGoTo")->text(), QString());
    QCOMPARE(w.box("TxtName")->text(), QString());
    QVERIFY(saveOffered(w));
    // The number box is empty by now, so there is nothing to count from and the window asks for a
    // number.
    w.click("CmdNext");
    QCOMPARE(w.dialogs.texts(), (QStringList{"Record Not Found !", "Enter No."}));

    w.dialogs.clear();
    w.lookUp(QStringLiteral("2.5"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("RAM LAL "));
    // Typed again because the successful search replaced it with 2.
    w.retype("TxtGoTo", QStringLiteral("2.5"));
    // The step comes before the rounding: 2.5 - 1 is 1.5, which goes to the even 2. Rounding first
    // would lead to record 1.
    w.click("CmdPrev");
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("2"));
    w.retype("TxtGoTo", QStringLiteral("2.5"));
    // 2.5 + 1 is 3.5, which goes to the even 4, the gap. Rounding first would find record 3.
    w.click("CmdNext");
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});

    w.dialogs.clear();
    w.lookUp(QStringLiteral("1"));
    // 1 - 1 is 0, and this is reported as not found: the request for a number depends on what is
    // in the box, not on the number reached.
    w.click("CmdPrev");
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});
    QCOMPARE(w.box("TxtGoTo")->text(), QString());
}

void TestFrmSearchUpdate::nextThatCannotReadTheRecordSaysWhy()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("2"));
    // Renamed only after record 2 is on screen, so that the failing read has something to clear.
    // Any query that names Id fails from here on.
    w.db.exec(QStringLiteral("ALTER TABLE MstReco RENAME COLUMN Id TO Num"));
    w.click("CmdNext");

    QCOMPARE(w.dialogs.shown().size(), 1);
    QVERIFY2(tellsReadFailure(w.dialogs.last(), QStringLiteral("Id")), qPrintable(w.dialogs.last().text));
    // A failed read is told, but it does not end the program.
    QVERIFY(!w.dialogs.ended());
    // The record shown before is gone from the window, as for a number with no record.
    for (const char* box : RecordBoxes)
        QCOMPARE(w.box(box)->text(), QString());
    QCOMPARE(w.box("TxtGoTo")->text(), QString());
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), QString());
}

void TestFrmSearchUpdate::findOfAMissingNumberKeepsTheWindow()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    QVERIFY(updateOffered(w));
    w.lookUp(QStringLiteral("4"));
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});
    // Find keeps the earlier record's text when it fails, where Next and Previous empty the
    // window.
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke yky "));
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("4"));
    // Update has to be off, since the boxes still hold record 1 while the number says 4.
    QVERIFY(saveOffered(w));
}

void TestFrmSearchUpdate::browsesByStateThenCity()
{
    SearchWindow w(fillDirectory);
    // The rows are looked up by text because the order of the states is left open.
    const int up = int(w.items("cmbState").indexOf(QStringLiteral("mRrj izns'k ")));
    const int delhi = int(w.items("cmbState").indexOf(QStringLiteral("DELHI ")));
    w.choose("cmbState", up);
    QStringList lines = w.lines();
    lines.sort();
    QCOMPARE(lines, (QStringList{"1            jke yky ", "3            lhrk "}));
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("Total Records: 2"));
    QStringList cities = w.items("CmbCity");
    QCOMPARE(cities.takeFirst(), Prompt);
    cities.sort();
    QCOMPARE(cities, (QStringList{"vkxjk ", "y[kuÅ "}));
    // With the city on the prompt, the listing covers the whole state.
    QCOMPARE(w.control<ui::ComboBox>("CmbCity")->listIndex(), 0);

    // The city narrows the state's two records to one.
    w.choose("CmbCity", int(w.items("CmbCity").indexOf(QStringLiteral("vkxjk "))));
    QCOMPARE(w.lines(), QStringList{"3            lhrk "});
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("Total Records: 1"));

    w.choose("cmbState", delhi);
    // A new state drops the city chosen under the old one: both Delhi records count, and the city
    // list is filled afresh.
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("Total Records: 2"));
    QCOMPARE(w.items("CmbCity"), (QStringList{Prompt, "NEW DELHI "}));
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmSearchUpdate::browseKeepsTheListingWhenNothingIsFound()
{
    SearchWindow w(fillDirectory);
    w.choose("cmbState", int(w.items("cmbState").indexOf(QStringLiteral("DELHI "))));
    const QStringList listing = w.lines();
    // The records go while the list still offers their city.
    w.db.exec(QStringLiteral("DELETE FROM MstReco WHERE State = 'DELHI '"));
    w.choose("CmbCity", 1);
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Not Found !"});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    // The search that found nothing is reported, and the lines and total of the state's listing
    // stay.
    QCOMPARE(w.lines(), listing);
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("Total Records: 2"));
}

void TestFrmSearchUpdate::choosingALineShowsItsRecord()
{
    SearchWindow w(fillDirectory);
    w.choose("cmbState", int(w.items("cmbState").indexOf(QStringLiteral("DELHI "))));
    auto* list = w.control<ui::ListBox>("List_month");
    // Which of the two records comes first is left open, so the row is looked up by its text.
    const int big = int(w.lines().indexOf(QStringLiteral("40000            BIG ")));
    QVERIFY(big >= 0);
    // visualRect is in the viewport's coordinates, so the viewport gets the click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(big, 0)).center());
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("40000"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("BIG "));
    QVERIFY(updateOffered(w));

    // Arrow keys move through the list and show each record in turn.
    const int other = 1 - big;
    // With two lines the other row is 1 - big: from row 0 Down reaches it, from row 1 Up does.
    QTest::keyClick(list, big == 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(list->currentRow(), other);
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("RAM LAL "));
    // Showing a record leaves the browse area as it was.
    QCOMPARE(w.lines().size(), 2);
    QCOMPARE(w.control<QLabel>("LabTotRec")->text(), QStringLiteral("Total Records: 2"));
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmSearchUpdate::opensFromTheEntryWindowOnce()
{
    EntryWindow entry(fillDirectory);
    // Counts visible windows only, so a closed one drops out even before it is deleted. Each match
    // adds true, which counts as 1.
    auto searchWindows = [] {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += qobject_cast<FrmSearchUpdate*>(w) && w->isVisible();
        return count;
    };
    entry.click("CmdSearchUpdate");
    QCOMPARE(searchWindows(), 1);
    // F3 while the window is open must not create a second one.
    QTest::keyClick(entry.window.get(), Qt::Key_F3);
    QCOMPARE(searchWindows(), 1);

    // Closing it leaves the Entry window at work; F3 opens it again.
    FrmSearchUpdate* search = nullptr;
    // Keeps the first match: once search is set, later windows no longer replace it.
    for (QWidget* w : QApplication::topLevelWidgets())
        search = search ? search : qobject_cast<FrmSearchUpdate*>(w);
    QVERIFY(search);
    auto* last = search->findChild<ui::TextBox*>(QStringLiteral("TxtLast"));
    // The last record on file shows that the window reads the directory the Entry window has open.
    QCOMPARE(last->text(), QStringLiteral("40000  BIG "));
    search->close();
    QTRY_COMPARE(searchWindows(), 0);
    QVERIFY(entry.window->isVisible());
    // The closed window may have been the active one; F3 is pressed only once the Entry window is
    // active again, as it would be for an operator.
    entry.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(entry.window.get()));
    QTest::keyClick(entry.window.get(), Qt::Key_F3);
    QCOMPARE(searchWindows(), 1);
    QVERIFY(!entry.dialogs.ended());
}

void TestFrmSearchUpdate::exitEndsTheProgram()
{
    SearchWindow w(fillDirectory);
    // Text that was typed but not saved does not hold up the exit: no question is asked and the
    // number of records stays at 5.
    w.type("TxtName", QStringLiteral("vk/kk"));
    w.click("CmdBack1");
    // The test's dialogs only note that the program was asked to end, so the test itself can go
    // on.
    QVERIFY(w.dialogs.ended());
    QVERIFY(w.dialogs.shown().isEmpty());
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 5);
}

// The file's table has lost its City column: the City list cannot be read. The query's box says
// why in plain words, the City list's own box gives the query's number. (A file another program
// holds gives no suggestions and no box: a key must not wait for it.)
void TestFrmSearchUpdate::cityListThatCannotBeReadSaysWhy()
{
    SearchWindow w(fillDirectory);
    w.db.exec(QStringLiteral("ALTER TABLE MstReco RENAME COLUMN City TO Place"));
    w.type("TxtCity", QStringLiteral("y"));

    // The order matters: the failed query speaks first, the City list after it.
    QCOMPARE(w.dialogs.shown().size(), 2);
    const ui::Message& query = w.dialogs.shown().first();
    QVERIFY2(tellsReadFailure(query, QStringLiteral("City")), qPrintable(query.text));
    QCOMPARE(query.buttons, ui::Buttons::Ok);
    const QString number = QString::number(TestDatabase::failureNumber(1));
    const ui::Message& list = w.dialogs.last();
    QCOMPARE(list.text,
        QStringLiteral("The suggestions could not be read from the directory %1. (%2)")
            .arg(TestDatabase::onServer() ? QStringLiteral("on the server") : QStringLiteral("file"), number));
    QCOMPARE(list.icon, ui::Icon::None);
    QCOMPARE(list.buttons, ui::Buttons::Ok);
    QCOMPARE(list.title, QCoreApplication::applicationName());
    // Without suggestions the frame that holds them must stay hidden, not open empty.
    QVERIFY(w.control("FrmSendNm")->isHidden());
    QVERIFY(!w.dialogs.ended());

    // Once the file has the column again, the next text brings the list back.
    w.db.exec(QStringLiteral("ALTER TABLE MstReco RENAME COLUMN Place TO City"));
    w.dialogs.clear();
    // After the y typed before, the box reads y[, with which one city begins.
    w.type("TxtCity", QStringLiteral("["));
    QVERIFY(w.dialogs.shown().isEmpty());
    QVERIFY(w.control("FrmSendNm")->isVisible());
    QCOMPARE(w.control<ui::ListView>("LstVwEdCd")->entryCount(), 1);
    // The suggestion comes without the trailing space of the stored name.
    QCOMPARE(w.control<ui::ListView>("LstVwEdCd")->subItem(1), QStringLiteral("y[kuÅ"));
}

void TestFrmSearchUpdate::longTextsShowFromTheirStart()
{
    const QString name = QStringLiteral("ABCDEFGHIJ").repeated(5);
    SearchWindow w([&](TestDatabase& db) {
        // The usual records come first, so that 41000 is the last record, which the Last Record
        // box shows.
        fillDirectory(db);
        db.addRecord({{"Id", 41000}, {"Nm", name + u' '}, {"Addres", QStringLiteral("LONG ").repeated(40)}});
    });
    // "41000  " takes 7 of the 50 places, so 43 letters of the name remain.
    QCOMPARE(w.box("TxtLast")->text(), (QStringLiteral("41000  ") + name).left(50));
    // A line edit scrolls to its cursor. At position 0 the start of a long text is visible, not
    // its end.
    QCOMPARE(w.box("TxtLast")->cursorPosition(), 0);
    w.lookUp(QStringLiteral("41000"));
    // With its space the stored name has 51 characters. The box shows 50, so the space is what
    // drops off.
    QCOMPARE(w.box("TxtName")->text(), name);
    QCOMPARE(w.box("TxtName")->cursorPosition(), 0);
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->textCursor().position(), 0);
    // Typing is unchanged: at the end of the box's text, once the operator moves there.
    w.box("TxtName")->setFocus();
    QTest::keyClick(w.box("TxtName"), Qt::Key_End);
    // Removes the last letter to make room in the full box: 49 letters are left, and Z becomes the
    // 50th.
    QTest::keyClick(w.box("TxtName"), Qt::Key_Backspace);
    QTest::keyClicks(w.box("TxtName"), QStringLiteral("Z"));
    QCOMPARE(w.box("TxtName")->text(), name.chopped(1) + u'Z');
}

// The window's Latin captions (labels, buttons, frames' titles, the pop-ups' headers) are drawn
// in a Latin font; only the Hindi ones are in Kruti Dev 010, the font of the entries.
void TestFrmSearchUpdate::latinCaptionsAreInALatinFont()
{
    SearchWindow w(fillDirectory);
    // Choosing a state replaces the three dots of the total with its real caption, so that this
    // text is checked as well.
    w.choose("cmbState", 1);
    // Brings labels, buttons, frames and list headers into one shape, so that a single loop can
    // judge them. where serves only to name the widget when the check fails.
    struct Caption {
        QString where;
        QString text;
        QFont font;
    };
    QList<Caption> captions;
    for (const QLabel* label : w.window->findChildren<QLabel*>())
        captions.append({label->objectName(), label->text(), label->font()});
    for (const QAbstractButton* button : w.window->findChildren<QAbstractButton*>())
        captions.append({button->objectName(), button->text(), button->font()});
    for (const QGroupBox* frame : w.window->findChildren<QGroupBox*>())
        captions.append({frame->objectName(), frame->title(), frame->font()});
    // A tree keeps its header's texts in the header item but the font in the header view, so each
    // column is put together from both.
    for (const QTreeWidget* list : w.window->findChildren<QTreeWidget*>()) {
        for (int c = 0; c < list->columnCount(); ++c)
            captions.append(
                {list->objectName() + QStringLiteral(" header"), list->headerItem()->text(c), list->header()->font()});
    }

    const QStringList hindiCaptions = {"Qksu ua]%", "e®ckby ua]%", "Øek¡d- %", "[kksts", "okil"};
    QStringList hindiSeen;
    int latinSeen = 0;
    for (const Caption& caption : captions) {
        // An empty caption draws nothing, so its font does not matter.
        if (caption.text.trimmed().isEmpty())
            continue;
        // Looks at the font asked for and also at the one really used: QFontInfo reports the
        // family after any substitution, so a caption that falls back to the Hindi font is caught
        // too.
        const bool hindiFont
            = caption.font.family() == ui::KrutiDevFamily || QFontInfo(caption.font).family() == ui::HindiFontFamily;
        // The comparison works both ways: a Latin caption in the Hindi font fails, and so does a
        // Hindi caption in a Latin one.
        QVERIFY2(hindiFont == hindiCaptions.contains(caption.text),
            qPrintable(QStringLiteral("%1 \"%2\" is drawn in %3")
                           .arg(caption.where, caption.text, QFontInfo(caption.font).family())));
        if (hindiFont)
            hindiSeen.append(caption.text);
        else
            ++latinSeen;
    }
    hindiSeen.sort();
    QStringList expected = hindiCaptions;
    expected.sort();
    // The loop alone would pass if a Hindi caption were missing. The sorted lists keep duplicates,
    // so each of the five has to appear exactly once.
    QCOMPARE(hindiSeen, expected);
    // Among them Sr.No, City Name and State Name twice each, and View Records.
    QVERIFY(latinSeen > 20);
}

QTEST_MAIN(TestFrmSearchUpdate)
#include "test_frmsearchupdate.moc"
