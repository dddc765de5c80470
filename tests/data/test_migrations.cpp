/*
 * Checks how opening a directory file brings an older one up to the present schema, and when it
 * must leave the file alone. Most tests build an old file with makeVersion0() or makeVersion(),
 * open it through Connection with a RecordingObserver, and then compare the reported steps, the
 * schema or the file's hash. The version is kept in SQLite's user_version, which decides the steps
 * still to run. Refused, cancelled and read-only files must stay the same byte for byte. The last
 * tests go through the entry window, where the upgrade shows a dialog that can be cancelled.
 */
#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Find.h"
#include "data/Migrations.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/Schema.h"
#include "data/SqlError.h"
#include "data/WordIndex.h"
#include "module1/Module1.h"
#include "support/CancelProgress.h"
#include "support/EntryWindow.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace {

// A file as the program made it before its first migration, with records 1 to count in seven
// states STATE 0 to STATE 7 (in the order of their numbers), in the place of any file there.
void makeVersion0(TestDatabase& db, int count)
{
    // The folder must exist before the first statement runs, and an old file must be gone, or the
    // creation statements would meet the tables already in it.
    DatabaseLocation::ensureFolder();
    QFile::remove(db.path());
    for (const QString& statement : Schema::creation())
        db.exec(statement);
    // The count is bound twice, as the number of records and as the divisor of the state. The
    // division drops the remainder: with 10 records, 3 and 4 give 21 / 10 and 28 / 10, so both are
    // in STATE 2, and the last record is in STATE 7. Other tests rely on these numbers.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                " INSERT INTO MstReco (Id, Init, Nm, Addres, City, State)"
                " SELECT i, 'MR.', 'NAME ' || i || ' OF A LONGER FAMILY NAME ', 'A ', 'CITY ' || (i / 1000) || ' ',"
                " 'STATE ' || (i * 7 / ?) || ' ' FROM n"),
        {count, count});
}

// The same file as a version of the program made it that had the steps up to version.
void makeVersion(TestDatabase& db, int count, int version)
{
    makeVersion0(db, count);
    // Stopping at the first later version relies on the steps being listed in rising order.
    for (const Migrations::Migration& migration : Migrations::all()) {
        if (migration.version > version)
            break;
        for (const QString& statement : migration.statements)
            db.exec(statement);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(migration.version));
    }
}

// The descriptions are written out here instead of being taken from Migrations::all(), so a
// changed text or order makes the tests fail. They stand in the order of their versions, 1 to 6.
const QString BrowseStep = QStringLiteral("an index for listing a state's records");
const QString AnyCaseStep = QStringLiteral("indexes for suggesting cities and states in any letter case");
const QString WordsStep = QStringLiteral("an index of the records' words, for finding them as you type");
const QString OrderStep = QStringLiteral("the order of the salutations");
const QString TrashStep = QStringLiteral("the trash, and indexes for finding records that look the same");
const QString IdentityStep = QStringLiteral("an identity of the directory, for the cards it exports");

// Hashes the whole content, so two equal results mean that no byte of the file changed. The result
// is empty if the file cannot be opened.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One report to the observer. steps counts what is left for this file and step starts at 1: a file
// at version 2 reports its first step as 1 of 4. The comparison lets QCOMPARE check whole lists.
struct Step {
    int step;
    int steps;
    QString what;
    bool operator==(const Step&) const = default;
};

// Stands in for the user during an upgrade: it notes each step, can ask for cancellation, and can
// run code at the moment a step is announced.
class RecordingObserver final : public Migrations::Observer {
public:
    void starting(int step, int steps, const QString& what) override
    {
        steps_.append({step, steps, what});
        // The step is noted before the hook runs, and an observer without a hook just records.
        if (onStart)
            onStart();
    }
    bool cancelled() const override { return cancel; }

    QList<Step> steps_;
    bool cancel = false;
    std::function<void()> onStart;
};

// Sorting by name makes the result independent of the order in which the objects were created, so
// an upgraded file can be compared with a new one. The SQL text is part of it, so even a
// difference in wording between the two counts.
QString schemaOf(TestDatabase& db)
{
    QStringList objects;
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")))
        objects.append(
            row.value("type").toString() + u' ' + row.value("name").toString() + u' ' + row.value("sql").toString());
    return objects.join(u'\n');
}

