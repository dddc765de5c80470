/*
 * Runs Connection, Recordset and the Query builders against a real database and checks what ends
 * up stored. A test makes its own TestDatabase and calls create() first; a Connection opened on
 * db.path() then does the work being tested, while db plants rows and reads them back by a way of
 * its own. The test class holds no fields, so nothing passes from one test to the next through it.
 * The same tests serve a file and a server, and expectations split on TestDatabase::onServer()
 * where the two differ. Expected failures arrive as RecordError, and a QFAIL after the call
 * reports the case where nothing was thrown.
 */
#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "support/ServerPlan.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

// Lets a Query travel in a QVariant, which is how Qt Test keeps the cells of a data table;
// hotQueriesUseIndexes_data has a column of this type.
Q_DECLARE_METATYPE(Query)

namespace {

// The error a statement failed with: SQLite's number and message on the file; on a server its own
// number for the same failure, and its message naming what was wrong.
void compareStatementError(const RecordError& error, qint64 number, const QString& description)
{
    // Number 1 is SQLite's general error, so only for it does a server's answer differ in both
    // number and wording. Any other expected number is compared exactly, text included, on a
    // server too.
    if (!TestDatabase::onServer() || number != 1) {
        QCOMPARE(error.number(), number);
        QCOMPARE(error.description(), description);
        return;
    }
    // A failed check here returns from this helper only; the calling test goes on with its next
    // line, though it is already marked as failed.
    QCOMPARE(error.number(), SqlError::ServerFailure);
    // The last word of SQLite's message is taken as the thing to look for: "no such column: Nope"
    // gives "nope", and a quoted last word loses its quotes. Both sides are put in lower case
    // because a server may fold names. For the syntax error row the last word is "error".
    const QString named = description.section(u' ', -1).remove(u'"').toLower();
    QVERIFY2(error.description().toLower().contains(named), qPrintable(error.description()));
}

} // namespace

// The record layer against a real SQLite file.
class TestRecordset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test and finds a test's data by name: the slot with
    // _data added fills the table before the plain one runs, once for each row. Rename the two
    // together.
    void firstStartCreatesTheDatabase();
    void existingFileIsOpenedAsItIs();
    void snapshotCountsAndWalksRows();
    void missingValueReadsAsNull();
    void addNewWritesARow();
    void appendRecordsetReadsNoRow();
    void changeWritesTheCurrentRowOnly();
    void appendChunkReplacesThenAdds();
    void readingPastTheLastRowFails();
    void errorsCarryNumberAndDescription_data();
    void errorsCarryNumberAndDescription();
    void failuresSayWhatWasBeingDone_data();
    void failuresSayWhatWasBeingDone();
    void notADatabaseIsRefusedAtOpen();
    void comparisonIgnoresTrailingSpacesAndKeepsCase();
    void textAndNumbersRoundTripExactly();
    void hotQueriesUseIndexes_data();
    void hotQueriesUseIndexes();
    void anyCaseSuggestionsListEveryValue_data();
    void anyCaseSuggestionsListEveryValue();
    void identifierNamesExactlyTheName_data();
    void identifierNamesExactlyTheName();
    void tablesOfAnyNameTakeAndChangeRows_data();
    void tablesOfAnyNameTakeAndChangeRows();
    void joinedTextIsEachValueTextJoined_data();
    void joinedTextIsEachValueTextJoined();
    void joinedTextReadsAssignedValues();
};

