// Moving a directory between its file and a server, and a server's backup and restore, through
// the commands an office runs.
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "data/Transfer.h"
#include "support/FileBytes.h"
#include "support/PostgresServer.h"
#include "support/Program.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every table the program keeps, with a total order of its rows for reading them back.
const QList<std::pair<QString, QString>> Tables = {
    {QStringLiteral("MstReco"), QStringLiteral("Id")},
    {QStringLiteral("MstInit"), QStringLiteral("InitId, InitDesc")},
    {QStringLiteral("MstInitOrder"), QStringLiteral("InitId")},
    {QStringLiteral("CateDonetion"), QStringLiteral("Id, Id2")},
    {QStringLiteral("MstPic"), QStringLiteral("Code")},
    {QStringLiteral("MstRecoTrash"), QStringLiteral("Id")},
    {QStringLiteral("MstPicTrash"), QStringLiteral("Code")},
    {QStringLiteral("MstRecoEmptied"), QStringLiteral("Id")},
    {QStringLiteral("MstDirectory"), QStringLiteral("Uid")},
    {QStringLiteral("MstRecoLooks"), QStringLiteral("Id")},
};

// The top of the signed 64-bit range, 2^63 - 1. As a double it would round up to
// 9223372036854775808, so a row with this Id shows whether serial numbers stay whole integers all
// the way.
constexpr qint64 LargestSerial = 9223372036854775807;

// 660,000 bytes of every value, in no repeating run.
QByteArray photo()
{
    // Left unset because the loop below writes each byte.
    QByteArray bytes(660000, Qt::Uninitialized);
    // A fixed start gives the same bytes at each call, so movedToTheServerAndBack can call photo()
    // again and compare its hash with the one the server works out.
    quint32 x = 12345;
    for (char& byte : bytes) {
        x = x * 1103515245 + 12345;
        // The product wraps at 32 bits, as unsigned arithmetic may. Bits 16 to 23 are taken
        // because the lowest bits of such a sequence repeat after a few steps. The first x becomes
        // 3554416254, which gives the byte 220.
        byte = char(x >> 16);
    }
    return bytes;
}

// A directory file of awkward values: trailing spaces, Kruti Dev, NULLs, the largest serial
// number, a large photo, a reordered salutation, the trash and what was emptied from it.
void fillAwkward(TestDatabase& file)
{
    // The statements below insert into the tables and change rows that are already there, so this
    // comes first.
    file.create();
    // Nm is five bytes, two of them trailing spaces. State is NULL for the fault that makes it
    // empty, email is empty beside a NULL webside so that the two are told apart, and Mob is too
    // large for 32 bits.
    file.exec(QStringLiteral("INSERT INTO MstReco (Id, Init, InitId, Nm, Addres, City, State, Dist, Pin, Std, Phone, "
                             "Mob, CategoryId1, CategoryId2, email, webside) VALUES "
                             "(?, 'Jh ', 1, 'jke  ', '12] egkRek xka/kh ekxZ¼', 'vkxjk ', NULL, NULL, 282001, 0.5, "
                             "NULL, 9876543210, 1, 2, '', NULL)"),
        {LargestSerial});
    // The second record sorts first by Id. It has a leading space, an empty City beside the other
    // row's 'vkxjk ', a negative fraction and a NULL Mob; the test with swapped values relies on
    // the two cities being different.
    file.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm, City, Pin, Mob) VALUES (7, ' LEADING', '', -1.25, NULL)"));
    file.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (7, ?, 660000)"), {photo()});
    // A salutation beyond the five a newly prepared database holds, with trailing spaces in both
    // texts.
    file.exec(QStringLiteral("INSERT INTO MstInit (InitId, InitDesc, InitDescH) VALUES (6, 'SHRI  ', 'Jh ')"));
    // Position 0 brings InitId 4 to the front, and 9 in the next statement puts the added InitId 6
    // last. movedToTheServerAndBack reads the salutations in this order.
    file.exec(QStringLiteral("UPDATE MstInitOrder SET Position = 0 WHERE InitId = 4"));
    file.exec(QStringLiteral("INSERT INTO MstInitOrder (InitId, Position) VALUES (6, 9)"));
    file.exec(
        QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (1, 'DONOR ', 1, 'nkunkrk ')"));
    file.exec(QStringLiteral("INSERT INTO MstRecoTrash (Id, Nm, City, Deleted) VALUES (9, 'xhrk ', 'DELHI', "
                             "'2026-12-01 10:00:00')"));
    // The length is given because the first byte is zero: taken as a C string, the value would be
    // empty.
    file.exec(QStringLiteral("INSERT INTO MstPicTrash (Code, Pic, PicLen) VALUES (9, ?, 3)"),
        {QByteArray("\x00\xff\x00", 3)});
    file.exec(QStringLiteral("INSERT INTO MstRecoEmptied (Id) VALUES (12)"));
    // A known Uid, which contentsOf reads back, so a move that gave the directory a new one would
    // show as a difference.
    file.exec(QStringLiteral("UPDATE MstDirectory SET Uid = '0123456789abcdef0123456789abcdef'"));
    // This is not row 7's own name and city, so a move that worked the value out again from the
    // record, rather than copying it, would show.
    file.exec(QStringLiteral("UPDATE MstRecoLooks SET NameCity = 'RAM|AGRA' WHERE Id = 7"));
}