// The way in which leavesTheFileAsItWas() makes the upgrade stop; its data rows carry one of
// these.
enum class Refusal { StepFails, NewerFile, Cancelled };

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upgradesAnOlderFileToWhatANewFileIs();
    void upgradedFileFindsTheRecordsItHeld_data();
    void upgradedFileFindsTheRecordsItHeld();
    void leavesTheFileAsItWas_data();
    void leavesTheFileAsItWas();
    void readOnlyOlderFileIsReadWithoutUpgrade();
    void upgradeKeepsTheSalutationsInTheOrderTheyWereRead();
    void stepRunByAnotherProgramMeanwhileIsNotRunAgain();
    void withoutObserverTellsStandardError();
    void refusesASecondSqlite_data();
    void refusesASecondSqlite();
    void windowUpgradesAnOlderFile();
    void cancellingTheUpgradeDialogLeavesTheFile();
};

// A file upgraded from version 0 must have the same schema text and version as one created new,
// and still hold its records.
void TestMigrations::upgradesAnOlderFileToWhatANewFileIs()
{
    TestDatabase fresh;
    fresh.create();
    const QString newSchema = schemaOf(fresh);
    QCOMPARE(fresh.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Migrations::latest());

    TestDatabase db;
    makeVersion0(db, 3);
    RecordingObserver observer;
    {
        // The block ends the connection and its recordset before the file is looked at from
        // outside.
        Connection connection;
        connection.open(db.path(), &observer);
        // With three records the states are 7 / 3, 14 / 3 and 21 / 3, that is 2, 4 and 7, so STATE
        // 2 holds record 1 alone.
        Recordset rows = connection.execute(Queries::recordsOf(QStringLiteral("STATE 2"), QString()));
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.value(QStringLiteral("Nm")).toString(), QStringLiteral("NAME 1 OF A LONGER FAMILY NAME "));
    }
    QCOMPARE(observer.steps_,
        (QList<Step>{{1, 6, BrowseStep}, {2, 6, AnyCaseStep}, {3, 6, WordsStep}, {4, 6, OrderStep}, {5, 6, TrashStep},
            {6, 6, IdentityStep}}));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Migrations::latest());
    QCOMPARE(schemaOf(db), newSchema);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 3);

    // Once upgraded, a file opens without a step.
    RecordingObserver again;
    // A second opening must find the version already raised and announce nothing.
    Connection connection;
    connection.open(db.path(), &again);
    QVERIFY(again.steps_.isEmpty());
    QVERIFY(!Connection::needsUpgrade(db.path()));
}

// The steps are numbered by what is left and not by version: from version 2 the word index is step
// 1 of 4, and from version 5 there is one step of one.
void TestMigrations::upgradedFileFindsTheRecordsItHeld_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("made before the first step")
        << 0
        << QList<Step>{{1, 6, BrowseStep}, {2, 6, AnyCaseStep}, {3, 6, WordsStep}, {4, 6, OrderStep}, {5, 6, TrashStep},
               {6, 6, IdentityStep}};
    QTest::newRow("made without the word index")
        << 2 << QList<Step>{{1, 4, WordsStep}, {2, 4, OrderStep}, {3, 4, TrashStep}, {4, 4, IdentityStep}};
    QTest::newRow("made by the version before") << 5 << QList<Step>{{1, 1, IdentityStep}};
}

