/*
 * Tests the import of the old program's tables and the copying and restoring of a directory's
 * file, on real files in a temporary folder. OldFile writes a small script in the place of
 * mdb-export along with the tables it prints, and MdbImport is pointed at that script. The tests
 * of refusals share one pattern: hash the database file, expect an exception whose text names the
 * reason, and hash again to see that not a byte changed. Those of backups copy a file, change one
 * side, restore, and compare hashes or read the records back. Each test has its own TestDatabase,
 * so their order does not matter.
 */
#include "support/FileBytes.h"
#include "support/TestDatabase.h"

#include "data/Backup.h"
#include "data/Connection.h"
#include "data/Find.h"
#include "data/RecordError.h"
#include "exchange/CsvImport.h"
#include "exchange/MdbImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Stands in for mdb-export: prints the table named last from FOLDER/<table>.csv, as mdb-export
// prints a table of the file, or fails as it fails for a table the file lacks.
const QByteArray StandIn = "#!/usr/bin/python3\n"
                           "import os, sys\n"
                           "args = sys.argv[1:]\n"
                           "assert args[:2] == ['-b', 'hex'], args\n"
                           "path = os.path.join(os.path.dirname(os.path.abspath(__file__)), args[-1] + '.csv')\n"
                           "if not os.path.exists(path):\n"
                           "    sys.stderr.write('Error: Table %s does not exist in this database.\\n' % args[-1])\n"
                           "    sys.exit(1)\n"
                           "sys.stdout.buffer.write(open(path, 'rb').read())\n";

// The old program's four tables in mdb-export's format: a header, text in double quotes (an
// embedded one doubled), nothing as an empty field without quotes, binary as hexadecimal digits.
struct OldFile {
    // The folder "mdb" inside the folder given, holding the script and one CSV file for each
    // table. Tests may remove a file from it to make that table missing.
    QDir folder;
    // Full path of the script, passed on as Options::mdbExport.
    QString program;

    explicit OldFile(const QString& where)
        : folder(where)
    {
        folder.mkpath(QStringLiteral("mdb"));
        // cd() moves the QDir itself, so the program's path and the files put() writes land in
        // "mdb" only from here on.
        folder.cd(QStringLiteral("mdb"));
        program = folder.filePath(QStringLiteral("mdb-export"));
        put(QStringLiteral("mdb-export"), StandIn);
        // A newly written file is not executable, and the script is started as a program. The read
        // right is needed as well, since the interpreter opens the file.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The numbers skip from 2 to 6, so an import that counted salutations by their position
        // would give PROF. the wrong one.
        put(QStringLiteral("MstInit.csv"),
            "InitId,InitDesc,InitDescH\n1,\"MR.\",\"Jh\"\n2,\"SMT.\",\"Jherh\"\n"
            "6,\"PROF.\",\"izks0\"\n");
        // One category with two sub-categories, a row for each. The doubled quote in the last text
        // stands for one: okf"kZd.
        put(QStringLiteral("CateDonetion.csv"),
            "Id,Descri,Id2,Descri2\n1,\"nkunkrk\",1,\"vkthou\"\n1,\"nkunkrk\",2,\"okf\"\"kZd\"\n");
        // The first record has a line break inside a quoted address, so a reader that splits at
        // line ends would see an extra row. Its email is an empty text and its Dist is nothing; in
        // the second record it is the other way round.
        put(QStringLiteral("MstReco.csv"),
            "Id,Init,InitId,Nm,Addres,City,State,Dist,Pin,Std,Phone,Mob,CategoryId1,CategoryId2,email,webside\n"
            "7,\"Jh\",1,\"jke izlkn \",\"12] xka/kh uxj\nt;iqj\",\"t;iqj \",\"jktLFkku "
            "\",,302001,141,2345678,9829012345,1,2,\"\",\"a.in\"\n"
            "40000,\"PROF.\",6,\"RAM \"\"R\"\" \",\"ADDR, 1 \",\"KOTA \",\"RAJ \",\"\",0,,,,0,0,,\n");
        // Twenty hexadecimal digits for the 10 bytes that PicLen names. The fifth byte is zero, so
        // a photo handled as a zero-terminated text would end after four.
        put(QStringLiteral("MstPic.csv"), "Code,Pic,PicLen\n7,FFD8FFE000104A464946,10\n");
    }
    // Writes one file into the folder, replacing what it held. A failure ends the program, because
    // a failed check of Qt Test here would merely return from this method and let the test go on
    // without its file.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    // Runs one import over a connection of its own, which is gone when this returns or throws, so
    // callers hash a file that this import no longer holds open. A refusal reaches them as
    // CsvImport::Failure.
    MdbImport::Summary import(const QString& database, bool append = false) const
    {
        Connection connection;
        connection.open(database);
        MdbImport::Options options;
        // No file of this name is written: the script looks at its first two arguments and at the
        // last, the table's name.
        options.path = folder.filePath(QStringLiteral("OLD.MDB"));
        options.mdbExport = program;
        options.append = append;
        return MdbImport::run(connection, options);
    }
};