// The rows of every table of a directory file in a total order, with each value's type, as text.
QStringList contentsOf(const QString& path)
{
    QStringList lines;
    // Qt keeps connections by name. The path in it keeps this one apart from the default
    // connection and from those to other files.
    const QString name = QStringLiteral("contents-") + path;
    {
        // The handle and its queries live in this block only, so that they are gone before
        // removeDatabase below; Qt warns of a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so that looking at a file cannot change it and a missing file is an error
        // rather than a new empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return {QStringLiteral("cannot open ") + path};
        for (const auto& [table, order] : Tables) {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT *, typeof(%1) FROM %2 ORDER BY %1").arg(order, table))) {
                lines.append(table + QStringLiteral(" missing"));
                continue;
            }
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i) {
                    const QVariant value = query.value(i);
                    // NULL is asked for first, since toString() would make it look like an empty
                    // text. A text becomes QString:[jke  ], where the brackets show the trailing
                    // spaces and the type name keeps a number apart from the same digits stored as
                    // text. A photo is shown by its SHA-256, which keeps 660,000 bytes to 64
                    // characters.
                    values.append(value.isNull() ? QStringLiteral("NULL")
                            : value.typeId() == QMetaType::QByteArray
                            ? QString::fromLatin1(
                                QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha256).toHex())
                            : QStringLiteral("%1:[%2]").arg(QString::fromLatin1(value.typeName()), value.toString()));
                }
                // The table's name and a space begin each line, so a filter for "MstPic " does not
                // match the lines of MstPicTrash.
                lines.append(table + u' ' + values.join(u'|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return lines;
}

// Runs the built program as a process of its own and returns its exit code and both outputs. A
// test that means another directory than the program's own choice puts --database into the
// arguments.
Run kalvora(const QStringList& arguments)
{
    return runProgram(QStringLiteral(KALVORA_EXECUTABLE), arguments, {}, withoutDisplay());
}

// A new database with the program's tables made, as a first connection makes them.
QString preparedDatabase(const QString& name)
{
    // The connection is opened only for the tables it makes and closes on return, so callers can
    // add rows or triggers before the program runs.
    const QString address = PostgresServer::freshDatabase(name);
    Connection connection;
    connection.open(address);
    return address;
}

// The number stays text, as the server's answer is read, so callers compare it with text. An
// answer without rows gives an empty string, which equals no number.
QString count(const QString& address, const QString& table)
{
    return PostgresServer::column(address, QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0);
}

// Tables that hold rows after a move, the word index's among them.
const QStringList Filled = {QStringLiteral("MstReco"), QStringLiteral("MstPic"), QStringLiteral("MstRecoLooks"),
    QStringLiteral("MstRecoWords"), QStringLiteral("CateDonetion")};

// How the server's planner counts them: the analyses run on each by hand, the rows it counts
// there and the rows it holds.
QStringList countedByThePlanner(const QString& address)
{
    // analyze_count leaves out the analyses autovacuum runs by itself, so background work on the
    // server does not disturb the figure. The cast to regclass folds the name to lower case, as
    // the server did when the table was made. A line reads "MstReco 1 analysed, 2 of 2".
    QStringList counted;
    for (const QString& table : Filled)
        counted += PostgresServer::column(address,
            QStringLiteral(
                "SELECT '%1 ' || analyze_count || ' analysed, ' || reltuples::bigint || ' of '"
                " || (SELECT count(*) FROM %1) FROM pg_stat_user_tables JOIN pg_class ON pg_class.oid = relid"
                " WHERE relid = '%1'::regclass")
                .arg(table));
    return counted;
}

// What countedByThePlanner must return after that many analyses, in the same order of tables. The
// count stands in both places, so an estimate that is off by one row fails.
QStringList countedAfter(const QString& address, int analyses)
{
    QStringList counted;
    for (const QString& table : Filled)
        counted += QStringLiteral("%1 %2 analysed, %3 of %3").arg(table).arg(analyses).arg(count(address, table));
    return counted;
}

} // namespace