void TestMigrations::upgradedFileFindsTheRecordsItHeld()
{
    QFETCH(int, version);
    QFETCH(QList<Step>, steps);
    TestDatabase fresh;
    fresh.create();
    TestDatabase db;
    makeVersion(db, 5000, version);
    RecordingObserver observer;
    Connection connection;
    connection.open(db.path(), &observer);
    QCOMPARE(observer.steps_, steps);
    QCOMPARE(schemaOf(db), schemaOf(fresh));

    // Both words occur in each record, so the whole file is found; the line at the front is the
    // one with the highest number.
    Find::Result found = Find::run(connection, {QStringLiteral("NAME"), QStringLiteral("STATE")});
    QCOMPARE(Find::totalText(found), QStringLiteral("5,000 found"));
    QCOMPARE(found.lines.front().serialNumber, 5000);
    // Records 4000 to 4999 are in CITY 4, yet a single line is expected. The number in the query
    // must not be matched against the text of the city; the words listed below for record 4 hold
    // no digits either.
    found = Find::run(connection, {QStringLiteral("CITY"), QStringLiteral("4"), QStringLiteral("NAME")});
    QCOMPARE(found.lines.size(), std::size_t(1));
    QCOMPARE(found.lines.front().name, QStringLiteral("NAME 4 OF A LONGER FAMILY NAME"));
    // The words that the upgrade wrote are those that the triggers write.
    const QString wordsOf4 = QStringLiteral("SELECT group_concat(Word, '|') FROM MstRecoWords"
                                            " WHERE Bucket = 0 AND instr(Ids, char(%1 + 4)) > 0")
                                 .arg(qint64(WordIndex::PostingBase));
    // Record 4 appears in a word's Ids as the character PostingBase + 4. Numbers and the
    // salutation MR. are not among its words.
    const QVariant written = db.scalar(wordsOf4);
    QCOMPARE(written.toString(), QStringLiteral("A|CITY|FAMILY|LONGER|NAME|OF|STATE"));
    // A stays in the list although the name loses it, because the address of the record is A as
    // well. The words are taken from the whole record, not just from the changed column.
    db.exec(QStringLiteral("UPDATE MstReco SET Nm = 'X ' WHERE Id = 4"));
    QCOMPARE(db.scalar(wordsOf4).toString(), QStringLiteral("A|CITY|STATE|X"));
    // Putting the name back must give exactly what the upgrade wrote, so the two ways of filling
    // the index agree.
    db.exec(QStringLiteral("UPDATE MstReco SET Nm = 'NAME 4 OF A LONGER FAMILY NAME ' WHERE Id = 4"));
    QCOMPARE(db.scalar(wordsOf4), written);
}

// inTheWay names an object that is created before the upgrade and collides with one that a step
// makes; it is empty where the refusal has another cause. The number 1 is SQLite's general error
// code.
void TestMigrations::leavesTheFileAsItWas_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    // A table in the place of the new index makes the step fail half way.
    QTest::newRow("a step fails") << 0 << Refusal::StepFails << "MstReco_Browse" << qint64(1)
                                  << "there is already a table named MstReco_Browse";
    // A trigger in the place of the word index's last one: its table is made and the words
    // written before the step fails.
    QTest::newRow("the word index's step fails") << 2 << Refusal::StepFails << "MstReco_WordsChanged" << qint64(1)
                                                 << "trigger MstReco_WordsChanged already exists";
    QTest::newRow("a newer file") << 0 << Refusal::NewerFile << "" << SqlError::NewerFile
                                  << "the file was written by a newer version of Kalvora";
    QTest::newRow("cancelled") << 0 << Refusal::Cancelled << "" << SqlError::Interrupt
                               << "the upgrade of the file was cancelled";
    // From version 2 the word index is the first step to run, so this is the step that the
    // cancellation meets.
    QTest::newRow("cancelled while the words are written")
        << 2 << Refusal::Cancelled << "" << SqlError::Interrupt << "the upgrade of the file was cancelled";
}

void TestMigrations::leavesTheFileAsItWas()
{
    QFETCH(int, version);
    QFETCH(Refusal, refusal);
    QFETCH(QString, inTheWay);
    QFETCH(qint64, number);
    QFETCH(QString, description);
    TestDatabase db;
    makeVersion(db, 2000, version);
    RecordingObserver observer;
    // A table blocks an index of the same name. The other obstacle has to be a trigger, as that is
    // what the step creates; it hangs on another table and does nothing.
    if (inTheWay == QLatin1String("MstReco_Browse"))
        db.exec(QStringLiteral("CREATE TABLE MstReco_Browse (x)"));
    else if (!inTheWay.isEmpty())
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON MstPic BEGIN SELECT 1; END").arg(inTheWay));
    // One above the latest is the lowest version that this program must refuse.
    if (refusal == Refusal::NewerFile)
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(Migrations::latest() + 1));
    observer.cancel = refusal == Refusal::Cancelled;
    // The hash is taken after the obstacle and the version are in place, so it describes the file
    // exactly as open() finds it.
    const QByteArray before = fileHash(db.path());

    Connection connection;
    try {
        connection.open(db.path(), &observer);
        // Reaching this line means that open() threw nothing, which is a failure for each of the
        // rows.
        QFAIL("the file was opened");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.description().contains(description), qPrintable(error.description()));
    }
    // Closed first, so that the hash and the search for a journal see the file as the next program
    // would.
    connection.close();
    QCOMPARE(fileHash(db.path()), before);
    // A journal left behind would be rolled back into the file by the next program that opens it.
    QVERIFY(!QFile::exists(db.path() + QStringLiteral("-journal")));
}

