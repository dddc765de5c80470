// Records that look the same, as the operator meets them: the question at save and update, the
// Duplicates window and its merge, Delete, the Trash window, and the numbering after a delete.
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"
#include "windows/FrmDuplicates.h"
#include "windows/FrmTrash.h"

#include "data/Connection.h"
#include "data/Find.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "ui/ComboBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Adds one record with the trailing space the windows store after text. A number of 0 means none,
// and a lone space stands for an empty text, so a test names only the columns that matter to it.
void add(
    TestDatabase& db, int id, const QString& name, const QString& city, double mobile, const QVariantMap& more = {})
{
    QVariantMap columns = {{"Id", id}, {"Init", "MR."}, {"InitId", 1}, {"Nm", name + u' '}, {"Addres", "MAIN ROAD "},
        {"City", city + u' '}, {"State", "RAJASTHAN "}, {"Dist", " "}, {"Pin", 0.0}, {"Std", 0.0}, {"Phone", 0.0},
        {"Mob", mobile}, {"email", " "}, {"webside", " "}};
    // A key already present takes the value from more, so {"Dist", "AMER "} replaces the lone
    // space set above.
    columns.insert(more);
    db.addRecord(columns);
}

// The space after the last escape also ends it; without it the letter a would be read as one more
// hex digit. Tests compare these bytes whole to see that a photo has followed its record.
const QByteArray Photo = QByteArrayLiteral("\xff\xd8\xff\xe0 a photo");

// Four groups of the report and one record alone; record 2 has a photo.
void fillLookAlikes(TestDatabase& db)
{
    // Records 1 and 2 have the same name and city but for a doubled space, and 1 and 5 the same
    // mobile. All three make one group, though 2 and 5 share nothing directly.
    add(db, 1, QStringLiteral("RAM KUMAR"), QStringLiteral("JAIPUR"), 9000000001);
    // Its mobile is 0, as are those of records 7 and 8. A missing number must not count as a
    // match, or these groups would run together.
    add(db, 2, QStringLiteral("RAM  KUMAR"), QStringLiteral("JAIPUR"), 0,
        {{"Dist", "AMER "}, {"Phone", 2345678.0}, {"email", "ram@example.org "}});
    // Shares only its mobile with record 6: the names and cities differ.
    add(db, 3, QStringLiteral("GITA"), QStringLiteral("KOTA"), 9000000002);
    add(db, 4, QStringLiteral("MOHAN"), QStringLiteral("PALI"), 9000000004);
    add(db, 5, QStringLiteral("SITA DEVI"), QStringLiteral("AJMER"), 9000000001);
    add(db, 6, QStringLiteral("GITA RANI"), QStringLiteral("BUNDI"), 9000000002);
    // Kruti Dev 010, as the Search and Update window types it.
    add(db, 7, QStringLiteral("jke yky"), QStringLiteral("y[kuÅ"), 0);
    add(db, 8, QStringLiteral("jke  yky"), QStringLiteral("y[kuÅ"), 0);
    db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (2, ?, ?)"), {Photo, Photo.size()});
}

// Gives the first visible top-level window of type W, or null. Hidden ones are passed over, so a
// report that was closed but still exists is not mistaken for the one opened after it.
template <typename W> W* openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The lines of the report: a group's heading, then its records as serial, name, city and mobile.
QStringList reportLines(const QTreeWidget& list)
{
    // Goes through the tree in the order shown, so comparing the result checks the order of groups
    // and records as well as their texts. A record without a mobile ends in an empty part, as in
    // "2|RAM  KUMAR|JAIPUR|".
    QStringList lines;
    for (int g = 0; g < list.topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = list.topLevelItem(g);
        lines.append(group->text(0));
        for (int r = 0; r < group->childCount(); ++r) {
            const QTreeWidgetItem* line = group->child(r);
            lines.append(QStringList{line->text(0), line->text(1), line->text(2), line->text(3)}.join(u'|'));
        }
    }
    return lines;
}