// The tests share no members: each fills a file of its own and asks for a server database under a
// name no other test here uses. The data rows of one test do reuse its name, so they rely on
// freshDatabase handing out an empty database each time.
class TestPostgresMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movedToTheServerAndBack();
    // Qt Test pairs this with the slot of the same name without _data and runs that one once for
    // each row, so the two are renamed together.
    void faultInTheCopyRefused_data();
    void faultInTheCopyRefused();
    void targetWithRecordsRefused_data();
    void targetWithRecordsRefused();
    void serverBackupAndRestore();
    void cancelledMoveLeavesNothing_data();
    void cancelledMoveLeavesNothing();
    void tablesLongerThanAPageMovedWhole_data();
    void tablesLongerThanAPageMovedWhole();
    void fileOpenInAWindowRefused();
};

void TestPostgresMove::movedToTheServerAndBack()
{
    TestDatabase file;
    fillAwkward(file);
    // Read before the move, so that the comparison at the end is with the file as it was filled.
    const QStringList original = contentsOf(file.path());
    const QString address = PostgresServer::freshDatabase(QStringLiteral("moved"));

    const Run to = kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address});
    QVERIFY2(to.exitCode == 0, to.err.constData());
    // The two records of fillAwkward. The spaces belong to the text looked for, so a change to the
    // report's columns must be made here too.
    QVERIFY2(to.out.contains("MstReco          2 rows"), to.out.constData());
    QVERIFY2(to.err.contains("rows copied"), to.err.constData());
    // Counted once the copy is committed, so that the first searches are planned for its rows.
    QCOMPARE(countedByThePlanner(address), countedAfter(address, 1));

    // Read on the server past the program: the stored spaces, the photo's bytes, the numbers.
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT octet_length(Nm) FROM MstReco ORDER BY Id")),
        QStringList({QStringLiteral("8"), QStringLiteral("5")}));
    // The server hashes what it stored and Qt hashes a newly made photo(), so the check does not
    // pass through the program's own reading.
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT encode(sha256(Pic), 'hex') FROM MstPic")),
        QStringList(QString::fromLatin1(QCryptographicHash::hash(photo(), QCryptographicHash::Sha256).toHex())));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT max(Id) FROM MstReco")),
        QStringList(QString::number(LargestSerial)));
    // Both rows have a Pin, -1.25 and 282001; neither may arrive as NULL.
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Pin IS NULL FROM MstReco ORDER BY Id")),
        QStringList({QStringLiteral("false"), QStringLiteral("false")}));
    // InitId 4 leads by its position 0 and the added 'SHRI  ' ends the list with its spaces kept.
    QCOMPARE(
        PostgresServer::column(address,
            QStringLiteral("SELECT i.InitDesc FROM MstInit i JOIN MstInitOrder o USING (InitId) ORDER BY o.Position")),
        QStringList({QStringLiteral("DR."), QStringLiteral("MR."), QStringLiteral("MRS."), QStringLiteral("MISS"),
            QStringLiteral("MS."), QStringLiteral("SHRI  ")}));

    // And back into a new file: the same rows, values and types as the file it came from.
    TestDatabase back;
    // The file named here does not exist yet; of the second TestDatabase only the folder is used.
    const Run from = runProgram(QStringLiteral(KALVORA_EXECUTABLE),
        {QStringLiteral("--database"), back.folder() + QStringLiteral("/back.db"), QStringLiteral("migrate"),
            QStringLiteral("--from"), address},
        {}, withoutDisplay());
    QVERIFY2(from.exitCode == 0, from.err.constData());
    QCOMPARE(contentsOf(back.folder() + QStringLiteral("/back.db")), original);
    // The move must not leave its half-made file beside the finished one.
    QVERIFY(!QFileInfo::exists(back.folder() + QStringLiteral("/back.db.partial")));
}

