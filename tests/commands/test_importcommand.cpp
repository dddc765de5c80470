/*
 * Runs import, backup, restore and import-mdb in the built program and checks what they leave in
 * the database and on disk. dump() turns all records and photos into one text, so a state before
 * and after can be compared, and FileBytes does the same for whole files. The database may be a
 * file or a PostgreSQL server: onServer() picks the SQL where the two differ. In the tests for
 * failed or refused work, the state is taken before the command runs and must be the same
 * afterwards.
 */
#include "support/FileBytes.h"
#include "support/TestDatabase.h"

#include "data/Backup.h"
#include "data/Connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run kalvora(
    const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KALVORA_EXECUTABLE), arguments);
    // Also false when the program never started. The test program ends here, as no result could be
    // judged.
    if (!process.waitForFinished(60000))
        qFatal("kalvora %s did not finish", qPrintable(arguments.join(u' ')));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Every record's columns, and every photo, in serial-number order.
QString dump(TestDatabase& db)
{
    QStringList lines;
    // Selects every column, so a column added to the table later is compared without a change
    // here.
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT * FROM MstReco ORDER BY Id"))) {
        // A QVariantMap is walked in key order, so the text does not depend on the order of the
        // table's columns. NULL is spelled out: an empty email gives "email=", a null one
        // "email=NULL".
        QStringList values;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values.append(it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString()));
        lines.append(values.join(u'|'));
    }
    // PostgreSQL's encode gives small hexadecimal digits and SQLite's hex capitals; upper() makes
    // the two dumps alike.
    const QString hex
        = TestDatabase::onServer() ? QStringLiteral("upper(encode(Pic, 'hex'))") : QStringLiteral("hex(Pic)");
    for (const QVariantMap& row :
        db.rows(QStringLiteral("SELECT Code, %1 AS Pic, PicLen FROM MstPic ORDER BY Code").arg(hex)))
        lines.append(
            QStringLiteral("photo %1 %2 %3")
                .arg(row.value("Code").toString(), row.value("Pic").toString(), row.value("PicLen").toString()));
    return lines.join(u'\n');
}

} // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsTheMappingBeforeTheSummary();
    void wrongUseImportsNothing_data();
    void wrongUseImportsNothing();
    void aKillPartWayLeavesTheFileAsItWas();
    void ourExportComesBackAsItWent();
    void backupAndRestore();
    void importMdbWithoutMdbExportSaysSo();
};

void TestImportCommand::printsTheMappingBeforeTheSummary()
{
    TestDatabase db;
    db.create();
    // The headers are not the program's field names, so the columns have to be recognised: Cell as
    // the mobile number, for example. The second row has no title, and that is what gets it
    // refused.
    const QString csv = FileBytes::write(db.folder() + QStringLiteral("/phone.csv"),
        "First Name;Last Name;Title;Street;Town;Cell;Phone\r\nRAM;KUMAR;Mr;A;KOTA;98290-12345;0744 2345678\r\n"
        "SITA;DEVI;;B;AGRA;;\r\n");
    // "Phone=" with nothing after the sign takes the column away from the field that would
    // otherwise read it.
    const Run run = kalvora({QStringLiteral("import"), QStringLiteral("--map"), QStringLiteral("Phone="), csv});
    // One row went in and one was refused, which is neither full success nor wrong use.
    QCOMPARE(run.exitCode, 2);
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines[0], csv + QStringLiteral(": UTF-8, semicolon-separated; the columns read:"));
    QVERIFY2(lines.contains(QStringLiteral("  Mobile       <- \"Cell\"")), qPrintable(run.out));
    QVERIFY2(lines.contains(QStringLiteral("  not read: \"Phone\"")), qPrintable(run.out));
    // The output ends with a line end, so the split leaves an empty last element and the summary
    // is the one before it.
    QCOMPARE(lines[lines.size() - 2],
        QStringLiteral("1 imported (serial number 1), 1 refused, see %1.rejects.csv").arg(csv));
    // 98290-12345 is stored as a number, without its hyphen.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Mob FROM MstReco")).toDouble(), 9829012345.0);
    // The file has a phone number for RAM, but its column was mapped away, so 0 is stored.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Phone FROM MstReco")).toDouble(), 0.0);

    const QString rejects = db.folder() + QStringLiteral("/refused.csv");
    // The first run has already stored RAM, so look-alikes are allowed, and the default salutation
    // fills SITA's empty title. Both rows would then go in, with the serial numbers 2 and 3 that
    // follow the 1 in use.
    const Run again = kalvora({QStringLiteral("import"), QStringLiteral("--map"), QStringLiteral("Phone="),
        QStringLiteral("--dry-run"), QStringLiteral("--allow-look-alikes"), QStringLiteral("--rejects"), rejects,
        QStringLiteral("--default-salutation"), QStringLiteral("MRS."), csv});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.endsWith(QStringLiteral("2 would be imported (serial numbers 2-3), 0 refused\n")),
        qPrintable(again.out));
    // A dry run with nothing refused leaves no rejects file.
    QVERIFY(!QFile::exists(rejects));
    // Still the one record of the first run: the dry run counted but stored nothing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstReco")).toInt(), 1);
}