void TestRecordset::firstStartCreatesTheDatabase()
{
    // Constructing the object must not make the file yet; the check before create() depends on
    // that.
    TestDatabase db;
    if (!TestDatabase::onServer())
        QVERIFY(!QFile::exists(db.path()));
    db.create();
    if (!TestDatabase::onServer()) {
        QVERIFY(QFile::exists(db.path()));
        // Nothing may be left beside the database under its name with .new added.
        QVERIFY(!QFile::exists(db.path() + QStringLiteral(".new")));
        // The mask keeps three permission bits, and the result must have none of them set. A file
        // with mode 0600 gives an empty set and passes; 0644 keeps ReadGroup and ReadOther and
        // fails.
        QCOMPARE(QFile::permissions(db.path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
    }

    const QList<QVariantMap> salutations
        = db.rows(QStringLiteral("SELECT InitId, InitDesc, InitDescH FROM MstInit ORDER BY InitId"));
    // The size comes first because the lines below index up to 4; a failed QCOMPARE leaves the
    // test before an index could run past the end.
    QCOMPARE(salutations.size(), 5);
    QCOMPARE(salutations[0].value("InitDesc").toString(), QStringLiteral("MR."));
    QCOMPARE(salutations[1].value("InitDescH").toString(), QStringLiteral("Jherh"));
    QCOMPARE(salutations[4].value("InitDesc").toString(), QStringLiteral("MS."));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CateDonetion")).toInt(), 0);

    // Columns the Entry window leaves out take the defaults that let lookup show the record.
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'A ')"));
    const QVariantMap row = db.rows(QStringLiteral("SELECT * FROM MstReco")).first();
    QCOMPARE(row.value("CategoryId1").toInt(), 0);
    QCOMPARE(row.value("CategoryId2").toInt(), 0);
    QCOMPARE(row.value("email").toString(), QString());
    QCOMPARE(row.value("webside").toString(), QString());
}

// Opening must neither refill nor rebuild a database that is already there. The test makes it
// differ from a new one in two ways, an emptied table and an added one, and both differences must
// survive open().
void TestRecordset::existingFileIsOpenedAsItIs()
{
    TestDatabase db;
    db.create();
    db.exec(QStringLiteral("DELETE FROM MstInit"));
    db.exec(QStringLiteral("CREATE TABLE Extra (x INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO Extra (x) VALUES (7)"));
    // Declared after db, so it is destroyed before db is. The other tests keep the same order.
    Connection connection;
    connection.open(db.path());
    Recordset rows = connection.execute(Queries::latinSalutations());
    QCOMPARE(rows.recordCount(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT x FROM Extra")).toInt(), 7);
}

void TestRecordset::snapshotCountsAndWalksRows()
{
    TestDatabase db;
    db.create();
    // The rows go in as 3, 1, 2, so the expected 1, 2, 3 can come only from the ORDER BY and not
    // from the order of insertion.
    for (int id : {3, 1, 2})
        db.addRecord({{"Id", id}, {"Nm", QStringLiteral("N%1 ").arg(id)}});
    Connection connection;
    connection.open(db.path());

    Recordset rows = connection.execute(Query::select(QStringLiteral("SELECT Id, Nm FROM MstReco ORDER BY Id")));
    QCOMPARE(rows.recordCount(), 3);
    // A snapshot: later changes to the table do not show in it.
    db.exec(QStringLiteral("DELETE FROM MstReco"));
    QStringList seen;
    // Reads one value by position and the other by name. The column is Nm and is asked for as
    // "nm", so finding a field must not depend on letter case.
    for (; !rows.eof(); rows.moveNext())
        seen.append(rows.value(0).toString() + u'=' + rows.value(QStringLiteral("nm")).toString());
    QCOMPARE(seen, (QStringList{"1=N1 ", "2=N2 ", "3=N3 "}));
    // The walk ended at eof() and the table is empty by now, so the row that moveFirst() goes back
    // to can only come from the snapshot.
    rows.moveFirst();
    QCOMPARE(rows.value(QStringLiteral("Id")).toInt(), 1);

    // An empty result stands at its end from the start: eof() is true before any moveNext(), which
    // lets the usual for loop run zero times.
    Recordset none = connection.execute(Queries::recordBySerialNumber(1));
    QCOMPARE(none.recordCount(), 0);
    QVERIFY(none.eof());
}

void TestRecordset::missingValueReadsAsNull()
{
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // With no records the query still gives one row, and the value in it is null. A caller has to
    // test the value, since neither recordCount() nor eof() tells that the table is empty.
    Recordset largest = connection.execute(Queries::largestSerialNumber());
    QCOMPARE(largest.recordCount(), 1);
    QVERIFY(largest.value(0).isNull());

    // Only Id is given, so State and Dist are stored without a value and must read as null, not as
    // an empty text.
    db.addRecord({{"Id", 4}});
    Recordset row = connection.execute(Queries::recordBySerialNumber(4));
    QVERIFY(row.value(QStringLiteral("State")).isNull());
    QVERIFY(row.value(QStringLiteral("Dist")).isNull());
}

void TestRecordset::addNewWritesARow()
{
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // The order for a new row: a recordset made for appending, addNew() to begin the row,
    // setValue() for its fields, then update() to write it.
    Recordset add = connection.execute(Queries::appendRecord());
    add.addNew();
    add.setValue(QStringLiteral("Id"), 7);
    // The apostrophe would end a text literal if the value were pasted into the statement, so this
    // name shows that it arrives whole.
    add.setValue(QStringLiteral("Nm"), QStringLiteral("O'BRIEN "));
    // 9876543210 is larger than any 32-bit integer (at most 4294967295), so it is passed and
    // compared as a double.
    add.setValue(QStringLiteral("Mob"), 9876543210.0);
    // Between addNew() and update() a field already reads back the value assigned to it, although
    // the table has no such row yet.
    QCOMPARE(add.value(QStringLiteral("Nm")).toString(), QStringLiteral("O'BRIEN "));
    add.update();
    // After update() the recordset counts the new row and stands on it, so its fields can be read
    // without running a query again.
    QCOMPARE(add.recordCount(), 1);
    QCOMPARE(add.value(QStringLiteral("Id")).toInt(), 7);

    const QVariantMap row = db.rows(QStringLiteral("SELECT * FROM MstReco")).first();
    QCOMPARE(row.value("Id").toInt(), 7);
    QCOMPARE(row.value("Nm").toString(), QStringLiteral("O'BRIEN "));
    QCOMPARE(row.value("Mob").toDouble(), 9876543210.0);
    // A field that was never assigned is stored as NULL.
    QVERIFY(row.value("City").isNull());
}

void TestRecordset::appendRecordsetReadsNoRow()
{
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}});
    Connection connection;
    connection.open(db.path());
    Recordset add = connection.execute(Queries::appendRecord());
    // The table holds a record, yet none is read: the recordset is there only to add to. Its field
    // names must be known all the same, because setValue() finds fields by them.
    QCOMPARE(add.recordCount(), 0);
    QVERIFY(add.fieldNames().contains(QStringLiteral("webside")));
}

