/*
 * Checks that an edit in the Lists window reaches the directory and the window it was opened from,
 * and that a refused or cancelled edit changes nothing. Each test builds an entry or search
 * window, opens Lists from it by key or button, and only then constructs a ListsWindow, which
 * looks the open window up and deletes it at the end. Edits go through retype, pick and click;
 * results are read from the lists, from the opener's combo boxes and with SQL through w.db.
 * Messages collect in w.dialogs, and an answer has to be set there before the click that raises
 * the question.
 */
#include "support/CancelProgress.h"
#include "support/EntryWindow.h"
#include "support/Paste.h"
#include "support/SearchWindow.h"

#include "readers/ShownLists.h"
#include "ui/ComboBox.h"
#include "ui/TextBox.h"
#include "windows/FrmLists.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// The first row of the category lists, in the character codes of the Kruti Dev font. It stands for
// no choice, so real entries begin at index 1.
const QString Prompt = QStringLiteral("%& PkqU® &%");

// The one Lists window that is open, as the operator finds it; deleted when the test ends.
struct ListsWindow {
    // Closing it deletes it.
    QPointer<FrmLists> window;

    // Lists must already be open: without it the whole test program stops in qFatal, as the other
    // methods use window unchecked. If several were visible, the last one found would be kept.
    ListsWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* lists = qobject_cast<FrmLists*>(widget); lists && lists->isVisible())
                window = lists;
        }
        if (!window)
            qFatal("no Lists window is open");
        // Keyboard focus needs an active window. Where the platform does not activate it, the test
        // warns and goes on.
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the Lists window did not become active");
    }
    // The QPointer turns null when the window has deleted itself on closing, so this then does
    // nothing instead of deleting it twice.
    ~ListsWindow() { delete window; }
    // A copy would delete the window when it went out of scope, while the first object was still
    // using it.
    ListsWindow(const ListsWindow&) = delete;
    ListsWindow& operator=(const ListsWindow&) = delete;

    template <typename T = QWidget> T* control(const char* name) const { return controlIn<T>(*window, name); }

    void showTab(int index) const
    {
        QTabBar* tabs = control<QTabWidget>("TabLists")->tabBar();
        // Clicks the middle of the tab, as an operator does, rather than setting the index in
        // code.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    void retype(const char* name, const QString& text) const
    {
        auto* box = control<ui::TextBox>(name);
        box->setFocus();
        box->selectAll();
        // Empties the box by a key press, so that its own handling of keys and changes runs as it
        // does for an operator.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    void click(const char* name) const
    {
        auto* button = control<QPushButton>(name);
        // A click on a disabled button does nothing, so it is caught here, under the button's
        // name, and not later through a missing result.
        QVERIFY2(button->isVisible() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the line whose first column shows text.
    void pick(const char* list, const QString& text) const
    {
        auto* tree = control<QTreeWidget>(list);
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly, 0);
        // With no match front() would have nothing to give, and with two the click could land on
        // the wrong line.
        QVERIFY2(found.size() == 1, qPrintable(text));
        // visualItemRect is in the viewport's coordinates, so the click is sent to the viewport
        // and not to the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
    }

    // The top-level lines from top to bottom. In the category list column 0 is the Kruti Dev text
    // and column 1 the same text in Unicode.
    QStringList lines(const char* list, int column = 0) const
    {
        auto* tree = control<QTreeWidget>(list);
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(column));
        return texts;
    }
};

void openWithCtrlL(QWidget* focused)
{
    // The key is sent to a box that has the focus, since the shortcut has to work while the
    // operator is typing there.
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_L, Qt::ControlModifier);
}

} // namespace

class TestFrmLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void categoryAndSubCategoryAddedShowInTheSearchWindowAtOnce();
    void renamedSalutationShowsInTheEntryWindow();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // for each row.
    void renamedSalutationShowsInTheSearchWindowInTheRecordsScript_data();
    void renamedSalutationShowsInTheSearchWindowInTheRecordsScript();
    void movedSalutationMovesInTheEntryWindow();
    void removingAUsedCategoryIsRefusedUnlessItsRecordsMove();
    void unicodeTypedIsStoredAsKrutiDev_data();
    void unicodeTypedIsStoredAsKrutiDev();
    void cancelledRemovalLeavesEverything();
    void readOnlyFileTakesNoChange();
};

void TestFrmLists::categoryAndSubCategoryAddedShowInTheSearchWindowAtOnce()
{
    SearchWindow w(fillDirectory);
    // A record is shown before Lists opens, to prove that refilling the combo boxes does not
    // disturb what they show for it.
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->text(), QStringLiteral("okf\"kZd"));
    openWithCtrlL(w.box("TxtName"));
    ListsWindow lists;
    QCOMPARE(lists.window->windowTitle(), QStringLiteral("Lists"));
    lists.showTab(1);
    QCOMPARE(lists.lines("LstCategories"), (QStringList{"lnL;", "nku'krk"}));
    QCOMPARE(lists.lines("LstCategories", 1), (QStringList{"सदस्य", "\u0926\u093E\u0928\u0936\u0924\u093E"}));

    lists.retype("TxtCategory", QStringLiteral("nkunkrk"));
    // The label follows the typing: it has the Unicode form before anything is added.
    QCOMPARE(lists.control<QLabel>("LabCategoryUnicode")->text(), QStringLiteral("दानदाता"));
    lists.click("CmdAddCategory");
    lists.retype("TxtSubCategory", QStringLiteral("vkthou"));
    // No line is picked between the two additions, so the new category must have stayed current
    // for the sub-category to go under it.
    lists.click("CmdAddSubCategory");
    QCOMPARE(lists.lines("LstSubCategories"), QStringList{"vkthou"});
    QVERIFY2(w.dialogs.shown().isEmpty(), qPrintable(w.dialogs.texts().join(u'\n')));
    // One row is expected, not two: the first sub-category goes into the row of its category. The
    // category takes 3, after the two on file, and its sub-categories start at 1.
    QCOMPARE(w.db.rows(QStringLiteral("SELECT Id, Descri, Id2, Descri2 FROM CateDonetion WHERE Descri = 'nkunkrk'")),
        (QList<QVariantMap>{{{"Id", 3}, {"Descri", "nkunkrk"}, {"Id2", 1}, {"Descri2", "vkthou"}}}));

    // The Search and Update window lists them, and still shows its record as it was.
    QCOMPARE(w.items("cmbCategory1"), (QStringList{Prompt, "lnL;", "nku'krk ", "nkunkrk"}));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), QStringLiteral("lnL;"));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->text(), QStringLiteral("okf\"kZd"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke yky "));
    // Index 3 is the new category, after the prompt and the two older ones.
    w.choose("cmbCategory1", 3);
    QCOMPARE(w.items("cmbCategory2"), (QStringList{Prompt, "vkthou"}));

#ifdef KALVORA_SCREENSHOT_DIR
    // Done after the last check, so that picking a line for the picture cannot influence the test.
    lists.pick("LstCategories", QStringLiteral("lnL;"));
    QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
    QVERIFY(lists.window->grab().save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath("lists-window.png")));
#endif
}