void TestMigrations::readOnlyOlderFileIsReadWithoutUpgrade()
{
    TestDatabase db;
    makeVersion0(db, 10);
    QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner));
    const QByteArray before = fileHash(db.path());
    // The file is at version 0, but it cannot be written, so it must not count as one to upgrade.
    QVERIFY(!Connection::needsUpgrade(db.path()));
    {
        Connection connection;
        connection.open(db.path());
        // These are records 3 and 4, found without the index that the first step would have made.
        QCOMPARE(connection.execute(Queries::recordsOf(QStringLiteral("STATE 2"), QString())).recordCount(), 2);
        // Without the salutations' order, in the order of their numbers.
        Recordset salutations = connection.execute(Queries::latinSalutations());
        QCOMPARE(salutations.recordCount(), 5);
        QCOMPARE(salutations.value(QStringLiteral("Name")).toString(), QStringLiteral("MR."));
    }
    QCOMPARE(fileHash(db.path()), before);
    QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner));
}

// The salutations keep the order in which the lists showed them before the upgrade: their rows'.
void TestMigrations::upgradeKeepsTheSalutationsInTheOrderTheyWereRead()
{
    TestDatabase db;
    // Version 3 is the last one before the step that gives the salutations their order.
    makeVersion(db, 1, 3);
    db.exec(QStringLiteral("DELETE FROM MstInit WHERE InitId IN (1, 4)"));
    // Written again, 4 and then 1 go behind the rows that stayed. Read by row the list now ends
    // with DR. and MR., while by InitId MR. would come first, so the test can tell the two orders
    // apart.
    db.exec(QStringLiteral("INSERT INTO MstInit VALUES (4, 'DR.', 'MkW0'), (1, 'MR.', 'Jh')"));
    Connection connection;
    RecordingObserver observer;
    connection.open(db.path(), &observer);
    QStringList order;
    for (Recordset rows = connection.execute(Queries::latinSalutations()); !rows.eof(); rows.moveNext())
        order.append(rows.value(QStringLiteral("Name")).toString());
    QCOMPARE(order, (QStringList{"MRS.", "MISS", "MS.", "DR.", "MR."}));
}

// Two connections upgrade the same file. The second one does its work from within the first one's
// announcement of a step, so the first must not hold the file locked while it calls starting(),
// and must look at the version again before it runs the step.
void TestMigrations::stepRunByAnotherProgramMeanwhileIsNotRunAgain()
{
    TestDatabase db;
    makeVersion0(db, 10);
    RecordingObserver observer;
    RecordingObserver other;
    // Another program upgrades the file between this one's look at its version and its step.
    observer.onStart = [&] {
        // This connection reports to an observer of its own. With the first one, the hook would
        // call itself again for each step.
        Connection another;
        another.open(db.path(), &other);
    };
    Connection connection;
    connection.open(db.path(), &observer);
    // The second connection ran the whole list, so nothing was left for the first, and open() had
    // to return without an error even though it had announced a step.
    QCOMPARE(other.steps_.size(), qsizetype(Migrations::all().size()));
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Migrations::latest());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'MstReco_Browse'")).toInt(), 1);
}

void TestMigrations::withoutObserverTellsStandardError()
{
    TestDatabase db;
    makeVersion0(db, 1);
    QTemporaryFile captured;
    QVERIFY(captured.open());
    // Sends out what was written earlier, so that it does not land in the captured text.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, from which it is put back after the
    // upgrade.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    {
        Connection connection;
        connection.open(db.path());
    }
    // The flush must come before the descriptor is put back, or text still in the buffer would go
    // to the real standard error and be missing from the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The redirected descriptor shares its position with the file, which therefore stands at the
    // end of the text just written.
    captured.seek(0);
    // One line is expected for each step, with the same descriptions that an observer receives.
    QCOMPARE(QString::fromUtf8(captured.readAll()),
        QStringLiteral("kalvora: upgrading the directory file, step 1 of 6: an index for listing a state's records\n"
                       "kalvora: upgrading the directory file, step 2 of 6: indexes for suggesting cities and states "
                       "in any letter case\n"
                       "kalvora: upgrading the directory file, step 3 of 6: an index of the records' words, for "
                       "finding them as you type\n"
                       "kalvora: upgrading the directory file, step 4 of 6: the order of the salutations\n"
                       "kalvora: upgrading the directory file, step 5 of 6: the trash, and indexes for finding "
                       "records that look the same\n"
                       "kalvora: upgrading the directory file, step 6 of 6: an identity of the directory, for the "
                       "cards it exports\n"));
}