void TestRecordset::changeWritesTheCurrentRowOnly()
{
    TestDatabase db;
    db.create();
    // Two rows with different values, so that a write reaching more than the row it was read from
    // shows up in the first one.
    db.addRecord({{"Id", 1}, {"Nm", "A "}, {"City", "X "}});
    db.addRecord({{"Id", 2}, {"Nm", "B "}, {"City", "Y "}});
    Connection connection;
    connection.open(db.path());
    Recordset row = connection.execute(Queries::recordBySerialNumber(2));
    // The row's own key is not one of its fields (a server names them in lower case).
    QCOMPARE(row.fieldNames().first().toLower(), QStringLiteral("id"));
    // The exact count would betray the row's key if it slipped in among the fields. It also has to
    // follow any change in the columns this query returns.
    QCOMPARE(row.fieldCount(), 16);
    row.setValue(QStringLiteral("Nm"), QStringLiteral("C "));
    row.update();
    QCOMPARE(row.value(QStringLiteral("Nm")).toString(), QStringLiteral("C "));

    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT Id, Nm, City FROM MstReco ORDER BY Id"));
    QCOMPARE(rows[0].value("Nm").toString(), QStringLiteral("A "));
    QCOMPARE(rows[1].value("Nm").toString(), QStringLiteral("C "));
    // City was not assigned, so update() must leave its stored value alone.
    QCOMPARE(rows[1].value("City").toString(), QStringLiteral("Y "));

    // The refusal may come from setValue() or from update(); both stand inside the try, and the
    // test accepts either as long as the number is NotUpdatable.
    Recordset readOnly = connection.execute(Queries::newestRecord());
    try {
        readOnly.setValue(QStringLiteral("Nm"), QStringLiteral("D "));
        readOnly.update();
        QFAIL("a plain query's snapshot must not change the table");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), RecordError::NotUpdatable);
    }
}

// The first appendChunk() on a field throws away what was read from the table, and the next ones
// add to it. Here the stored bytes 01 02 give way to "abc", then "de" makes it "abcde"; adding
// from the start would have given seven bytes.
void TestRecordset::appendChunkReplacesThenAdds()
{
    TestDatabase db;
    db.create();
    db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (5, ?, 2)"), {QByteArray("\x01\x02")});
    db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (4, ?, 1)"), {QByteArray("z")});
    Connection connection;
    connection.open(db.path());

    Recordset photo = connection.execute(Query::rowsOf(QStringLiteral("MstPic"), QStringLiteral("Code = ?"), {5}));
    photo.appendChunk(QStringLiteral("Pic"), QByteArray("abc"));
    photo.appendChunk(QStringLiteral("Pic"), QByteArray("de"));
    photo.setValue(QStringLiteral("PicLen"), 5);
    photo.update();
    QCOMPARE(db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 5")).toByteArray(), QByteArray("abcde"));
    // The row read again is changed again; the other row is left as it was.
    photo = connection.execute(Query::rowsOf(QStringLiteral("MstPic"), QStringLiteral("Code = ?"), {5}));
    QCOMPARE(photo.value(QStringLiteral("Pic")).toByteArray(), QByteArray("abcde"));
    // Only PicLen is assigned this time, on a row read afresh after an earlier update.
    photo.setValue(QStringLiteral("PicLen"), 6);
    photo.update();
    QCOMPARE(db.scalar(QStringLiteral("SELECT PicLen FROM MstPic WHERE Code = 5")).toInt(), 6);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 4")).toByteArray(), QByteArray("z"));
    // Code, Pic and PicLen: the key by which the row is written back is not listed as a field.
    QCOMPARE(photo.fieldNames().size(), 3);

    Recordset add = connection.execute(Query::appendTo(QStringLiteral("MstPic")));
    add.addNew();
    // Zero bytes come first because handling the data as a C string would lose everything from the
    // first of them on. For the same reason the expected value below is built with its length, 5:
    // three zeros and the two bytes of the second chunk.
    add.appendChunk(QStringLiteral("Pic"), QByteArray(3, '\0'));
    add.appendChunk(QStringLiteral("Pic"), QByteArray("\xff\xd8", 2));
    add.setValue(QStringLiteral("Code"), 6);
    add.update();
    QCOMPARE(db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 6")).toByteArray(),
        QByteArray("\0\0\0\xff\xd8", 5));
}

void TestRecordset::readingPastTheLastRowFails()
{
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // The table is empty, so the recordset has fields but no row to stand on.
    Recordset rows = connection.execute(Queries::newestRecord());
    try {
        rows.value(QStringLiteral("Nm"));
        QFAIL("reading a row that is not there must fail");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), RecordError::NoCurrentRecord);
    }
    try {
        // There is still no current row, but the error must be UnknownField: the name is looked up
        // before the row is asked for, so a misspelt field is reported as such even on an empty
        // result.
        rows.value(QStringLiteral("NoSuchColumn"));
        QFAIL("an unknown field must fail");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), RecordError::UnknownField);
    }
}