void TestImportCommand::wrongUseImportsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{} << "name one CSV file";
    QTest::newRow("a file that is not there") << QStringList{"missing.csv"} << "cannot read";
    // The field stands left of the sign and the file's column right of it. Mobile is a field, so
    // only Handy is at fault.
    QTest::newRow("a column the file lacks")
        << QStringList{"--map", "Mobile=Handy", "in.csv"} << "the file has no column 'Handy'";
    // The other way round: City is a column of the file, but Birthday is no field.
    QTest::newRow("a field that is none")
        << QStringList{"--map", "Birthday=City", "in.csv"} << "'Birthday' is no field";
    QTest::newRow("an unknown default salutation")
        << QStringList{"--default-salutation", "SIR", "in.csv"} << "the default salutation SIR is not in the list";
    // Writing the refused rows to this path would destroy the input, so the command has to stop
    // before it opens the file for writing.
    QTest::newRow("the rejects in the input's place") << QStringList{"--rejects", "in.csv", "in.csv"}
                                                      << "the rejects file cannot take the place of the file imported";
    QTest::newRow("no name column") << QStringList{"--map", "Name=", "in.csv"} << "no column gives the name";
}

void TestImportCommand::wrongUseImportsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestDatabase db;
    db.create();
    // This file would import without trouble, so a failure comes from the arguments alone.
    FileBytes::write(db.folder() + QStringLiteral("/in.csv"), "Name,Salutation,Address,City\nRAM,MR.,A,KOTA\n");
    // The rows name files without a folder because the folder is known only once the database
    // exists. The value after --rejects is completed in the same way.
    for (QString& argument : arguments) {
        if (argument.endsWith(QStringLiteral(".csv")))
            argument = db.folder() + u'/' + argument;
    }
    // Whole files are compared, so even a write that changes no record would show.
    const QByteArray before = FileBytes::read(db.path());
    const QByteArray input = FileBytes::read(db.folder() + QStringLiteral("/in.csv"));
    const Run run = kalvora(QStringList{QStringLiteral("import")} + arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(FileBytes::read(db.path()), before);
    // Matters most for the row that names the input as its own rejects file.
    QCOMPARE(FileBytes::read(db.folder() + QStringLiteral("/in.csv")), input);
}