// Finds a record's line by the exact text of its first column. Only the lines under the headings
// are compared, so "3 records" cannot match. Gives null when no group holds the number. The item
// belongs to the tree and must be looked up again once the report is rebuilt.
QTreeWidgetItem* lineOf(const QTreeWidget& list, const QString& serialNumber)
{
    for (int g = 0; g < list.topLevelItemCount(); ++g) {
        for (int r = 0; r < list.topLevelItem(g)->childCount(); ++r) {
            if (list.topLevelItem(g)->child(r)->text(0) == serialNumber)
                return list.topLevelItem(g)->child(r);
        }
    }
    return nullptr;
}

void clickIn(QWidget& window, const char* name)
{
    auto* button = controlIn<QAbstractButton>(window, name);
    // A disabled button would ignore the click, and the test would fail later for a less plain
    // reason. A failure here returns only from this helper: the calling test runs on, already
    // marked as failed.
    QVERIFY2(button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A picture of the window as it is on screen, for the README.
bool saveScreenshot(QWidget& window, const QString& name)
{
    // The macro must be a string literal, since QStringLiteral takes nothing else. The folder is
    // made first because saving a picture does not create it.
    QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
    const QPixmap picture = window.grab();
    return !picture.isNull() && picture.save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath(name));
}

int count(TestDatabase& db, const QString& table)
{
    // The table's name is put into the text because SQL cannot bind a name as a parameter, so pass
    // only names written in the tests.
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// "1,3,4": the serial numbers the table holds, smallest first.
QString serialNumbersIn(TestDatabase& db, const QString& table)
{
    QStringList numbers;
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(table)))
        numbers.append(row.value(QStringLiteral("Id")).toString());
    return numbers.join(u',');
}

// Fills the Entry window but does not save, so a test can still queue an answer. The address is
// the one add() gives the stored records, which leaves name, city and mobile to decide whether two
// look alike.
void typeEntry(const EntryWindow& w, const QString& name, const QString& city, const QString& mobile)
{
    w.chooseSalutation(1);
    w.type("TxtName", name);
    w.type("TxtAdd", QStringLiteral("MAIN ROAD"));
    w.type("TxtCity", city);
    w.type("TxtMob", mobile);
}

// Whether Find, on a connection of its own, finds the record of serialNumber by words.
bool foundByFind(TestDatabase& db, const QStringList& words, qint64 serialNumber)
{
    // A second connection sees only what the window has committed, so this also shows that a
    // delete or restore was finished and not left in an open transaction.
    Connection connection;
    connection.open(db.path());
    for (const Find::Line& line : Find::run(connection, words).lines) {
        if (line.serialNumber == serialNumber)
            return true;
    }
    return false;
}

} // namespace

// Each test fills a new directory, works the windows as an operator would, then reads the tables
// with SQL. Messages go to w.dialogs, which keeps their texts and gives the answer queued by
// answerNext. A question about look-alikes, deleting or emptying with no answer queued counts as
// No, which is how the tests that refuse work. Answers are queued before the click, because the
// question is asked and answered while the click is handled.
class TestDuplicates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void saveAsksBeforeASecondCopy_data();
    void saveAsksBeforeASecondCopy();
    void updateAsksUnlessOnlyItself();
    void reportListsTheGroupsLargestFirst();
    void mergeTakesTheChosenFields();
    void mergedRecordsComeBackFromTheTrashOrGoForGood();
    void deleteAndRestoreKeepTheNumberAndThePhoto_data();
    void deleteAndRestoreKeepTheNumberAndThePhoto();
    void aNumberIsNeverGivenAgain();
    void deleteComesAfterTheWindowsControls();
    void anOlderReadOnlyFileIsTold();
};