void TestPostgresMove::faultInTheCopyRefused_data()
{
    // The fault is a PL/pgSQL statement that goes into the body of a trigger; the other column is
    // what the error message must then contain.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("trailing spaces lost")
        << QStringLiteral("NEW.Nm := rtrim(NEW.Nm);") << QStringLiteral("table MstReco, column Nm");
    // 9876543210 becomes 9876543211. Row 7 keeps its NULL, since NULL + 1 is NULL.
    QTest::newRow("a number changed") << QStringLiteral("NEW.Mob := NEW.Mob + 1;")
                                      << QStringLiteral("table MstReco, column Mob");
    QTest::newRow("NULL made empty") << QStringLiteral("NEW.State := coalesce(NEW.State, '');")
                                     << QStringLiteral("table MstReco, column State");
    // 255 minus a byte never equals that byte, so the photo is sure to change, by one byte of
    // 660,000. The name in lower case is how the server gives it, and the test looks for it to
    // choose the table.
    QTest::newRow("a photo's byte") << QStringLiteral("IF TG_TABLE_NAME = 'mstpic' THEN NEW.Pic := set_byte(NEW.Pic, "
                                                      "300000, 255 - get_byte(NEW.Pic, 300000)); END IF;")
                                    << QStringLiteral("table MstPic, column Pic");
    // Row 7 gets the other row's city and the other row gets the empty one. The column as a whole
    // still holds the same values, so only a comparison that keeps each row's values together
    // finds this, and the message names no column.
    QTest::newRow("two rows' values swapped")
        << QStringLiteral("NEW.City := CASE NEW.Id WHEN 7 THEN 'vkxjk ' ELSE '' END;")
        << QStringLiteral("table MstReco, the values of a row");
}

// A fault put into the copy on the server (a trigger that changes what is written) is caught by
// the comparison, which names where; the server is left empty.
void TestPostgresMove::faultInTheCopyRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    TestDatabase file;
    fillAwkward(file);
    // A trigger needs its table, so the tables must exist before the move begins.
    const QString address = preparedDatabase(QStringLiteral("faulty"));
    const QString table
        = fault.contains(QLatin1String("mstpic")) ? QStringLiteral("MstPic") : QStringLiteral("MstReco");
    // The function comes first because the trigger names it. The dollar quotes let the fault hold
    // single quotes as they are.
    PostgresServer::run(address,
        {QStringLiteral("CREATE FUNCTION fault() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %1 RETURN NEW; END $$")
                .arg(fault),
            QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION fault()")
                .arg(table)});
    const Run run = kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(told.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains("nothing was written"), run.err.constData());
    for (const QString& empty : {QStringLiteral("MstReco"), QStringLiteral("MstPic"), QStringLiteral("CateDonetion")})
        QCOMPARE(count(address, empty), QStringLiteral("0"));
    // Five are the salutations of a prepared database. The file has six, so a copy that stayed
    // would show here as well.
    QCOMPARE(count(address, QStringLiteral("MstInit")), QStringLiteral("5"));
}

void TestPostgresMove::targetWithRecordsRefused_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<QString>("told");
    QTest::newRow("a server's database") << true << QStringLiteral("name a new, empty database");
    QTest::newRow("the directory file") << false << QStringLiteral("move it aside first (mv ");
}