// Kills an import in the middle of its transaction and checks that records, word index and folder
// are as they were before it began.
void TestImportCommand::aKillPartWayLeavesTheFileAsItWas()
{
    TestDatabase db;
    db.create();
    // A record of its own lets the comparison show that old data survives, not merely that the
    // table is empty again.
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OWN "}, {"Addres", "A "}, {"City", "KOTA "}});
    QByteArray bytes = "Name,Salutation,Address,City,Mobile\n";
    // So many rows keep the import busy well past the longest wait before the kill.
    for (int i = 0; i < 300000; ++i)
        bytes += "PERSON " + QByteArray::number(i) + ",MR.,SOME ADDRESS " + QByteArray::number(i) + ",KOTA,"
            + QByteArray::number(9000000000LL + i) + "\n";
    const QString csv = FileBytes::write(db.folder() + QStringLiteral("/big.csv"), bytes);
    const QString before = dump(db);
    // The file's word index is kept by its own triggers; a server keeps none yet.
    const QString wordIndex = TestDatabase::onServer()
        ? QStringLiteral("SELECT 0")
        : QStringLiteral(
            "SELECT (SELECT Chunk FROM MstRecoWordsTail) || ':' ||"
            " coalesce((SELECT group_concat(Bucket || ' ' || Word || ' ' || Ids, '|') FROM MstRecoWords), '')");
    // In the query, coalesce is needed because group_concat gives NULL when there are no words,
    // and joining NULL to a text makes the whole text NULL.
    const QVariant wordsBefore = db.scalar(wordIndex);
    // SQLite names its rollback journal after the database file with this ending.
    const QString journal = db.path() + QStringLiteral("-journal");
    // The file's transaction writes its journal; a server's first takes the writers' lock.
    auto writing = [&] {
        // The size is 0 for a journal that is not there as well as for an empty one, so this is
        // true only once something has been written to it.
        if (!TestDatabase::onServer())
            return QFileInfo(journal).size() > 0;
        // Only a granted lock counts, not one still waited for. PostgreSQL folds unquoted names to
        // small letters, hence mstreco.
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks AS l JOIN pg_class AS c ON c.oid = l.relation"
                                        " WHERE c.relname = 'mstreco' AND l.mode = 'ExclusiveLock' AND l.granted"))
                   .toLongLong()
            > 0;
    };

    // Started directly, since kalvora() would wait for the end and leave no moment for the kill.
    QProcess import;
    import.start(QStringLiteral(KALVORA_EXECUTABLE), {QStringLiteral("import"), csv});
    QVERIFY(import.waitForStarted());
    // Killed at a random moment once the transaction is writing.
    QTRY_VERIFY_WITH_TIMEOUT(writing(), 20000);
    // Waits between 200 and 1699 milliseconds, so repeated runs hit different points of the
    // import.
    QThread::msleep(200 + QRandomGenerator::global()->bounded(1500));
    // An import that had already finished would make the kill prove nothing, so the test fails
    // here instead of passing by luck.
    QCOMPARE(import.state(), QProcess::Running);
    ::kill(pid_t(import.processId()), SIGKILL);
    QVERIFY(import.waitForFinished(10000));
    // SIGKILL cannot be caught, so the program had no chance to tidy up: recovery rests on the
    // database alone.
    QCOMPARE(import.exitStatus(), QProcess::CrashExit);

    // SQLite rolls back a journal left by a dead process when the file is next read, so this query
    // already sees the restored file.
    if (!TestDatabase::onServer())
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(dump(db), before);
    QCOMPARE(db.scalar(wordIndex), wordsBefore);
    // The refused rows' file must not appear for an import that never finished.
    QVERIFY(!QFile::exists(csv + QStringLiteral(".rejects.csv")));
}

// Exports three records, imports them into an empty database and exports again. Both the two dumps
// and the two CSV files have to agree.
void TestImportCommand::ourExportComesBackAsItWent()
{
    // Declared outside the inner scope because the CSV file and the photos are still needed after
    // the first database has gone.
    QTemporaryDir work;
    const QString first = work.filePath(QStringLiteral("first.csv"));
    const QString second = work.filePath(QStringLiteral("second.csv"));
    QString records;
    {
        TestDatabase db;
        db.create();
        // Record 2 refers to the categories 3 and 7. The same row is put into the second database
        // by hand below, before the import.
        db.exec(
            QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (3, 'nkunkrk', 7, 'vkthou')"));
        // The comma, line break and quotation marks in the address have to survive CSV quoting.
        db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "RAM KUMAR "},
            {"Addres", "12, MG ROAD\nNEAR \"TEMPLE\" "}, {"City", "JAIPUR "}, {"State", "RAJASTHAN "},
            {"Dist", "JAIPUR "}, {"Pin", 302001.0}, {"Std", 141.0}, {"Phone", 2345678.0}, {"Mob", 9829012345.0},
            {"CategoryId1", 0}, {"CategoryId2", 0}, {"email", ""}, {"webside", ""}});
        // Kruti Dev text has to return in the very same codes, and this record also carries the
        // photo and both categories.
        db.addRecord({{"Id", 2}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "jke izlkn "}, {"Addres", "xka/kh uxj "},
            {"City", "t;iqj "}, {"State", "jktLFkku "}, {"Dist", "t;iqj "}, {"Pin", 302001.0}, {"Std", 0.0},
            {"Phone", 0.0}, {"Mob", 9414000001.0}, {"CategoryId1", 3}, {"CategoryId2", 7}, {"email", "jr@example.com "},
            {"webside", "example.com "}});
        // Values that are close to nothing: a lone hyphen, a lone space, zeros and empty texts.
        // Each must come back as stored and not as NULL.
        db.addRecord({{"Id", 3}, {"Init", "MRS."}, {"InitId", 2}, {"Nm", "SITA "}, {"Addres", "- "}, {"City", "AGRA "},
            {"State", "UTTAR PRADESH "}, {"Dist", " "}, {"Pin", 0.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 0.0},
            {"CategoryId1", 0}, {"CategoryId2", 0}, {"email", ""}, {"webside", ""}});
        db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (2, ?, 6)"),
            {QByteArray("\xFF\xD8\xFF\xE0\x01\x02")});
        // Taken while the first database still exists; the text is all that is kept of it.
        records = dump(db);
        const Run exported = kalvora({QStringLiteral("export"), QStringLiteral("--output"), first,
            QStringLiteral("--photos"), work.filePath(QStringLiteral("photos"))});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    }
    TestDatabase empty;
    empty.create();
    empty.exec(
        QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (3, 'nkunkrk', 7, 'vkthou')"));
    // No option names the photos: the import finds them through the paths in the Photo column, so
    // their folder must still be there.
    const Run imported = kalvora({QStringLiteral("import"), first});
    // On failure the message includes the rejects file, which tells why a row was refused.
    QVERIFY2(imported.exitCode == 0,
        qPrintable(imported.out + imported.err + QString::fromUtf8(FileBytes::read(first + ".rejects.csv"))));
    QCOMPARE(dump(empty), records);
    // Uses the same photo folder as the first export, because the paths are part of the CSV and
    // another folder would make the files differ.
    const Run again = kalvora({QStringLiteral("export"), QStringLiteral("--output"), second, QStringLiteral("--photos"),
        work.filePath(QStringLiteral("photos"))});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(QString::fromUtf8(FileBytes::read(second)), QString::fromUtf8(FileBytes::read(first)));
}