// The windows beyond the two stay open from one test to the next otherwise.
void TestDuplicates::cleanup()
{
    // Qt Test calls cleanup after each data row too, and also after a failed check. Deleting null
    // does nothing, so tests that opened neither window need no check here.
    delete openWindow<FrmTrash>();
    delete openWindow<FrmDuplicates>();
}

void TestDuplicates::saveAsksBeforeASecondCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    const QString mohan = QStringLiteral("Record 4 MOHAN, PALI looks the same. Save anyway?");
    QTest::newRow("same name and city, Yes") << "mohan"
                                             << "pali"
                                             << "" << mohan << true;
    // Dots, letter case and outer spaces must not hide a match: this is still taken for MOHAN of
    // PALI.
    QTest::newRow("same name and city, No") << "m.o.h.a.n."
                                            << "  pali"
                                            << "" << mohan << false;
    // The mobile alone is enough. Record 5 is SITA DEVI of AJMER, so the name typed here is not
    // the same as hers, and the question names record 4, which has the number.
    QTest::newRow("same mobile, No") << "sita"
                                     << "ajmer"
                                     << "9000000004" << mohan << false;
    // Records 1 and 2 both match. The question names the one with the smallest number and counts
    // the rest.
    QTest::newRow("two look the same") << "ram kumar"
                                       << "jaipur"
                                       << ""
                                       << "Record 1 RAM KUMAR, JAIPUR and 1 more look the same. Save anyway?" << false;
    // The name is that of record 1 and the city that of record 5, but name and city must match in
    // the same record. An empty question means that none may be asked, and the yes column then
    // plays no part.
    QTest::newRow("nothing looks the same") << "ram kumar"
                                            << "ajmer"
                                            << "9000000009"
                                            << "" << false;
}

void TestDuplicates::saveAsksBeforeASecondCopy()
{
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(QString, mobile);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    // Typing the city asks for its suggestions, which compare with SQLite's COLLATE NOCASE.
    if (TestDatabase::onServer())
        QSKIP("the Entry window's City suggestions do not run on a server yet");
    EntryWindow w(fillLookAlikes);
    typeEntry(w, name, city, mobile);
    if (yes)
        w.dialogs.answerNext(ui::Answer::Yes);
    w.save();

    if (question.isEmpty()) {
        QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("Record Save !!")});
        // The eight records of fillLookAlikes and the new one.
        QCOMPARE(count(w.db, QStringLiteral("MstReco")), 9);
        return;
    }
    QCOMPARE(w.dialogs.shown().first().text, question);
    QCOMPARE(w.dialogs.shown().first().buttons, ui::Buttons::YesNo);
    if (yes) {
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Save !!"));
        // Eight records are stored, so the new one gets 9. The Entry window turns typed letters
        // into capitals: "mohan" is stored as "MOHAN ".
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 9")).toString(), name.toUpper() + u' ');
        return;
    }
    // No: nothing written, everything typed kept.
    QCOMPARE(w.dialogs.shown().size(), 1);
    QCOMPARE(count(w.db, QStringLiteral("MstReco")), 8);
    QCOMPARE(w.box("TxtName")->text(), name.toUpper());
    QCOMPARE(w.box("TxtMob")->text(), mobile);
}