// The windows show the new text at once; a record keeps the salutation text it was saved with.
void TestFrmLists::renamedSalutationShowsInTheEntryWindow()
{
    // Record 1 holds the old salutation text, which the renaming must leave alone.
    EntryWindow w([](TestDatabase& db) {
        db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OLD "}, {"Addres", "A "}, {"City", "B "}});
    });
    // MR. is chosen before the renaming, so the box has to keep the choice while its text changes.
    w.chooseSalutation(1);
    w.click("CmdLists");
    ListsWindow lists;
    lists.pick("LstSalutations", QStringLiteral("MR."));
    QCOMPARE(lists.control<ui::TextBox>("TxtHindi")->text(), QStringLiteral("Jh"));
    QCOMPARE(lists.control<QLabel>("LabHindiUnicode")->text(), QStringLiteral("श्री"));
    // Typed in small letters on purpose: the box turns them into capitals.
    lists.retype("TxtLatin", QStringLiteral("shri"));
    QCOMPARE(lists.control<ui::TextBox>("TxtLatin")->text(), QStringLiteral("SHRI"));
    lists.click("CmdChangeSalutation");
    QVERIFY2(w.dialogs.shown().isEmpty(), qPrintable(w.dialogs.texts().join(u'\n')));

    auto* salutations = w.control<ui::ComboBox>("CmbInit");
    QCOMPARE(shown::items(*salutations), (QStringList{"<-Select Init->", "SHRI", "MRS.", "MISS", "DR.", "MS."}));
    QCOMPARE(salutations->text(), QStringLiteral("SHRI"));
    w.type("TxtName", QStringLiteral("new"));
    w.type("TxtAdd", QStringLiteral("a"));
    w.type("TxtCity", QStringLiteral("b"));
    w.save();
    // Both rows have InitId 1, because renaming keeps the number. Only the record saved afterwards
    // carries SHRI.
    QCOMPARE(w.db.rows(QStringLiteral("SELECT Id, Init, InitId FROM MstReco ORDER BY Id")),
        (QList<QVariantMap>{
            {{"Id", 1}, {"Init", "MR."}, {"InitId", 1}}, {{"Id", 2}, {"Init", "SHRI"}, {"InitId", 1}}}));
}

void TestFrmLists::renamedSalutationShowsInTheSearchWindowInTheRecordsScript_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Record 1 is in Kruti Dev and shows the salutation's Hindi text; record 2 is in Latin letters
    // and shows the Latin one.
    QTest::newRow("Kruti Dev record") << "1"
                                      << "Jh"
                                      << "Jh0";
    QTest::newRow("Latin record") << "2"
                                  << "MRS."
                                  << "SMT.";
}

void TestFrmLists::renamedSalutationShowsInTheSearchWindowInTheRecordsScript()
{
    QFETCH(QString, record);
    QFETCH(QString, before);
    QFETCH(QString, after);
    SearchWindow w(fillDirectory);
    w.lookUp(record);
    auto* salutations = w.control<ui::ComboBox>("CmbInit");
    QCOMPARE(salutations->text(), before);
    openWithCtrlL(w.box("TxtGoTo"));
    ListsWindow lists;
    lists.pick("LstSalutations", record == QLatin1String("1") ? QStringLiteral("MR.") : QStringLiteral("MRS."));
    lists.retype("TxtLatin", record == QLatin1String("1") ? QStringLiteral("MR.") : QStringLiteral("SMT."));
    // Both texts are typed in each row, but only the one in the record's script may appear: for
    // record 2 that is SMT., not Jherh.
    lists.retype("TxtHindi", record == QLatin1String("1") ? QStringLiteral("Jh0") : QStringLiteral("Jherh"));
    lists.click("CmdChangeSalutation");
    QVERIFY2(w.dialogs.shown().isEmpty(), qPrintable(w.dialogs.texts().join(u'\n')));
    QCOMPARE(salutations->text(), after);
    // This box had the focus when Ctrl+L was pressed, so the key must have left no letter in it.
    QCOMPARE(w.box("TxtGoTo")->text(), record);
}