void TestImportCommand::backupAndRestore()
{
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "KEPT "}, {"Addres", "A "}, {"City", "KOTA "}});
    const QString backup = db.folder() + QStringLiteral("/backup.db");
    const Run backedUp = kalvora({QStringLiteral("backup"), backup});
    QCOMPARE(backedUp.exitCode, 0);
    QCOMPARE(backedUp.out, QStringLiteral("The directory was copied to %1 and the copy checked.\n").arg(backup));
    // The name is taken by the first backup, so a second one is refused. The check on the next
    // line then still finds the backup good.
    QCOMPARE(kalvora({QStringLiteral("backup"), backup}).exitCode, 1);
    QCOMPARE(kalvora({QStringLiteral("restore"), QStringLiteral("--check"), backup}).exitCode, 0);
    // Added after the backup, so a restore has to lose it.
    db.addRecord({{"Id", 2}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "LATER "}, {"Addres", "A "}, {"City", "KOTA "}});
    const QByteArray current = FileBytes::read(db.path());
    {
        // Stands in for an open window until the end of this block; the restore after it can
        // succeed only because the hold has gone by then.
        const Backup::WindowsHold window(db.path());
        const Run refused = kalvora({QStringLiteral("restore"), backup});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("a Kalvora window has the directory file open")),
            qPrintable(refused.err));
        QCOMPARE(FileBytes::read(db.path()), current);
    }
    const Run restored = kalvora({QStringLiteral("restore"), backup});
    QCOMPARE(restored.exitCode, 0);
    const QStringList kept
        = QDir(db.folder() + QStringLiteral("/kalvora")).entryList({QStringLiteral("Kalvora.db.before-restore-*")});
    // Exactly one, so the refused attempt above set no copy aside.
    QCOMPARE(kept.size(), 1);
    // The replaced file is kept byte for byte, with the later record in it, so a restore can
    // itself be undone.
    QCOMPARE(FileBytes::read(db.folder() + QStringLiteral("/kalvora/") + kept.first()), current);
    // Read afresh: the test's own reader still has the file that was replaced.
    Connection reading;
    reading.open(db.path());
    QSqlQuery names = reading.run(QStringLiteral("SELECT group_concat(Nm) FROM MstReco"));
    QVERIFY(names.next());
    // The query joins all names with commas, so a surviving second record would show as "KEPT
    // ,LATER ".
    QCOMPARE(names.value(0).toString(), QStringLiteral("KEPT "));
}

void TestImportCommand::importMdbWithoutMdbExportSaysSo()
{
    TestDatabase db;
    db.create();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A path inside the test's folder where nothing was made, so the result is the same whether or
    // not mdbtools is installed on the machine.
    environment.insert(QStringLiteral("KALVORA_MDB_EXPORT"), db.folder() + QStringLiteral("/no-such-program"));
    const Run run = kalvora({QStringLiteral("import-mdb"), db.folder() + QStringLiteral("/OLD.MDB")}, environment);
    QCOMPARE(run.exitCode, 1);
    // OLD.MDB does not exist either, but the message has to name the tool to install.
    QVERIFY2(run.err.contains(QStringLiteral("install mdbtools")), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "test_importcommand.moc"