void TestDuplicates::updateAsksUnlessOnlyItself()
{
    KALVORA_NEEDS_STORED_ROWS_ON_SERVER();
    SearchWindow w(fillLookAlikes);
    // Record 4 unchanged looks like no other.
    w.lookUp(QStringLiteral("4"));
    // Drops the messages gathered so far, so that the list compared below holds only those of the
    // update.
    w.dialogs.clear();
    // What the window holds matches the stored record 4 itself. The search for look-alikes must
    // leave out the record being updated, or an unchanged record would raise the question.
    w.click("CmdUpdate");
    // The photo is offered as at every update; nothing looks the same.
    QCOMPARE(w.dialogs.texts(),
        (QStringList{QStringLiteral("Are You Want To Sure ?"), QStringLiteral("Record Updated Sucesfully !!")}));

    // Given record 3's mobile: No keeps the stored record and the window as typed.
    w.dialogs.clear();
    // Records 3 and 6 both have this mobile, so the question names 3 and counts 6 as the 1 more.
    w.retype("TxtMob", QStringLiteral("9000000002"));
    w.click("CmdUpdate");
    // This is the only message: the question comes ahead of "Are You Want To Sure ?", and No ends
    // the update before that is asked.
    QCOMPARE(
        w.dialogs.texts(), QStringList{QStringLiteral("Record 3 GITA, KOTA and 1 more look the same. Save anyway?")});
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Mob FROM MstReco WHERE Id = 4")).toDouble(), 9000000004.0);
    QCOMPARE(w.box("TxtMob")->text(), QStringLiteral("9000000002"));

    w.dialogs.clear();
    w.dialogs.answerNext(ui::Answer::Yes);
    w.click("CmdUpdate");
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Updated Sucesfully !!"));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Mob FROM MstReco WHERE Id = 4")).toDouble(), 9000000002.0);
}

void TestDuplicates::reportListsTheGroupsLargestFirst()
{
    EntryWindow w(fillLookAlikes);
    // Ctrl+D wherever the focus is, even in a text box.
    w.control("TxtName")->setFocus();
    QTest::keyClick(w.control("TxtName"), Qt::Key_D, Qt::ControlModifier);
    FrmDuplicates* report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    auto* list = controlIn<QTreeWidget>(*report, "LstGroups");
    // The group of three comes first. The two groups of two follow in the order of their smallest
    // serial numbers, 3 before 7, and the records within a group are also in serial order. Record
    // 4 matches nothing and is absent.
    QCOMPARE(reportLines(*list),
        (QStringList{"3 records", "1|RAM KUMAR|JAIPUR|9000000001", "2|RAM  KUMAR|JAIPUR|",
            "5|SITA DEVI|AJMER|9000000001", "2 records", "3|GITA|KOTA|9000000002", "6|GITA RANI|BUNDI|9000000002",
            "2 records", "7|jke yky|y[kuÅ|", "8|jke  yky|y[kuÅ|"}));
    QCOMPARE(controlIn<QLabel>(*report, "LabCount")->text(), QStringLiteral("3 groups, 7 records"));
    QVERIFY(w.box("TxtName")->text().isEmpty());

    // The button under Last Record opens the same window, built anew.
    report->close();
    w.click("CmdDuplicates");
    // The closed report no longer counts as visible, so this finds the new window. The old list
    // pointer belongs to the old window and is fetched again as well.
    report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    list = controlIn<QTreeWidget>(*report, "LstGroups");
    // Three headings and seven records.
    QCOMPARE(reportLines(*list).size(), 10);

    // A line opens its record in the Search and Update window.
    KALVORA_NEEDS_STORED_ROWS_ON_SERVER();
    list->setFocus();
    list->setCurrentItem(lineOf(*list, QStringLiteral("5")));
    QTest::keyClick(list, Qt::Key_Return);
    FrmSearchUpdate* search = openWindow<FrmSearchUpdate>();
    QVERIFY(search);
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtGoTo")->text(), QStringLiteral("5"));
    // The box shows the name as stored, with its trailing space, where the report's line leaves
    // the space off.
    QCOMPARE(controlIn<ui::TextBox>(*search, "TxtName")->text(), QStringLiteral("SITA DEVI "));
}