// A directory that holds a record is never written over: refused, and left as it was.
void TestPostgresMove::targetWithRecordsRefused()
{
    QFETCH(bool, toServer);
    QFETCH(QString, told);
    TestDatabase file;
    fillAwkward(file);
    const QString address = preparedDatabase(QStringLiteral("held"));
    // A single record is enough to make the server's database count as not empty.
    PostgresServer::run(address, {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'KEPT')")});
    const QByteArray fileBefore = FileBytes::hash(file.path());
    // With --to the server is the target, with --from the directory file is. Both hold records, so
    // either direction must be refused.
    const Run run
        = kalvora({QStringLiteral("migrate"), toServer ? QStringLiteral("--to") : QStringLiteral("--from"), address});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is not empty") && run.err.contains(told.toUtf8()), run.err.constData());
    // Both ends are checked whichever was the target, so the source must be unchanged too.
    QCOMPARE(
        PostgresServer::column(address, QStringLiteral("SELECT Nm FROM MstReco")), QStringList(QStringLiteral("KEPT")));
    QCOMPARE(FileBytes::hash(file.path()), fileBefore);
}

// A server's backup is a directory file checked as a file's; its restore replaces the server's
// contents whole, after keeping them in a file of their own.
void TestPostgresMove::serverBackupAndRestore()
{
    TestDatabase file;
    fillAwkward(file);
    const QStringList original = contentsOf(file.path());
    const QString address = PostgresServer::freshDatabase(QStringLiteral("saved"));
    QCOMPARE(kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address}).exitCode, 0);

    const QString copy = file.folder() + QStringLiteral("/server-copy.db");
    const Run backup = kalvora({QStringLiteral("--database"), address, QStringLiteral("backup"), copy});
    QVERIFY2(backup.exitCode == 0, backup.err.constData());
    // An empty answer means that no problem was found.
    QCOMPARE(Backup::problemWith(copy), QString());
    QCOMPARE(contentsOf(copy), original);

    // One row too many and one photo too few: the restore has to take away as well as bring back.
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (20, 'ADDED LATER')"),
            QStringLiteral("DELETE FROM MstPic")});
    const Run restore = kalvora({QStringLiteral("--database"), address, QStringLiteral("restore"), copy});
    QVERIFY2(restore.exitCode == 0, restore.err.constData());
    // Two analyses by now, the first from the move and the second from the restore.
    QCOMPARE(countedByThePlanner(address), countedAfter(address, 2));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Id FROM MstReco ORDER BY Id")),
        QStringList({QStringLiteral("7"), QString::number(LargestSerial)}));
    QCOMPARE(count(address, QStringLiteral("MstPic")), QStringLiteral("1"));
    // What it replaced is in the file it names.
    const QString kept = QString::fromUtf8(restore.out).section(QStringLiteral("kept as "), 1).trimmed();
    // The path is what follows "kept as " in the output, without the line's end. If the phrase is
    // missing the path is empty, this check fails and the output is shown.
    QVERIFY2(QFileInfo(kept).isFile(), restore.out.constData());
    QCOMPARE(Backup::problemWith(kept), QString());
    QCOMPARE(contentsOf(kept).filter(QStringLiteral("[ADDED LATER]")).size(), 1);
    // The photo was deleted before the restore, so the kept file has none. The space in the filter
    // leaves out the row of MstPicTrash.
    QCOMPARE(contentsOf(kept).filter(QStringLiteral("MstPic ")).size(), 0);

    // A damaged backup is refused before anything changes.
    const QString damaged
        = FileBytes::write(file.folder() + QStringLiteral("/damaged.db"), FileBytes::read(copy).left(5000));
    // With this row the server holds three records, while the backup has two. Three at the end
    // therefore shows that nothing was replaced.
    PostgresServer::run(address, {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (21, 'STAYS')")});
    const Run refused = kalvora({QStringLiteral("--database"), address, QStringLiteral("restore"), damaged});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("The directory on the server was left as it was"), refused.err.constData());
    QCOMPARE(count(address, QStringLiteral("MstReco")), QStringLiteral("3"));
}

void TestPostgresMove::cancelledMoveLeavesNothing_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::newRow("to a server") << true;
    QTest::newRow("from a server into a new file") << false;
}

// Cancel after the first rows: the target is as it was, on a server empty and no file half made.
void TestPostgresMove::cancelledMoveLeavesNothing()
{
    QFETCH(bool, toServer);
    TestDatabase file;
    fillAwkward(file);
    // Ids 100 to 299 add 200 records, clear of the Ids fillAwkward uses.
    for (int id = 100; id < 300; ++id)
        file.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (?, 'MANY')"), {id});
    const QString address = PostgresServer::freshDatabase(QStringLiteral("cancelled"));
    // The way back needs a filled server first; the way there starts from an empty one.
    if (!toServer)
        QCOMPARE(kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address}).exitCode, 0);
    const QString newFile = file.folder() + QStringLiteral("/new.db");
    int told = 0;
    // The move runs in this process because Cancel is a callback here. It is answered with yes
    // from the second report of copied rows on.
    const Backup::Progress progress{
        .copied = [&told](int, int) { ++told; }, .cancelled = [&told] { return told >= 2; }};
    try {
        Transfer::move(toServer ? file.path() : address, toServer ? address : newFile, progress);
        QFAIL("the move went on after Cancel");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), SqlError::Interrupt);
    }
    // Exactly two: after Cancel is answered with yes, no further progress may be reported.
    QCOMPARE(told, 2);
    if (toServer) {
        QCOMPARE(count(address, QStringLiteral("MstReco")), QStringLiteral("0"));
    } else {
        // The pattern also finds names that only begin with new.db, such as a partial file.
        QCOMPARE(QDir(file.folder()).entryList({QStringLiteral("new.db*")}), QStringList());
    }
}