void TestRecordset::errorsCarryNumberAndDescription_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("missing table") << "SELECT * FROM Nowhere" << RecordError::MissingTable << "no such table: Nowhere";
    // Qt Test insists that a cell has exactly the type of its column. A bare 1 would be an int,
    // hence the qint64 around it; plain string literals are turned into QString by Qt Test itself.
    QTest::newRow("syntax") << "SELEC 1" << qint64(1) << "near \"SELEC\": syntax error";
    QTest::newRow("missing column") << "SELECT Nope FROM MstReco" << qint64(1) << "no such column: Nope";
}

void TestRecordset::errorsCarryNumberAndDescription()
{
    QFETCH(QString, sql);
    QFETCH(qint64, number);
    QFETCH(QString, description);
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    try {
        connection.execute(Query::select(sql));
        QFAIL("the query must fail");
    } catch (const RecordError& error) {
        // A missing table has the same number on both databases, but a server words it
        // differently. The helper would compare the description as well for any number other than
        // 1, so on a server this case compares the number alone.
        if (TestDatabase::onServer() && number == RecordError::MissingTable)
            QCOMPARE(error.number(), number);
        else
            compareStatementError(error, number, description);
    }
}

void TestRecordset::failuresSayWhatWasBeingDone_data()
{
    QTest::addColumn<QString>("operation");
    // What stands in the way: nothing, a file that may not be written, or another program's
    // connection writing or reading the file.
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<RecordError::Action>("action");
    QTest::addColumn<QString>("description");
    using Action = RecordError::Action;
    const QString readOnly = QStringLiteral("attempt to write a readonly database");
    const QString locked = QStringLiteral("database is locked");
    // Rows with an empty file column meet no obstacle and run on a server too; the others need a
    // database file.
    QTest::newRow("a query") << "query"
                             << "" << qint64(1) << Action::Read << "no such column: Nope";
    QTest::newRow("reading past the last row")
        << "read past the end"
        << "" << RecordError::NoCurrentRecord << Action::Read << "There is no current record.";
    QTest::newRow("reading an unknown field")
        << "read an unknown field"
        << "" << RecordError::UnknownField << Action::Read << "The record has no field named Nope.";
    QTest::newRow("reading past the last field")
        << "read past the last field"
        << "" << RecordError::UnknownField << Action::Read << "The record has no field number 99.";
    QTest::newRow("assigning an unknown field")
        << "assign an unknown field"
        << "" << RecordError::UnknownField << Action::Write << "The record has no field named Nope.";
    QTest::newRow("changing a query's rows") << "change a query's rows"
                                             << "" << RecordError::NotUpdatable << Action::Write
                                             << "These records were read for showing only and cannot be changed.";
    QTest::newRow("adding a row") << "add a row"
                                  << "read-only" << qint64(SQLITE_READONLY) << Action::Write << readOnly;
    QTest::newRow("changing a row") << "change a row"
                                    << "read-only" << qint64(SQLITE_READONLY) << Action::Write << readOnly;
    QTest::newRow("beginning a save") << "save"
                                      << "writer" << qint64(SQLITE_BUSY) << Action::Write << locked;
    // In SQLite's rollback journal mode a writer can prepare its change beside a reader but cannot
    // commit while the reader holds its shared lock. So the save gets as far as commit() here,
    // whereas a writer already at work stops it earlier.
    QTest::newRow("ending a save") << "save"
                                   << "reader" << qint64(SQLITE_BUSY) << Action::Write << locked;
}

// What failed is told apart from why: a refused write says it was writing.
void TestRecordset::failuresSayWhatWasBeingDone()
{
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QFETCH(qint64, number);
    QFETCH(RecordError::Action, action);
    QFETCH(QString, description);
    // A file that may not be written and SQLite's locks; the server's lock has its own test.
    if (!file.isEmpty())
        KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Nm", "A "}});
    // Permissions are taken away only after the record is in, and before the connection opens, so
    // that the connection under test meets the file as one it may not write.
    if (file == "read-only")
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner));
    Connection connection;
    connection.open(db.path());
    // Without waiting, a lock is reported at once as SQLITE_BUSY; with a timeout set, SQLite would
    // keep trying for that long first.
    if (!TestDatabase::onServer())
        connection.run(QStringLiteral("PRAGMA busy_timeout = 0"));
    // The lock is taken after connection.open(), so that opening is not what fails. BEGIN
    // IMMEDIATE claims the right to write straight away and holds it until the ROLLBACK at the
    // end.
    if (file == "writer") {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else if (file == "reader") {
        // A plain BEGIN takes no lock by itself. The SELECT takes the shared one, and the open
        // transaction keeps it after the statement is done.
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("SELECT count(*) FROM MstReco"));
    }
    try {
        if (operation == "query") {
            connection.execute(Query::select(QStringLiteral("SELECT Nope FROM MstReco")));
        } else if (operation == "read past the end") {
            // The table has one record, so a single moveNext() is enough to pass the last row.
            Recordset rows = connection.execute(Queries::newestRecord());
            rows.moveNext();
            rows.value(QStringLiteral("Nm"));
        } else if (operation == "read an unknown field") {
            connection.execute(Queries::newestRecord()).value(QStringLiteral("Nope"));
        } else if (operation == "read past the last field") {
            connection.execute(Queries::newestRecord()).value(99);
        } else if (operation == "assign an unknown field") {
            // The field is refused when it is assigned; update() is not needed to bring the error
            // out.
            Recordset add = connection.execute(Queries::appendRecord());
            add.addNew();
            add.setValue(QStringLiteral("Nope"), 1);
        } else if (operation == "change a query's rows") {
            Recordset rows = connection.execute(Queries::newestRecord());
            rows.setValue(QStringLiteral("Nm"), QStringLiteral("B "));
            rows.update();
        } else if (operation == "add a row") {
            Recordset add = connection.execute(Queries::appendRecord());
            add.addNew();
            add.setValue(QStringLiteral("Id"), 2);
            add.update();
        } else if (operation == "change a row") {
            Recordset row = connection.execute(Queries::recordBySerialNumber(1));
            row.setValue(QStringLiteral("Nm"), QStringLiteral("B "));
            row.update();
        } else {
            // The last branch stands for "save". When write() or commit() throws, save is
            // destroyed before the handler below runs, so the check on the rows sees what an
            // unfinished transaction leaves behind.
            Connection::Transaction save(connection);
            connection.write(QStringLiteral("UPDATE MstReco SET Nm = 'B '"));
            save.commit();
        }
        QFAIL("the operation must fail");
    } catch (const RecordError& error) {
        compareStatementError(error, number, description);
        QCOMPARE(error.action(), action);
    }
    // Whatever failed, the table must be as it was: one row, which reads "1A " when Id and Nm are
    // put together.
    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT Id, Nm FROM MstReco"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Id").toString() + rows[0].value("Nm").toString(), QStringLiteral("1A "));
    // db is still inside the transaction it began, so it is ended last, after the rows were read
    // through it.
    if (file == "writer" || file == "reader")
        db.exec(QStringLiteral("ROLLBACK"));
}