void TestDuplicates::mergeTakesTheChosenFields()
{
    SearchWindow w(fillLookAlikes);
    QTest::keyClick(w.control("TxtName"), Qt::Key_D, Qt::ControlModifier);
    FrmDuplicates* report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    auto* list = controlIn<QTreeWidget>(*report, "LstGroups");
    // The current line decides which record is kept; the others of its group are the ones to be
    // moved to the trash.
    list->setCurrentItem(lineOf(*list, QStringLiteral("1")));

    // Record 1 lacks the district, phone and e-mail of record 2, and any photo.
    auto* offers = controlIn<QTableWidget>(*report, "TblMerge");
    // Column 0 names the field, column 2 has the tick that takes it, and column 3 previews the
    // value after the merge. Only fields that record 1 lacks are offered: its mobile and state are
    // filled, so they do not appear.
    QStringList shown;
    for (int row = 0; row < offers->rowCount(); ++row)
        shown.append(offers->item(row, 0)->text() + u'=' + offers->item(row, 3)->text());
    QCOMPARE(shown, (QStringList{"Dist=AMER", "Phone=2345678", "Email Id=ram@example.org"}));
    QCOMPARE(controlIn<QLabel>(*report, "LabPhoto")->text(), QStringLiteral("Photo: taken from record 2"));
    // Left out, the phone stays as the kept record has it, and the preview says so.
    offers->item(1, 2)->setCheckState(Qt::Unchecked);
    // Row 1 is the phone. Record 1 has none, so its preview turns empty, while the district and
    // e-mail stay ticked.
    QCOMPARE(offers->item(1, 3)->text(), QString());
    QVERIFY(saveScreenshot(*report, QStringLiteral("duplicates-window.png")));

    w.dialogs.clear();
    w.dialogs.answerNext(ui::Answer::Yes);
    clickIn(*report, "CmdMerge");
    QCOMPARE(w.dialogs.texts().first(),
        QStringLiteral("Keep record 1 RAM KUMAR, JAIPUR and move the 2 others to the trash?"));
    const QVariantMap kept = w.db.rows(QStringLiteral("SELECT * FROM MstReco WHERE Id = 1")).value(0);
    QCOMPARE(kept.value("Dist").toString(), QStringLiteral("AMER "));
    // The unticked phone stays 0, though record 2 had 2345678. The mobile below is record 1's own
    // and was never on offer.
    QCOMPARE(kept.value("Phone").toDouble(), 0.0);
    QCOMPARE(kept.value("email").toString(), QStringLiteral("ram@example.org "));
    QCOMPARE(kept.value("Mob").toDouble(), 9000000001.0);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 1")).toByteArray(), Photo);
    // Record 5 goes to the trash too, though nothing was taken from it: a merge leaves just the
    // kept record of the group.
    QCOMPARE(serialNumbersIn(w.db, QStringLiteral("MstRecoTrash")), QStringLiteral("2,5"));
    QCOMPARE(serialNumbersIn(w.db, QStringLiteral("MstReco")), QStringLiteral("1,3,4,6,7,8"));
    // The report is built again: one group is left.
    QCOMPARE(reportLines(*list),
        (QStringList{"2 records", "3|GITA|KOTA|9000000002", "6|GITA RANI|BUNDI|9000000002", "2 records",
            "7|jke yky|y[kuÅ|", "8|jke  yky|y[kuÅ|"}));
}