void TestMigrations::refusesASecondSqlite_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one library")
        << "2022-12-28 14:03:47 df5c253c0b3dd24916e4ec7cf77d3db5294cc9fd45ae7b9c5e82ad8197f3alt1"
        << "2022-12-28 14:03:47 df5c253c0b3dd24916e4ec7cf77d3db5294cc9fd45ae7b9c5e82ad8197f3alt1" << false;
    QTest::newRow("another library")
        << "2023-05-16 12:36:15 831d0fb2836b71c9bc51067c49fee4b8f18047814f2ff22d817d25195cf350b0"
        << "2022-12-28 14:03:47 df5c253c0b3dd24916e4ec7cf77d3db5294cc9fd45ae7b9c5e82ad8197f3alt1" << true;
    // A driver that gives no identification cannot be shown to be the same library, so it is
    // refused like a different one.
    QTest::newRow("driver gives none") << ""
                                       << "2022-12-28 14:03:47 df5c" << true;
}

// Compares two identification strings without opening a file. No exception means that they were
// accepted; otherwise the description must contain the linked library's string and name Qt's
// driver.
void TestMigrations::refusesASecondSqlite()
{
    QFETCH(QString, driver);
    QFETCH(QString, linked);
    QFETCH(bool, refused);
    try {
        Connection::requireSameSqlite(driver, linked);
        QVERIFY(!refused);
    } catch (const RecordError& error) {
        QVERIFY(refused);
        QVERIFY2(error.description().contains(linked), qPrintable(error.description()));
        QVERIFY2(error.description().contains(QStringLiteral("Qt's SQLite driver")), qPrintable(error.description()));
    }
}

void TestMigrations::windowUpgradesAnOlderFile()
{
    // The function given to the window prepares the database before the window opens it, so the
    // window meets a file at version 0.
    EntryWindow w([](TestDatabase& db) { makeVersion0(db, 5); });
    QVERIFY(w.loaded);
    // An upgrade that succeeds leaves no message for the user to answer.
    QVERIFY(w.dialogs.shown().isEmpty());
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("5  NAME 5 OF A LONGER FAMILY NAME "));
    QCOMPARE(w.db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Migrations::latest());
}

// Long enough on any machine for the dialog to show before the upgrade ends.
void TestMigrations::cancellingTheUpgradeDialogLeavesTheFile()
{
    QByteArray before;
    QString path;
    bool dialogShown = false;
    // Has to exist before the window, because the upgrade already runs while the window is being
    // made. The function notes whether the dialog announced step 1 of 6, which a file at version 0
    // must give.
    const CancelProgress cancel(
        [&](QProgressDialog& dialog) { dialogShown = dialog.labelText().contains(QStringLiteral("Step 1 of 6")); });
    EntryWindow w([&](TestDatabase& db) {
        makeVersion0(db, 600000);
        path = db.path();
        // Taken as soon as the file is made, before the window begins to upgrade it.
        before = fileHash(path);
    });
    QVERIFY(dialogShown);
    QVERIFY(!w.loaded);
    // Without its file the program cannot go on: it shows one message and ends.
    QVERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.shown().size(), 1);
    // The first sentence is the wording for an interrupted opening; the description after it adds
    // that the file was left as it was.
    QCOMPARE(w.dialogs.last().text,
        QStringLiteral("The directory file could not be opened: it was cancelled.\n\n"
                       "the upgrade of the file was cancelled; the file was left as it was"));
    // The database is closed before the file is hashed, so the comparison is not made while the
    // program still has it open.
    Module1::CloseDatabase();
    QCOMPARE(fileHash(path), before);
    QCOMPARE(w.db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
}

// The window and the progress dialog need a full GUI application, which this macro creates.
QTEST_MAIN(TestMigrations)
#include "test_migrations.moc"