void TestRecordset::notADatabaseIsRefusedAtOpen()
{
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    {
        // The inner block closes the file, so all 4096 bytes are written out before the connection
        // opens it.
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    Connection connection;
    try {
        // SQLite by itself opens a file without looking at its contents and notices a wrong header
        // only at the first access. For the error to come from here, open() has to read from the
        // file.
        connection.open(db.path());
        QFAIL("a file that is not a database must be refused");
    } catch (const RecordError& error) {
        // SQLite's own number for this, SQLITE_NOTADB.
        QCOMPARE(error.number(), qint64(26));
    }
    // The refused file must keep its contents byte for byte; open() may not take it for an empty
    // database and fill it.
    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
}

// Stored values end with a space and the searches leave it out, yet they must match. Letter case
// has to count, as the two records hold similar values in different case.
void TestRecordset::comparisonIgnoresTrailingSpacesAndKeepsCase()
{
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"State", "mRrj izns'k "}, {"City", "y[kuÅ "}});
    db.addRecord({{"Id", 2}, {"State", "MRRJ "}, {"City", "Y[KUMÅ "}});
    Connection connection;
    connection.open(db.path());

    Recordset listed = connection.execute(Queries::recordsOf(QStringLiteral("mRrj izns'k"), QStringLiteral("y[kuÅ")));
    QCOMPARE(listed.recordCount(), 1);
    QCOMPARE(listed.value(QStringLiteral("Id")).toInt(), 1);
    // One hit for "y[" and one for "Y[": each beginning finds its own record. If case were
    // ignored, both searches would list two cities.
    QCOMPARE(connection.execute(Queries::citySuggestions(QStringLiteral("y["))).recordCount(), 1);
    QCOMPARE(connection.execute(Queries::citySuggestions(QStringLiteral("Y["))).recordCount(), 1);
    QCOMPARE(connection.execute(Queries::stateSuggestions(QStringLiteral("mRrj i"))).recordCount(), 1);
}

void TestRecordset::textAndNumbersRoundTripExactly()
{
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    Recordset add = connection.execute(Queries::appendRecord());
    add.addNew();
    add.setValue(QStringLiteral("Id"), 1);
    // Holds the characters most easily harmed on the way: % and &, the non-ASCII ® and a space at
    // the end.
    add.setValue(QStringLiteral("Nm"), QStringLiteral("%& PkqU® &% "));
    add.setValue(QStringLiteral("Phone"), 2345678.0);
    add.setValue(QStringLiteral("Mob"), 9999999999.0);
    add.update();

    Recordset row = connection.execute(Queries::recordBySerialNumber(1));
    QCOMPARE(row.value(QStringLiteral("Nm")).toString(), QStringLiteral("%& PkqU® &% "));
    QCOMPARE(row.value(QStringLiteral("Mob")).toDouble(), 9999999999.0);
    // The bytes stored: a server gives the text as stored, its trailing space included.
    const QString stored = TestDatabase::onServer()
        ? QString::fromLatin1(db.scalar(QStringLiteral("SELECT Nm FROM MstReco")).toString().toUtf8().toHex().toUpper())
        : db.scalar(QStringLiteral("SELECT hex(Nm) FROM MstReco")).toString();
    // The UTF-8 bytes in order: 25 26 20 for "%& ", 50 6B 71 55 for "PkqU", C2 AE for ®, and 20 26
    // 25 20 for " &% ". Twelve characters make thirteen bytes, and the final 20 shows that the
    // trailing space was kept. SQLite's hex() writes capitals, so the server's branch is made to
    // do so too.
    QCOMPARE(stored, QStringLiteral("252620506B7155C2AE20262520"));
}