// What merges moved to the trash comes back under its number with its photo, or goes for good, its
// number still never given again.
void TestDuplicates::mergedRecordsComeBackFromTheTrashOrGoForGood()
{
    // Differs from Photo, so the checks can tell which of the two ended up under which number. It
    // is declared before w, so the reference taken by the filler stays valid as long as the window
    // lives.
    const QByteArray keptPhoto = QByteArrayLiteral("\xff\xd8\xff\xe0 the kept photo");
    SearchWindow w([&keptPhoto](TestDatabase& db) {
        fillLookAlikes(db);
        // The kept record has a photo of its own: record 2's goes to the trash with it.
        db.exec(
            QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (1, ?, ?)"), {keptPhoto, keptPhoto.size()});
    });
    QTest::keyClick(w.control("TxtName"), Qt::Key_D, Qt::ControlModifier);
    FrmDuplicates* report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    auto* list = controlIn<QTreeWidget>(*report, "LstGroups");
    // Keeping 1 sends 2 and 5 to the trash, and keeping 7 sends 8. The line is looked up afresh in
    // each round because the first merge rebuilds the report and its items.
    for (const char* keep : {"1", "7"}) {
        list->setCurrentItem(lineOf(*list, QString::fromLatin1(keep)));
        w.dialogs.answerNext(ui::Answer::Yes);
        clickIn(*report, "CmdMerge");
    }
    QCOMPARE(serialNumbersIn(w.db, QStringLiteral("MstRecoTrash")), QStringLiteral("2,5,8"));
    // Record 1 had a photo, so the merge must not put record 2's in its place.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 1")).toByteArray(), keptPhoto);

    QTest::keyClick(list, Qt::Key_T, Qt::ControlModifier);
    FrmTrash* trash = openWindow<FrmTrash>();
    QVERIFY(trash);
    auto* lines = controlIn<QTreeWidget>(*trash, "LstTrash");
    QCOMPARE(lines->topLevelItemCount(), 3);
    // value(0) gives null when the number is not listed, where indexing an empty list would stop
    // the program.
    lines->setCurrentItem(lines->findItems(QStringLiteral("2"), Qt::MatchExactly, 0).value(0));
    w.dialogs.clear();
    clickIn(*trash, "CmdRestore");
    QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("Record 2 is restored.")});
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Phone FROM MstReco WHERE Id = 2")).toDouble(), 2345678.0);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 2")).toByteArray(), Photo);
    // Record 2's was the only photo in the trash. A row left here would mean that the photo was
    // copied back and not moved.
    QCOMPARE(count(w.db, QStringLiteral("MstPicTrash")), 0);
    // In SQL, NULL equals nothing, so a restored record left without its NameCity key could not be
    // matched by name and city.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoLooks WHERE NameCity IS NULL")).toInt(), 0);
    QCOMPARE(lines->topLevelItemCount(), 2);

    w.dialogs.answerNext(ui::Answer::Yes);
    clickIn(*trash, "CmdEmpty");
    QCOMPARE(count(w.db, QStringLiteral("MstRecoTrash")), 0);
    // Record 2 was restored before the trash was emptied and stays. Records 5 and 8 are now in
    // neither table.
    QCOMPARE(serialNumbersIn(w.db, QStringLiteral("MstReco")), QStringLiteral("1,2,3,4,6,7"));
    // Record 8 is gone for good, and the next record still gets 9.
    Connection connection;
    connection.open(w.db.path());
    // The largest number left in MstReco is 7 and the trash is empty, so 8 can come only from
    // something that outlasts the emptying. Going by the stored records alone would give 8 out a
    // second time.
    QCOMPARE(connection.execute(Queries::largestSerialNumber()).value(0).toInt(), 8);
}