void TestFrmLists::movedSalutationMovesInTheEntryWindow()
{
    EntryWindow w;
    openWithCtrlL(w.box("TxtName"));
    ListsWindow lists;
    lists.pick("LstSalutations", QStringLiteral("MISS"));
    // From MR., MRS., MISS, two steps up give MISS, MR., MRS.; MR. one step down then gives MISS,
    // MRS., MR. The second click needs no new pick, as the moved line stays selected.
    lists.click("CmdSalutationUp");
    lists.click("CmdSalutationUp");
    lists.pick("LstSalutations", QStringLiteral("MR."));
    lists.click("CmdSalutationDown");
    const QStringList order{"MISS", "MRS.", "MR.", "DR.", "MS."};
    QCOMPARE(lists.lines("LstSalutations"), order);
    QCOMPARE(shown::items(*w.control<ui::ComboBox>("CmbInit")), QStringList{"<-Select Init->"} + order);
    QVERIFY(w.dialogs.shown().isEmpty());
    QTest::keyClick(lists.control("LstSalutations"), Qt::Key_Escape);
    QVERIFY(!lists.window->isVisible());
}

void TestFrmLists::removingAUsedCategoryIsRefusedUnlessItsRecordsMove()
{
    SearchWindow w(fillDirectory);
    openWithCtrlL(w.box("TxtName"));
    ListsWindow lists;
    lists.showTab(1);
    lists.pick("LstCategories", QStringLiteral("lnL;"));
    QCOMPARE(lists.lines("LstSubCategories"), (QStringList{"vkthou", "okf\"kZd"}));
    // The question is answered Yes, so what stops the removal is the record in use and not the
    // operator.
    w.dialogs.answerNext(ui::Answer::Yes);
    lists.click("CmdRemoveCategory");
    QCOMPARE(w.dialogs.texts(),
        (QStringList{
            "Remove सदस्य from the list?", "1 record uses this category: choose another category to move it to."}));
    QCOMPARE(lists.lines("LstCategories"), (QStringList{"lnL;", "nku'krk"}));

    w.dialogs.clear();
    auto* moveTo = lists.control<ui::ComboBox>("CmbMoveCategory");
    QCOMPARE(shown::items(*moveTo), (QStringList{Prompt, "lnL;", "nku'krk "}));
    moveTo->setFocus();
    // End goes to the last row, nku'krk, which becomes the category to move to.
    QTest::keyClick(moveTo, Qt::Key_End);
    w.dialogs.answerNext(ui::Answer::Yes);
    lists.click("CmdRemoveCategory");
    QCOMPARE(w.dialogs.texts(),
        QStringList{
            "Remove सदस्य from the list, and move the records that use it to \u0926\u093E\u0928\u0936\u0924\u093E?"});
    QCOMPARE(lists.lines("LstCategories"), QStringList{"nku'krk"});
    // Record 1 moves to category 2 and its sub-category becomes 0, as the old one belonged to the
    // removed category. Record 3 was in category 2 already and keeps its 21.
    QCOMPARE(
        w.db.rows(QStringLiteral("SELECT Id, CategoryId1, CategoryId2 FROM MstReco WHERE Id IN (1, 3) ORDER BY Id")),
        (QList<QVariantMap>{{{"Id", 1}, {"CategoryId1", 2}, {"CategoryId2", 0}},
            {{"Id", 3}, {"CategoryId1", 2}, {"CategoryId2", 21}}}));
    // Tried repeatedly while events run, so the Search window may refresh shortly after the
    // removal.
    QTRY_COMPARE(w.items("cmbCategory1"), (QStringList{Prompt, "nku'krk "}));
}

void TestFrmLists::unicodeTypedIsStoredAsKrutiDev_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Devanagari") << "न्यासी"
                                << "U;klh"
                                << "";
    // Text already in Kruti Dev codes must be stored as it is, not converted a second time.
    QTest::newRow("Kruti Dev as it is") << "U;klh"
                                        << "U;klh"
                                        << "";
    QTest::newRow("a Latin letter among Devanagari")
        << "नया A"
        << ""
        << "The text cannot be written in Kruti Dev 010: 'A' (U+0041) has no code in the Kruti Dev 010 layout.";
}