void TestRecordset::hotQueriesUseIndexes_data()
{
    QTest::addColumn<Query>("query");
    // Read from the index alone, in its order, without a sort of their own.
    QTest::addColumn<bool>("fromIndexAlone");
    // Most rows ask only that the records are searched through an index; the third argument is
    // given where the stricter demand holds as well.
    auto row = [](const char* name, const Query& q, bool fromIndexAlone = false) {
        QTest::newRow(name) << q << fromIndexAlone;
    };
    row("largest serial number", Queries::largestSerialNumber());
    row("newest record", Queries::newestRecord());
    row("record by number", Query::select(QStringLiteral("SELECT * FROM MstReco WHERE Id = ?"), {12}));
    row("city suggestions", Queries::citySuggestions(QStringLiteral("AB")));
    row("state suggestions", Queries::stateSuggestions(QStringLiteral("AB")));
    row("city suggestions in any case", Queries::citySuggestions(QStringLiteral("ab"), Queries::LetterCase::Either));
    row("state suggestions in any case", Queries::stateSuggestions(QStringLiteral("Ab"), Queries::LetterCase::Either));
    // With an empty city the same builder is asked for a whole state; both forms must be answered
    // from the index.
    row("records of a state", Queries::recordsOf(QStringLiteral("UP"), QString()), true);
    row("records of a city", Queries::recordsOf(QStringLiteral("UP"), QStringLiteral("AGRA")), true);
    row("cities of a state", Queries::citiesOfState(QStringLiteral("UP")));
}

void TestRecordset::hotQueriesUseIndexes()
{
    QFETCH(Query, query);
    QFETCH(bool, fromIndexAlone);
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // The two databases describe their plans in different words, so each has its own checks.
    // "Index Only Scan" and "Sort" are PostgreSQL's terms for what the SQLite part below calls a
    // covering index and a temporary B-tree.
    if (TestDatabase::onServer()) {
        const QString detail = serverPlan(connection, query);
        QVERIFY2(searchesRecords(detail), qPrintable(detail));
        if (fromIndexAlone) {
            QVERIFY2(detail.contains(QStringLiteral("Index Only Scan")), qPrintable(detail));
            QVERIFY2(!detail.contains(QStringLiteral("Sort")), qPrintable(detail));
        }
        return;
    }
    const QString& sql = query.text;
    const QVariantList& binds = query.binds;
    // The plan is asked for with the query's own text and bound values, so it is the plan of the
    // statement the program really runs.
    Recordset plan = connection.execute(Query::select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds));
    QStringList steps;
    // Each row of the answer is one step. They are joined into one text, which is searched and
    // also shown when a check fails.
    for (; !plan.eof(); plan.moveNext())
        steps.append(plan.value(QStringLiteral("detail")).toString());
    const QString detail = steps.join(u'\n');
    // In SQLite's wording SCAN walks through everything and SEARCH goes straight to a part of it.
    // No step may scan MstReco and at least one must search it, so a query of several steps is
    // held to both.
    QVERIFY2(!detail.contains(QStringLiteral("SCAN MstReco")), qPrintable(detail));
    QVERIFY2(detail.contains(QStringLiteral("SEARCH MstReco")), qPrintable(detail));
    if (fromIndexAlone) {
        QVERIFY2(detail.contains(QStringLiteral("USING COVERING INDEX")), qPrintable(detail));
        // SQLite names a temporary B-tree when it has to sort or remove duplicates itself; its
        // absence shows that the index already gives the order.
        QVERIFY2(!detail.contains(QStringLiteral("TEMP B-TREE")), qPrintable(detail));
    }
}

void TestRecordset::anyCaseSuggestionsListEveryValue_data()
{
    QTest::addColumn<QString>("beginning");
    QTest::addColumn<QStringList>("values");
    // By the letters whatever their case (_ sorts before the small letters); values that differ
    // only in capitals each once, capitals first; values that differ only in trailing spaces once.
    const QStringList everyJ = {"J_X", "JAIPUR", "Jaipur", "jaipur", "Jaipur Road", "JAISALMER", "Jodhpur"};
    QTest::newRow("one small letter") << "j" << everyJ;
    QTest::newRow("one capital") << "J" << everyJ;
    // Being a beginning is enough, so "Jaipur Road" is listed as well; JAISALMER parts from the
    // text at its fourth letter and is not.
    QTest::newRow("capitals") << "JAIPUR" << QStringList{"JAIPUR", "Jaipur", "jaipur", "Jaipur Road"};
    QTest::newRow("mixed") << "jAiP" << QStringList{"JAIPUR", "Jaipur", "jaipur", "Jaipur Road"};
    QTest::newRow("inner space") << "jaipur r" << QStringList{"Jaipur Road"};
    // A typed trailing space matches a stored one: "JAIPUR" is stored with one and without.
    QTest::newRow("trailing space") << "jaipur " << QStringList{"JAIPUR", "Jaipur", "jaipur", "Jaipur Road"};
    // The C++ literal stands for three characters, j, a backslash and %. With the backslash read
    // as a letter, a value would need one in second place, and no stored value has it.
    QTest::newRow("a backslash is a letter") << "j\\%" << QStringList{};
    QTest::newRow("_ wildcard") << "j_i" << QStringList{"JAIPUR", "Jaipur", "jaipur", "Jaipur Road", "JAISALMER"};
    // A leading % lets anything come before the letters, so every value with "pur" somewhere in it
    // is found, Jodhpur among them.
    QTest::newRow("% wildcard") << "%PUR" << QStringList{"JAIPUR", "Jaipur", "jaipur", "Jaipur Road", "Jodhpur"};
    // Only the letters A to Z are matched in either case. ü and Ü stay two letters, so each finds
    // just the city written with it.
    QTest::newRow("letters outside ASCII keep their case") << "ü" << QStringList{"ümlaut"};
    QTest::newRow("their capital") << "Ü" << QStringList{"Ümlaut"};
    QTest::newRow("apostrophe") << "d'S" << QStringList{"D'souza"};
    // A stored _ is an ordinary character, not a wildcard: J_X does not answer to "jx".
    QTest::newRow("none") << "jx" << QStringList{};
}