void TestDuplicates::deleteAndRestoreKeepTheNumberAndThePhoto_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDuplicates::deleteAndRestoreKeepTheNumberAndThePhoto()
{
    QFETCH(bool, yes);
    KALVORA_NEEDS_STORED_ROWS_ON_SERVER();
    SearchWindow w(fillLookAlikes);
    // Delete is disabled until a record has been looked up, as there is nothing yet for it to act
    // on.
    QVERIFY(!w.control("CmdDelete")->isEnabled());
    w.lookUp(QStringLiteral("2"));
    w.dialogs.clear();
    if (yes)
        w.dialogs.answerNext(ui::Answer::Yes);
    w.click("CmdDelete");
    // The question shows the name with its doubled space, as stored, but without the trailing one.
    QCOMPARE(w.dialogs.shown().first().text,
        QStringLiteral("Delete record 2 RAM  KUMAR, JAIPUR? It goes to the trash, from which it can be restored."));
    if (!yes) {
        QCOMPARE(count(w.db, QStringLiteral("MstReco")), 8);
        QCOMPARE(count(w.db, QStringLiteral("MstRecoTrash")), 0);
        QCOMPARE(w.box("TxtName")->text(), QStringLiteral("RAM  KUMAR "));
        return;
    }
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco WHERE Id = 2")).toInt(), 0);
    // Counts the whole table: record 2's photo was the only one, so none may be left behind.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstPic")).toInt(), 0);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPicTrash WHERE Code = 2")).toByteArray(), Photo);
    // Out of every search: Find no longer finds it.
    QVERIFY(!foundByFind(w.db, {QStringLiteral("RAM"), QStringLiteral("AMER")}, 2));
    QVERIFY(w.box("TxtName")->text().isEmpty());

    // The Trash window, from the Duplicates window: Ctrl+T.
    QTest::keyClick(w.control("TxtName"), Qt::Key_D, Qt::ControlModifier);
    FrmDuplicates* report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    QTest::keyClick(controlIn(*report, "LstGroups"), Qt::Key_T, Qt::ControlModifier);
    FrmTrash* trash = openWindow<FrmTrash>();
    QVERIFY(trash);
    auto* lines = controlIn<QTreeWidget>(*trash, "LstTrash");
    QCOMPARE(lines->topLevelItemCount(), 1);
    QCOMPARE(lines->topLevelItem(0)->text(0), QStringLiteral("2"));
    QCOMPARE(lines->topLevelItem(0)->text(1), QStringLiteral("RAM  KUMAR"));
    // Column 3 tells when the record was deleted. Only the day is compared, since the seconds
    // differ from run to run. Text in another format would give an invalid date and fail here as
    // well.
    QCOMPARE(QDateTime::fromString(lines->topLevelItem(0)->text(3), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date(),
        QDate::currentDate());

    w.dialogs.clear();
    clickIn(*trash, "CmdRestore");
    QCOMPARE(w.dialogs.texts(), QStringList{QStringLiteral("Record 2 is restored.")});
    QCOMPARE(lines->topLevelItemCount(), 0);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Dist FROM MstReco WHERE Id = 2")).toString(), QStringLiteral("AMER "));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 2")).toByteArray(), Photo);
    QCOMPARE(count(w.db, QStringLiteral("MstPicTrash")), 0);
    // AMER is the district of record 2 alone, so both words together cannot be met by record 1,
    // the other RAM KUMAR.
    QVERIFY(foundByFind(w.db, {QStringLiteral("RAM"), QStringLiteral("AMER")}, 2));
    // Keyed again: it looks like record 1 once more.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoLooks WHERE NameCity IS NULL")).toInt(), 0);
}

void TestDuplicates::aNumberIsNeverGivenAgain()
{
    KALVORA_NEEDS_STORED_ROWS_ON_SERVER();
    SearchWindow w(fillLookAlikes);
    // Looks the record up first, since Delete acts on the one shown, and queues the Yes before the
    // click that asks for it.
    auto deleteRecord = [&w](const QString& serialNumber) {
        w.lookUp(serialNumber);
        w.dialogs.answerNext(ui::Answer::Yes);
        w.click("CmdDelete");
    };
    deleteRecord(QStringLiteral("8"));
    w.saveLeastRecord(QStringLiteral("lhrk"));
    // With 8 in the trash the largest stored number is 7, yet the new record gets 9: numbers in
    // the trash count as given.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 9")).toString(), QStringLiteral("lhrk "));

    // The newest deleted and the trash emptied: its number stays given.
    deleteRecord(QStringLiteral("9"));
    QTest::keyClick(w.control("TxtName"), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(controlIn(*openWindow<FrmDuplicates>(), "LstGroups"), Qt::Key_T, Qt::ControlModifier);
    FrmTrash* trash = openWindow<FrmTrash>();
    QVERIFY(trash);
    w.dialogs.clear();
    clickIn(*trash, "CmdEmpty");
    // The two are records 8 and 9. No answer was queued, so the question counts as refused and
    // both are still there below; the second click, with a Yes, removes them.
    QCOMPARE(w.dialogs.texts(),
        QStringList{QStringLiteral("Empty the trash? Its 2 records and their photos are deleted for good.")});
    QCOMPARE(count(w.db, QStringLiteral("MstRecoTrash")), 2);
    w.dialogs.answerNext(ui::Answer::Yes);
    clickIn(*trash, "CmdEmpty");
    QCOMPARE(count(w.db, QStringLiteral("MstRecoTrash")), 0);

    w.saveLeastRecord(QStringLiteral("xhrk"));
    // Records 8 and 9 are gone from both tables and 7 is the largest left, but the next number is
    // 10.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT max(Id) FROM MstReco")).toInt(), 10);
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("10  xhrk "));
}