void TestFrmLists::unicodeTypedIsStoredAsKrutiDev()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    SearchWindow w(fillDirectory);
    openWithCtrlL(w.box("TxtName"));
    ListsWindow lists;
    lists.showTab(1);
    paste(lists, "TxtCategory", typed);
    // Both accepted rows read the same in Unicode, whichever form went in. The refused text has no
    // such form to compare.
    if (refusal.isEmpty())
        QCOMPARE(lists.control<QLabel>("LabCategoryUnicode")->text(), QStringLiteral("न्यासी"));
    lists.click("CmdAddCategory");
    QCOMPARE(w.dialogs.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // After a refusal there is no row 3, and the missing value reads as the empty text that the
    // table expects.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Descri FROM CateDonetion WHERE Id = 3")).toString(), stored);
}

// Another program holds the file until the operator has pressed Cancel: the dialog shows, and the
// removal then stops among its records.
void TestFrmLists::cancelledRemovalLeavesEverything()
{
    // All 50000 records use salutation 1, so the removal would have to change every one and still
    // has work left when Cancel comes.
    EntryWindow w([](TestDatabase& db) {
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)"
                               " INSERT INTO MstReco (Id, Init, InitId, Nm) SELECT i, 'MR.', 1, 'A ' FROM n"));
    });
    w.click("CmdLists");
    ListsWindow lists;
    lists.pick("LstSalutations", QStringLiteral("MR."));
    auto* moveTo = lists.control<ui::ComboBox>("CmbMoveSalutation");
    moveTo->setFocus();
    // Chooses the last salutation as the one to move to, so that the removal goes on to the
    // records.
    QTest::keyClick(moveTo, Qt::Key_End);
    // The file is held until Cancel is pressed.
    const CancelProgress cancel({}, [&w] { w.db.exec(QStringLiteral("COMMIT")); });
    // On a server, the lock every writer takes.
    if (TestDatabase::onServer()) {
        // The test's own connection holds the lock, and the removal waits for it until the COMMIT
        // given to cancel ends this transaction. The mode still allows plain reads.
        w.db.exec(QStringLiteral("BEGIN"));
        w.db.exec(QStringLiteral("LOCK TABLE MstReco IN EXCLUSIVE MODE"));
    } else {
        // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would wait for a first write,
        // and none follows here.
        w.db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    w.dialogs.answerNext(ui::Answer::Yes);
    // The answer, the lock and the canceller are all in place before this click, because the
    // removal runs its whole course inside it.
    lists.click("CmdRemoveSalutation");
    QVERIFY(cancel.pressed());
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("The removal was cancelled: nothing was changed."));
    QCOMPARE(lists.lines("LstSalutations").first(), QStringLiteral("MR."));
    // All the records still have the old number and the old text, so changes made before the
    // cancelling were undone too.
    QCOMPARE(
        w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco WHERE InitId = 1 AND Init = 'MR.'")).toInt(), 50000);
}

void TestFrmLists::readOnlyFileTakesNoChange()
{
    KALVORA_FILE_ONLY();
    // The permission goes in the set-up step, so that the window meets a file it cannot write to.
    EntryWindow w([](TestDatabase& db) { QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner)); });
    w.click("CmdLists");
    ListsWindow lists;
    lists.pick("LstSalutations", QStringLiteral("MRS."));
    // Reading still works: a picked line fills the boxes although nothing can be changed.
    QCOMPARE(lists.control<ui::TextBox>("TxtLatin")->text(), QStringLiteral("MRS."));
    // Goes through whatever buttons the window has, so one added later is covered without being
    // named here.
    for (const QPushButton* button : lists.window->findChildren<QPushButton*>()) {
        if (button->objectName() != QLatin1String("CmdClose"))
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    }
    // Given back before the helpers are destroyed, since Windows does not delete a read-only file.
    QVERIFY(QFile::setPermissions(w.db.path(), QFile::ReadOwner | QFile::WriteOwner));
}

QTEST_MAIN(TestFrmLists)
#include "test_frmlists.moc"