void TestPostgresMove::tablesLongerThanAPageMovedWhole_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("photos");
    // The pages are 1,024 rows, 64 of photos: exactly full pages, and one row past them.
    QTest::newRow("full pages") << 2046 << 64;
    // With the two records of fillAwkward this makes 1,025 in MstReco, one more than a page of
    // 1,024. The row above makes 2,048, two full pages with nothing after them.
    QTest::newRow("one row past a page") << 1023 << 65;
}

// A table read page by page arrives whole, each way, its last page too.
void TestPostgresMove::tablesLongerThanAPageMovedWhole()
{
    QFETCH(int, records);
    QFETCH(int, photos);
    TestDatabase file;
    fillAwkward(file);
    // Counts from 100 up to the bound value, so 99 + records gives exactly that many rows: 2046
    // ends at Id 2145.
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO MstReco (Id, Nm, City) SELECT i, 'MANY ' || i, 'KOTA ' FROM n"),
        {99 + records});
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO MstPic (Code, Pic, PicLen) SELECT i, randomblob(40), 40 FROM n"),
        {99 + photos});
    // Read only after the inserts, since the bytes from randomblob differ in each run and are
    // known from the file alone.
    const QStringList original = contentsOf(file.path());
    const QString address = PostgresServer::freshDatabase(QStringLiteral("paged"));
    const Run to = kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address});
    QVERIFY2(to.exitCode == 0, to.err.constData());
    // The two records of fillAwkward are counted in, as is its one photo below.
    QCOMPARE(count(address, QStringLiteral("MstReco")), QString::number(records + 2));
    QCOMPARE(count(address, QStringLiteral("MstPic")), QString::number(photos + 1));
    const QString back = file.folder() + QStringLiteral("/back.db");
    QCOMPARE(kalvora({QStringLiteral("--database"), back, QStringLiteral("migrate"), QStringLiteral("--from"), address})
                 .exitCode,
        0);
    QCOMPARE(contentsOf(back), original);
}

// As a restore does, a move into an existing empty file waits until no window has it open.
void TestPostgresMove::fileOpenInAWindowRefused()
{
    TestDatabase file;
    fillAwkward(file);
    const QString address = PostgresServer::freshDatabase(QStringLiteral("windowed"));
    QCOMPARE(kalvora({QStringLiteral("migrate"), QStringLiteral("--to"), address}).exitCode, 0);
    const QString target = file.folder() + QStringLiteral("/empty.db");
    {
        // Opening makes the tables and no record, so the target exists but is empty. The block
        // closes it again before the file is hashed and the window's hold is taken.
        Connection made;
        made.open(target);
    }
    const QByteArray before = FileBytes::hash(target);
    // Both attempts use these same arguments, so the hold is the only difference between the
    // refusal and the success.
    const QStringList moveIn
        = {QStringLiteral("--database"), target, QStringLiteral("migrate"), QStringLiteral("--from"), address};
    {
        // Stands for an open window until the block ends; the second attempt must come after that.
        const Backup::WindowsHold window(target);
        const Run refused = kalvora(moveIn);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("a Kalvora window has the directory file open: close the windows, then move "
                                      "again. The directory file was left as it was."),
            refused.err.constData());
        QCOMPARE(FileBytes::hash(target), before);
    }
    const Run moved = kalvora(moveIn);
    QVERIFY2(moved.exitCode == 0, moved.err.constData());
    // The source file is only read by the moves, so it can still serve as the measure here.
    QCOMPARE(contentsOf(target), contentsOf(file.path()));
}

// Without a GUI the tests need no display, and the programs they start are run without one too.
QTEST_GUILESS_MAIN(TestPostgresMove)
#include "test_postgres_move.moc"