// The walk over the index finds every stored value that begins with the text in any letter case,
// each once, listed by its letters and then capitals first.
void TestRecordset::anyCaseSuggestionsListEveryValue()
{
    QFETCH(QString, beginning);
    QFETCH(QStringList, values);
    TestDatabase db;
    db.create();
    // Stored in no useful order, with JAIPUR once with a trailing space and once without, and with
    // some cities that no J search may list.
    const QStringList cities = {"Jaipur ", "JAIPUR ", "JAIPUR", "jaipur ", "Jaipur Road ", "JAISALMER ", "Jodhpur ",
        "J_X ", "Ümlaut ", "ümlaut ", "D'souza ", "AGRA ", "Kota "};
    int id = 0;
    // The same text goes into City and State, so one expected list serves both suggestion queries
    // below.
    for (const QString& city : cities)
        db.addRecord({{"Id", ++id}, {"City", city}, {"State", city}});
    // A record with neither City nor State: its nulls must not appear as a suggestion or cut the
    // walk short.
    db.addRecord({{"Id", ++id}, {"Nm", "NO CITY "}});
    Connection connection;
    connection.open(db.path());

    for (const Query& query : {Queries::citySuggestions(beginning, Queries::LetterCase::Either),
             Queries::stateSuggestions(beginning, Queries::LetterCase::Either)}) {
        Recordset rows = connection.execute(query);
        QStringList shown;
        // The stored trailing spaces are trimmed for the comparison, and the lists are compared in
        // order, so a wrong sort or a value listed twice fails as well.
        for (; !rows.eof(); rows.moveNext())
            shown.append(rows.value(0).toString().trimmed());
        QCOMPARE(shown, values);
    }
}

void TestRecordset::identifierNamesExactlyTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "MstNotes"
                           << "\"MstNotes\"";
    // A quote inside a quoted name is written twice, and one more is put at each end.
    QTest::newRow("a quote inside") << "Say \"Hi\" now"
                                    << "\"Say \"\"Hi\"\" now\"";
    // The three characters "x" become seven: an outer quote, a doubled one, x, a doubled one and
    // the outer quote.
    QTest::newRow("quotes at both ends") << "\"x\""
                                         << "\"\"\"x\"\"\"";
    QTest::newRow("keyword") << "Order"
                             << "\"Order\"";
    // Inside the quotes a semicolon is part of the name, so the statement does not end there and
    // nothing is dropped.
    QTest::newRow("a name that ends the statement") << "x; DROP TABLE MstReco"
                                                    << "\"x; DROP TABLE MstReco\"";
}

// SQLite reads the quoted text back as the very name: a table made under it is stored under it.
void TestRecordset::identifierNamesExactlyTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(Sql::identifier(name), text);
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // Turns a refusal by the database into a test failure that shows the database's own message.
    try {
        connection.run(QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(Sql::identifier(name)));
    } catch (const RecordError& error) {
        QFAIL(qPrintable(error.description()));
    }
    const QString tables = TestDatabase::onServer()
        ? QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = ?")
        : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?");
    // The name is bound as a value and compared unquoted, because the catalogue keeps the bare
    // name. On a server this also shows that capitals were kept, since an unquoted name would be
    // folded to lower case.
    QCOMPARE(db.scalar(tables, {name}).toInt(), 1);
}

void TestRecordset::tablesOfAnyNameTakeAndChangeRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("keywords") << "Order"
                              << "Group";
    QTest::newRow("a quote and spaces") << "Sales \"2024\""
                                        << "Unit Price";
}

void TestRecordset::tablesOfAnyNameTakeAndChangeRows()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    try {
        connection.run(
            QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(Sql::identifier(table), Sql::identifier(column)));
        // appendTo() and rowsOf() take the table's bare name and have to quote it themselves. The
        // condition given to rowsOf() further down is SQL text, so there the caller quotes the
        // column.
        Recordset add = connection.execute(Query::appendTo(table));
        // Field names come back bare, as they were given, and setValue() takes them in the same
        // form.
        QCOMPARE(add.fieldNames(), QStringList{column});
        add.addNew();
        add.setValue(column, 5);
        add.update();
        Recordset row = connection.execute(Query::rowsOf(table, Sql::identifier(column) + QStringLiteral(" = ?"), {5}));
        QCOMPARE(row.recordCount(), 1);
        // The new value no longer meets the condition the row was read by (5), so update() has to
        // find the row by something other than that condition.
        row.setValue(column, 6);
        row.update();
    } catch (const RecordError& error) {
        QFAIL(qPrintable(error.description()));
    }
    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT * FROM %1").arg(Sql::identifier(table)));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(column).toInt(), 6);
}