void TestDuplicates::deleteComesAfterTheWindowsControls()
{
    KALVORA_NEEDS_STORED_ROWS_ON_SERVER();
    SearchWindow w(fillLookAlikes);
    // A record has to be shown first: Tab passes over a disabled button, and Delete is disabled
    // until then.
    w.lookUp(QStringLiteral("4"));
    w.control("CmbCity")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(w.focused(), QStringLiteral("CmdDelete"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(w.focused(), QStringLiteral("cmbCategory1"));
}

// Read without its upgrade, it has neither keys nor trash: the windows say so and the program goes on.
void TestDuplicates::anOlderReadOnlyFileIsTold()
{
    KALVORA_FILE_ONLY();
    EntryWindow w([](TestDatabase& db) {
        fillLookAlikes(db);
        // Takes away what the look-alike report and the trash rest on, and sets the version number
        // back to 3, so the file looks like one from before them. The records are added first,
        // while all the tables are still there.
        for (const char* statement :
            {"DROP TRIGGER MstRecoLooks_Insert", "DROP TRIGGER MstRecoLooks_Update", "DROP TRIGGER MstRecoLooks_Delete",
                "DROP TABLE MstRecoLooks", "DROP INDEX MstReco_Mob", "DROP TABLE MstRecoTrash",
                "DROP TABLE MstPicTrash", "DROP TABLE MstRecoEmptied", "PRAGMA user_version = 3"})
            db.exec(QString::fromLatin1(statement));
        // Must come last, as nothing can be written afterwards. A failed check here leaves only
        // the filler, not the test.
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadUser));
    });
    QVERIFY(w.loaded);
    w.dialogs.clear();
    w.click("CmdDuplicates");
    FrmDuplicates* report = openWindow<FrmDuplicates>();
    QVERIFY(report);
    // The label carries the explanation in place of the count, and the list stays empty.
    QCOMPARE(controlIn<QLabel>(*report, "LabCount")->text(), FrmDuplicates::OlderFile);
    QCOMPARE(controlIn<QTreeWidget>(*report, "LstGroups")->topLevelItemCount(), 0);
    // The mouse left the focus in the Entry window; the operator goes over to the report.
    report->activateWindow();
    // The window system activates a window in its own time, so the test waits before it sends
    // Ctrl+T to the report.
    QVERIFY(QTest::qWaitForWindowActive(report));
    QTest::keyClick(controlIn(*report, "LstGroups"), Qt::Key_T, Qt::ControlModifier);
    FrmTrash* trash = openWindow<FrmTrash>();
    QVERIFY(trash);
    QCOMPARE(controlIn<QLabel>(*trash, "LabCount")->text(), FrmDuplicates::OlderFile);
    QVERIFY(!controlIn(*trash, "CmdRestore")->isEnabled());
    // Both windows tell it in their labels, so no message box may have come up, and the program
    // must still be running.
    QVERIFY(w.dialogs.shown().isEmpty());
    QVERIFY(!w.dialogs.ended());
}

QTEST_MAIN(TestDuplicates)
#include "test_duplicates.moc"