// The values of a query's single column, in the query's order. A row is a map sorted by column
// name, so with two columns first() would give the alphabetically first, whichever was selected
// first.
QVariantList columns(TestDatabase& db, const QString& sql)
{
    QVariantList values;
    for (const QVariantMap& row : db.rows(sql))
        values.append(row.first());
    return values;
}

} // namespace

// The first four tests are about the import, the others about backups. Only the one with a data
// function runs more than once.
class TestOldFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theOldTablesComeAsTheyWere();
    void aDirectoryWithRecordsIsRefusedUnlessAppended();
    void appendedRecordsKeepWhatTheirNumbersMeant();
    void aMissingTableWritesNothing();
    void aBackupWhileAnotherConnectionWritesIsConsistent();
    void aDamagedOrForeignBackupIsRefusedAndTheFileKept_data();
    void aDamagedOrForeignBackupIsRefusedAndTheFileKept();
    void aRestoreKeepsTheCurrentFile();
    void aRestoreWaitsForNoWindow();
};

void TestOldFile::theOldTablesComeAsTheyWere()
{
    TestDatabase db;
    db.create();
    const OldFile old(db.folder());
    const MdbImport::Summary summary = old.import(db.path());
    // The range is the first and the last serial number, not a count: there are two records in
    // 7-40,000. The categories are counted by rows, so one category with two sub-categories makes
    // 2.
    QCOMPARE(MdbImport::summaryText(summary),
        QStringLiteral("2 records imported (serial numbers 7-40,000), 1 photo, 3 salutations, 2 categories"));
    const QList<QVariantMap> records = db.rows(QStringLiteral("SELECT * FROM MstReco ORDER BY Id"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].value("Id").toInt(), 7);
    QCOMPARE(records[0].value("Addres").toString(), QStringLiteral("12] xka/kh uxj\nt;iqj"));
    QCOMPARE(records[0].value("Nm").toString(), QStringLiteral("jke izlkn "));
    // Compared as a double because ten digits do not fit a 32-bit int; a double holds whole
    // numbers of this size exactly.
    QCOMPARE(records[0].value("Mob").toDouble(), 9829012345.0);
    QCOMPARE(records[0].value("CategoryId2").toInt(), 2);
    // An empty text in quotes is an empty text; an empty field without them is nothing.
    QCOMPARE(records[0].value("email").toString(), QString());
    // toString() gives an empty text for null as well, so isNull() is what tells the two apart.
    QVERIFY(!records[0].value("email").isNull());
    QVERIFY(records[0].value("Dist").isNull());
    // Into an empty directory the records keep their old numbers, gap included; the second does
    // not become 8.
    QCOMPARE(records[1].value("Id").toInt(), 40000);
    QCOMPARE(records[1].value("Nm").toString(), QStringLiteral("RAM \"R\" "));
    QCOMPARE(records[1].value("InitId").toInt(), 6);
    QVERIFY(records[1].value("Std").isNull());
    // The whole list is compared, so a salutation left over from before the import would fail here
    // too.
    QCOMPARE(columns(db, QStringLiteral("SELECT InitDesc FROM MstInit ORDER BY InitId")),
        (QVariantList{"MR.", "SMT.", "PROF."}));
    QCOMPARE(columns(db, QStringLiteral("SELECT Descri2 FROM CateDonetion ORDER BY Id2")),
        (QVariantList{"vkthou", "okf\"kZd"}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 7")).toByteArray(),
        QByteArray::fromHex("FFD8FFE000104A464946"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT PicLen FROM MstPic WHERE Code = 7")).toInt(), 10);
}

void TestOldFile::aDirectoryWithRecordsIsRefusedUnlessAppended()
{
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OWN "}, {"Addres", "A "}, {"City", "KOTA "}});
    // Taken after the directory's own record is stored, so what the hash guards is the file as the
    // import finds it.
    const QByteArray before = FileBytes::hash(db.path());
    const OldFile old(db.folder());
    try {
        old.import(db.path());
        QFAIL("the old records went into a directory that holds records");
    } catch (const CsvImport::Failure& failure) {
        // The refusal has to name the option that allows the import, so that the user learns the
        // way on.
        QVERIFY2(failure.reason().contains(QStringLiteral("--append")), qPrintable(failure.reason()));
    }
    QCOMPARE(FileBytes::hash(db.path()), before);
}

// When records are appended, their serial numbers, salutations and categories may already mean
// something else in the directory. The test sets up such clashes and checks that each reference
// still leads to the same text, whatever its new number.
void TestOldFile::appendedRecordsKeepWhatTheirNumbersMeant()
{
    TestDatabase db;
    db.create();
    // The same two texts as in the old file under other numbers: old category 1 is 4 here, and old
    // sub-category 1 is 9. Copied as they are, the numbers would point at nothing.
    db.exec(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (4, 'nkunkrk', 9, 'vkthou')"));
    db.addRecord({{"Id", 100}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OWN "}, {"Addres", "A "}, {"City", "KOTA "}});
    const OldFile old(db.folder());
    const MdbImport::Summary summary = old.import(db.path(), true);
    // The directory's highest number is 100, so the old 7 becomes 101 and the old 40000 becomes
    // 102; the gap between them is not kept.
    QCOMPARE(summary.firstSerialNumber, 101);
    QCOMPARE(summary.lastSerialNumber, 102);
    // MR. is the directory's own; PROF. is new to it; SMT. is added though no record uses it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT InitId FROM MstReco WHERE Id = 101")).toInt(), 1);
    // The new number is read from the record and followed to its text, since the test does not fix
    // which number PROF. receives.
    const int prof = db.scalar(QStringLiteral("SELECT InitId FROM MstReco WHERE Id = 102")).toInt();
    QCOMPARE(db.scalar(QStringLiteral("SELECT InitDesc FROM MstInit WHERE InitId = ?"), {prof}).toString(),
        QStringLiteral("PROF."));
    // The category is the directory's own (4); its sub-category okf"kZd new to it.
    const QVariantMap record
        = db.rows(QStringLiteral("SELECT CategoryId1, CategoryId2 FROM MstReco WHERE Id = 101")).first();
    QCOMPARE(record.value("CategoryId1").toInt(), 4);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Descri2 FROM CateDonetion WHERE Id = 4 AND Id2 = ?"),
                   {record.value("CategoryId2")})
                 .toString(),
        QStringLiteral("okf\"kZd"));
    // The photo has to follow its record from 7 to 101; under its old code it would belong to no
    // one.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Code FROM MstPic")).toInt(), 101);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 100")).toString(), QStringLiteral("OWN "));
}

void TestOldFile::aMissingTableWritesNothing()
{
    TestDatabase db;
    db.create();
    const QByteArray before = FileBytes::hash(db.path());
    const OldFile old(db.folder());
    // Removed after the constructor has written it. The script then exits with 1 and names the
    // table on its error output, while the other three tables can still be read, so the hash shows
    // whether any of them was stored before the failure.
    QFile::remove(old.folder.filePath(QStringLiteral("MstPic.csv")));
    try {
        old.import(db.path());
        QFAIL("a file without MstPic was imported");
    } catch (const CsvImport::Failure& failure) {
        QVERIFY2(failure.reason().contains(QStringLiteral("MstPic")), qPrintable(failure.reason()));
    }
    QCOMPARE(FileBytes::hash(db.path()), before);
}

void TestOldFile::aBackupWhileAnotherConnectionWritesIsConsistent()
{
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    {
        // One transaction for all 3000 pairs spares a commit for each. The photos alone come to 6
        // MB, enough that the copy is expected to take several steps and leave the writer time to
        // come in between.
        Connection filling;
        filling.open(db.path());
        Connection::Transaction write(filling);
        for (int i = 1; i <= 3000; ++i) {
            filling.run(
                QStringLiteral("INSERT INTO MstReco (Id, Nm, Addres, City) VALUES (?, ?, 'SOME ADDRESS', 'KOTA')"),
                {i, QStringLiteral("PERSON %1").arg(i)});
            filling.run(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, zeroblob(2000), 2000)"), {i});
        }
        write.commit();
    }
    // A record and its photo go in together: a copy that has one without the other is no snapshot.
    std::atomic<bool> stop = false;
    // Counts committed pairs. It and stop are atomic because the two threads share them without a
    // lock.
    std::atomic<int> written = 0;
    // The connection is opened inside the thread, as Qt allows a database connection to be used
    // only in the thread that created it.
    std::thread writer([&] {
        Connection saving;
        saving.open(db.path());
        // Goes on from the last number filled in above. stop is looked at between transactions
        // only, so the last pair is finished before the thread ends.
        for (int i = 3001; !stop; ++i) {
            Connection::Transaction write(saving);
            saving.run(
                QStringLiteral("INSERT INTO MstReco (Id, Nm, Addres, City) VALUES (?, 'NEW', 'A', 'KOTA')"), {i});
            saving.run(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, zeroblob(2000), 2000)"), {i});
            write.commit();
            ++written;
            QThread::msleep(1);
        }
    });
    // Waits for five commits, so the copy starts while the writer is known to be at work and not
    // still opening its connection.
    while (written < 5)
        QThread::msleep(1);
    const QString copy = db.folder() + QStringLiteral("/copy.db");
    int steps = 0;
    Backup::copy(db.path(), copy, {.copied = [&steps](int, int) { ++steps; }, .cancelled = {}});
    // The writer is stopped and joined before the first check: a failing QVERIFY returns at once,
    // and destroying a std::thread that is still joinable ends the program.
    stop = true;
    writer.join();
    // More than one step shows that the copy was made in pieces, with room for writes in between;
    // a copy in one go would prove little.
    QVERIFY(steps > 1);
    QCOMPARE(Backup::problemWith(copy), QString());
    Connection reading;
    reading.open(copy);
    QSqlQuery counts
        = reading.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM MstReco), (SELECT COUNT(*) FROM MstPic)"));
    QVERIFY(counts.next());
    // How many of the writer's pairs are in the copy depends on timing, so only the 3000 from
    // before are certain. The equal counts in the next check are what makes it a snapshot.
    QVERIFY(counts.value(0).toInt() >= 3000);
    QCOMPARE(counts.value(1).toInt(), counts.value(0).toInt());
    // Find's word index came along: every record is found by its city.
    QCOMPARE(Find::run(reading, {QStringLiteral("KOTA")}).total, counts.value(0).toInt());
}

void TestOldFile::aDamagedOrForeignBackupIsRefusedAndTheFileKept_data()
{
    // kind chooses how the test spoils the backup, and reason is a piece of the message that must
    // come back. A damaged page and a shortened file are reported with the same word.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a page damaged") << "damaged"
                                    << "damaged";
    QTest::newRow("cut short") << "cut"
                               << "damaged";
    QTest::newRow("no database") << "text"
                                 << "no SQLite database";
    QTest::newRow("another program's database") << "foreign"
                                                << "no Kalvora directory";
    QTest::newRow("a newer version's") << "newer"
                                       << "a newer version";
}

void TestOldFile::aDamagedOrForeignBackupIsRefusedAndTheFileKept()
{
    KALVORA_FILE_ONLY();
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestDatabase db;
    db.create();
    {
        Connection filling;
        filling.open(db.path());
        Connection::Transaction write(filling);
        // Enough records that the file reaches well past the pages overwritten below and is still
        // a database in part when halved.
        for (int i = 1; i <= 400; ++i)
            filling.run(
                QStringLiteral("INSERT INTO MstReco (Id, Nm, Addres, City) VALUES (?, ?, 'SOME ADDRESS', 'KOTA')"),
                {i, QStringLiteral("PERSON %1").arg(i)});
        write.commit();
    }
    const QString backup = db.folder() + QStringLiteral("/backup.db");
    Backup::copy(db.path(), backup);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (kind == QStringLiteral("damaged")) {
        // The second page onwards: the first of the tables' pages.
        file.seek(4096);
        // Overwrites bytes 4096 to 16383, three pages of 4096. The first page with SQLite's header
        // stays whole, so the file still looks like a database and the damage lies deeper.
        file.write(QByteArray(3 * 4096, '\x5A'));
    } else if (kind == QStringLiteral("cut")) {
        // The header and the first pages remain, but the pages of the second half are gone.
        file.resize(file.size() / 2);
    } else if (kind == QStringLiteral("text")) {
        file.resize(0);
        file.write("Name,City\nRAM,KOTA\n");
    }
    // Closing writes out what QFile still buffers, so that restore() meets the file in its spoiled
    // state.
    file.close();
    if (kind == QStringLiteral("foreign") || kind == QStringLiteral("newer")) {
        // The other two kinds are sound SQLite files with the wrong content, so they are made from
        // nothing in place of the copy.
        QFile::remove(backup);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(backup);
        QVERIFY(other.open());
        QSqlQuery make(other);
        if (kind == QStringLiteral("foreign")) {
            QVERIFY(make.exec(QStringLiteral("CREATE TABLE Contacts (Name TEXT)")));
        } else {
            // The four tables bear the directory's names, so the version, 999, is what remains to
            // be refused and not a foreign file.
            for (const char* table : {"MstReco (Id)", "MstInit (InitId)", "CateDonetion (Id)", "MstPic (Code)"})
                QVERIFY(make.exec(QStringLiteral("CREATE TABLE %1").arg(QLatin1String(table))));
            QVERIFY(make.exec(QStringLiteral("PRAGMA user_version = 999")));
        }
        other.close();
        // removeDatabase() expects that no QSqlDatabase still refers to the connection, so the
        // handle is emptied first. The name "other" is then free for the next row of data.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    const QByteArray before = FileBytes::hash(db.path());
    try {
        Backup::restore(backup, db.path());
        QFAIL("the backup was restored");
    } catch (const RecordError& error) {
        QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
    }
    QCOMPARE(FileBytes::hash(db.path()), before);
    // The folder must hold the directory's file alone: neither a half-made copy nor a kept earlier
    // file may stay behind after a refusal.
    QCOMPARE(QDir(db.folder() + QStringLiteral("/kalvora")).entryList(QDir::Files), QStringList{"Kalvora.db"});
}

void TestOldFile::aRestoreKeepsTheCurrentFile()
{
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    db.addRecord(
        {{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "IN THE BACKUP "}, {"Addres", "A "}, {"City", "KOTA "}});
    const QString backup = db.folder() + QStringLiteral("/backup.db");
    Backup::copy(db.path(), backup);
    // Stored after the backup was made, so this record tells the two states apart: it must be in
    // the kept file and missing from the restored one.
    db.addRecord({{"Id", 2}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "AFTER IT "}, {"Addres", "A "}, {"City", "KOTA "}});
    const QByteArray before = FileBytes::hash(db.path());
    // restore() returns the path of the file it set aside, whose bytes must be those from just
    // before the restore.
    const QString kept = Backup::restore(backup, db.path());
    QVERIFY2(QFileInfo(kept).fileName().startsWith(QStringLiteral("Kalvora.db.before-restore-")), qPrintable(kept));
    QCOMPARE(FileBytes::hash(kept), before);
    // Compared before a connection opens the restored file again, so nothing has worked on it
    // since the restore.
    QCOMPARE(FileBytes::hash(db.path()), FileBytes::hash(backup));
    Connection reading;
    reading.open(db.path());
    // All names in one text: with the later record still there it would read "IN THE BACKUP ,AFTER
    // IT ".
    QSqlQuery names = reading.run(QStringLiteral("SELECT group_concat(Nm) FROM MstReco"));
    QVERIFY(names.next());
    QCOMPARE(names.value(0).toString(), QStringLiteral("IN THE BACKUP "));
}

void TestOldFile::aRestoreWaitsForNoWindow()
{
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    const QString backup = db.folder() + QStringLiteral("/backup.db");
    Backup::copy(db.path(), backup);
    // Makes the directory differ from its backup; without it the last comparison would hold even
    // if nothing had been restored.
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "NEW "}, {"Addres", "A "}, {"City", "KOTA "}});
    const QByteArray before = FileBytes::hash(db.path());
    {
        // Stands for an open window on this file until the block ends. It needs a name, as an
        // unnamed object would be destroyed at the end of its own line.
        const Backup::WindowsHold windows(db.path());
        try {
            Backup::restore(backup, db.path());
            QFAIL("the file was restored under an open window");
        } catch (const RecordError& error) {
            QVERIFY2(error.description().contains(QStringLiteral("window")), qPrintable(error.description()));
        }
        QCOMPARE(FileBytes::hash(db.path()), before);
    }
    // The same call succeeds once the hold is gone, which shows that the hold alone was the reason
    // for the refusal.
    Backup::restore(backup, db.path());
    QCOMPARE(FileBytes::hash(db.path()), FileBytes::hash(backup));
}

// Runs the tests under QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestOldFile)
#include "test_oldfile.moc"