void TestRecordset::joinedTextIsEachValueTextJoined_data()
{
    QTest::addColumn<QString>("sql");
    // Values only SQLite gives: its own ways to a text or blob.
    QTest::addColumn<bool>("sqliteOnly");
    QTest::newRow("number and text") << "SELECT 40000, 'BIG '" << false;
    // The positive half of the smallest number does not fit a signed 64-bit integer, so the number
    // is reached by a subtraction. The largest one stands beside it as written.
    QTest::newRow("the extreme numbers") << "SELECT -9223372036854775807 - 1, 9223372036854775807" << false;
    QTest::newRow("Kruti Dev beyond ASCII") << "SELECT 'y[kuÅ ', 'xk¡o ® %'" << false;
    QTest::newRow("NULL and empty") << "SELECT NULL, ''" << false;
    // Code 65279 is the byte order mark. A UTF-8 decoder may drop it at the start of a text but
    // not in the middle, and here it starts the second value while standing inside the joined
    // line, so decoding by value and by line could differ.
    QTest::newRow("a byte order mark first")
        << (TestDatabase::onServer() ? "SELECT 'A', chr(65279) || 'B'" : "SELECT 'A', char(65279) || 'B'") << false;
    QTest::newRow("reals") << "SELECT 2.5, 9876543210.0" << false;
    // The casts put bytes into a text unchecked: first a lone byte that is not valid UTF-8, then a
    // byte order mark with an A behind it.
    QTest::newRow("texts that are no plain UTF-8") << "SELECT CAST(x'e9' AS TEXT), CAST(x'efbbbf41' AS TEXT)" << true;
    // Both values contain a zero byte, so their length has to be taken from SQLite and not from
    // the first zero.
    QTest::newRow("a blob and a NUL inside a text") << "SELECT x'00ff41', 'a' || char(0) || 'b'" << true;
    QTest::newRow("a noncharacter SQLite replaces") << "SELECT CAST(x'efbfbf' AS TEXT), 7" << true;
}

// The listing's fast way to a line must give what ValueText gives for each value.
void TestRecordset::joinedTextIsEachValueTextJoined()
{
    QFETCH(QString, sql);
    QFETCH(bool, sqliteOnly);
    if (sqliteOnly)
        KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    Connection connection;
    connection.open(db.path());
    // A second row; a server's union takes values of the first row's types only.
    const QString next = TestDatabase::onServer() ? QStringLiteral(" UNION ALL SELECT NULL, NULL")
                                                  : QStringLiteral(" UNION ALL SELECT 1, 'next'");
    // On SQLite the second row has a text where most first rows have something else or differ in
    // type between columns, so types must be looked up row by row and not remembered from the
    // first.
    Recordset rows = connection.execute(Query::select(sql + next));
    const QString gap = QStringLiteral("            ");
    for (; !rows.eof(); rows.moveNext()) {
        // The expected line is built from ValueText and not spelled out, which ties the two ways
        // together: a change in how one writes a value must be made in the other.
        const QString first = ValueText(rows.value(0));
        const QString second = ValueText(rows.value(1));
        QCOMPARE(rows.joinedText({0, 1}, gap), first + gap + second);
        // Columns may come in any order and more than once, with the separator only between them.
        // For 40000 and "BIG " this gives "BIG |40000|BIG ".
        QCOMPARE(rows.joinedText({1, 0, 1}, u"|"), second + u'|' + first + u'|' + second);
        QCOMPARE(rows.joinedText({1}, gap), second);
    }
    // The loop ended past the last row, where any call would throw. Back on the first row, the
    // error can come only from column 2, as the result has columns 0 and 1.
    rows.moveFirst();
    QVERIFY_THROWS_EXCEPTION(RecordError, rows.joinedText({0, 2}, gap));
}

void TestRecordset::joinedTextReadsAssignedValues()
{
    TestDatabase db;
    db.create();
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (40000, 'BIG ')"));
    Connection connection;
    connection.open(db.path());
    // Read with rowsOf() so that a field can be assigned; column() then turns the names into the
    // positions that joinedText() takes.
    Recordset rows = connection.execute(Query::rowsOf(QStringLiteral("MstReco"), QStringLiteral("Id = ?"), {40000}));
    const int id = rows.column(QStringLiteral("Id"));
    const int name = rows.column(QStringLiteral("Nm"));
    QCOMPARE(rows.joinedText({id, name}, u" "), QStringLiteral("40000 BIG "));
    // No update() follows. joinedText() must show the assigned value as value() does, and not the
    // text still held from the read.
    rows.setValue(QStringLiteral("Nm"), QStringLiteral("lhrk "));
    QCOMPARE(rows.joinedText({id, name}, u" "), QStringLiteral("40000 lhrk "));
    // Passes the only row; with no current row joinedText() must throw and not return an empty
    // line.
    rows.moveNext();
    QVERIFY_THROWS_EXCEPTION(RecordError, rows.joinedText({0}, u" "));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"
