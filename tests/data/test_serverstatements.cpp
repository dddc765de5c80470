/*
 * Runs statements through one Connection to a PostgreSQL server and checks that a text is prepared
 * there once, that values read equal those of Qt's own driver or those a Recordset should give,
 * and that failures arrive as RecordError with the right number. initTestCase makes one database
 * and opens the shared connection, and rows and tables then last from test to test. The order
 * therefore matters: sameTextPreparedOnce inserts the three MstReco rows that two later tests
 * count on. The two value tests empty their own table before each data row instead. Schema changes
 * go through PostgresServer::run with the address, not through the connection under test.
 */
#include "data/Connection.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/SqlError.h"
#include "support/PostgresServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <limits>

// The statements a connection keeps prepared on a server: prepared once for each text, with rows
// that read as Qt's driver reads them.
class TestServerStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Must stay ahead of sameTextRunWhileItsRowsAreRead and failuresToldAsBefore, which need its
    // three rows: Qt Test runs the slots in the order they are declared.
    void sameTextPreparedOnce();
    void valuesReadAsTheDriverReadsThem_data();
    void valuesReadAsTheDriverReadsThem();
    void recordsetReadsValuesAsTheFileDoes_data();
    void recordsetReadsValuesAsTheFileDoes();
    void sameTextRunWhileItsRowsAreRead();
    void tableChangedElsewherePreparedAgain();
    void failuresToldAsBefore_data();
    void failuresToldAsBefore();

private:
    // A URL whose host, port, user and path throughDriver takes apart to reach the same database
    // by itself.
    QString m_address;
    Connection m_connection;
};

namespace {

// The first value of the query's first row through Qt's own driver, on a connection of its own.
QVariant throughDriver(const QString& address, const QString& text)
{
    // Declared outside the block so that it outlives the database handle and the query. It stays
    // an invalid QVariant when the connection does not open, the statement fails or there is no
    // row.
    QVariant value;
    {
        const QUrl url(address);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("driver"));
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        // The URL's path starts with a slash, which is no part of the database's name.
        db.setDatabaseName(url.path().mid(1));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (query.exec(text) && query.next())
                value = query.value(0);
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, hence the
    // inner block. The removal lets the next call add the same name again.
    QSqlDatabase::removeDatabase(QStringLiteral("driver"));
    return value;
}

// The view pg_prepared_statements lists the statements of the asking session only, so the count
// has to run on the connection under test. The text must be given as the server got it, with $1
// and not ?. The counting statement has another text and so does not count itself. No row gives
// -1, which no real count can equal.
qint64 preparedCount(Connection& connection, const QString& text)
{
    QSqlQuery count
        = connection.run(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement = ?"), {text});
    return count.next() ? count.value(0).toLongLong() : -1;
}

} // namespace

void TestServerStatements::initTestCase()
{
    m_address = PostgresServer::freshDatabase(QStringLiteral("kept"));
    m_connection.open(m_address);
    // The names are not quoted, so the server folds them to lower case: column B is reported as b.
    PostgresServer::run(m_address,
        {QStringLiteral("CREATE TABLE Values_ (Id BIGINT, B BIGINT, D DOUBLE PRECISION, T TEXT, Y BYTEA, F BOOLEAN)"),
            QStringLiteral("CREATE TABLE Awkward (Id BIGINT, B BIGINT, I INTEGER, D DOUBLE PRECISION, N NUMERIC, "
                           "C BPCHAR COLLATE \"C\", T TEXT, Y BYTEA, F BOOLEAN)")});
}

void TestServerStatements::cleanupTestCase()
{
    m_connection.close();
}

// Three inserts and four selects, each time with other values, must leave one prepared statement
// for each of the two texts.
void TestServerStatements::sameTextPreparedOnce()
{
    const QString text = QStringLiteral("SELECT Nm FROM MstReco WHERE Id = ?");
    // The third name holds a quote and a question mark: as a bound value it must neither end a
    // literal nor count as a placeholder.
    for (const auto& [id, name] : {std::pair{1, "RAM"}, {2, "SITA"}, {3, "O'BRIEN ?"}})
        m_connection.write(
            QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (?, ?)"), {id, QString::fromLatin1(name)});
    // The ids come in another order than they were stored, so a result left over from the run
    // before would show. Id 9 has no record: next() is false, value(0) is then invalid, and its
    // null string compares equal to the empty name.
    for (const auto& [id, name] : {std::pair{3, "O'BRIEN ?"}, {1, "RAM"}, {2, "SITA"}, {9, ""}}) {
        QSqlQuery query = m_connection.run(text, {id});
        QCOMPARE(query.next(), id != 9);
        QCOMPARE(query.value(0).toString(), QString::fromLatin1(name));
    }
    // The ? placeholders reach the server numbered, so the view is asked for $1 and $2.
    QCOMPARE(preparedCount(m_connection, QStringLiteral("SELECT Nm FROM MstReco WHERE Id = $1")), 1);
    QCOMPARE(preparedCount(m_connection, QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES ($1, $2)")), 1);
}

// Each value bound, stored and read back: as it was bound, and as the driver reads it.
void TestServerStatements::valuesReadAsTheDriverReadsThem_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // 9223372036854775807 has more digits than a double can hold, so a detour through one would
    // change it.
    QTest::newRow("largest bigint") << "B" << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("negative bigint") << "B" << QVariant(qint64(-42));
    QTest::newRow("int into bigint") << "B" << QVariant(int(7));
    QTest::newRow("mobile number") << "D" << QVariant(9876543210.0);
    QTest::newRow("a tenth") << "D" << QVariant(0.1);
    // The largest finite double: a text rounded upwards on the way would no longer be in range.
    QTest::newRow("huge") << "D" << QVariant(1.7976931348623157e308);
    QTest::newRow("negative zero") << "D" << QVariant(-0.0);
    // Quote, backslash, double quotes, line break and question mark all have a meaning in SQL text
    // or to a placeholder parser, and must come back as plain characters.
    QTest::newRow("Kruti Dev") << "T" << QVariant(QStringLiteral("mRrj izns'k \\ \"x\"\n?"));
    QTest::newRow("Devanagari") << "T" << QVariant(QStringLiteral("भारत"));
    // Not null, unlike the next row's QString(): the two must stay apart in the database, as an
    // empty text and a NULL.
    QTest::newRow("empty text") << "T" << QVariant(QString(""));
    QTest::newRow("null text") << "T" << QVariant(QString());
    QTest::newRow("every byte") << "Y" << QVariant(everyByte);
    QTest::newRow("empty bytes") << "Y" << QVariant(QByteArray(""));
    QTest::newRow("true") << "F" << QVariant(true);
    QTest::newRow("null") << "B" << QVariant();
}

void TestServerStatements::valuesReadAsTheDriverReadsThem()
{
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    m_connection.write(QStringLiteral("DELETE FROM Values_"));
    // The column's name is put into the text because a placeholder can stand for a value only.
    m_connection.write(QStringLiteral("INSERT INTO Values_ (Id, %1) VALUES (?, ?)").arg(column), {1, bound});
    // Without placeholders, so that the very same text can be given to the driver too.
    const QString select = QStringLiteral("SELECT %1 FROM Values_ WHERE Id = 1").arg(column);
    QSqlQuery ours = m_connection.run(select);
    QVERIFY(ours.next());
    const QVariant read = ours.value(0);
    // The driver reads in a session of its own and sees only what is committed, so the insert
    // above must not sit in an open transaction.
    const QVariant driver = throughDriver(m_address, select);
    // The types are compared by themselves because two QVariants holding different number types,
    // such as int 7 and qint64 7, can still compare equal.
    QCOMPARE(read.metaType(), driver.metaType());
    QCOMPARE(read.isNull(), driver.isNull());
    QCOMPARE(read, driver);
    QCOMPARE(ours.record().fieldName(0), column.toLower());
    // In Qt 6 a QVariant that holds a null QString is not null itself, so the string inside has to
    // be asked as well. Both kinds are expected back as NULL.
    if (bound.isNull() || (bound.typeId() == QMetaType::QString && bound.toString().isNull())) {
        QVERIFY(read.isNull());
    } else if (bound.typeId() == QMetaType::Double) {
        QCOMPARE(read.toDouble(), bound.toDouble());
        // -0.0 equals 0.0 in a comparison, so only the sign bit shows whether the minus survived.
        QCOMPARE(std::signbit(read.toDouble()), std::signbit(bound.toDouble()));
    } else {
        // The value may come back in a wider type than it was bound in: int 7 returns as qint64 7,
        // and both read "7". For bytes that are not valid UTF-8 the text form loses information,
        // so the byte comparison is the exact one.
        QCOMPARE(read.toString(), bound.toString());
        QCOMPARE(read.toByteArray(), bound.toByteArray());
    }
}

// A recordset's values on a server are read from libpq's rows as the file's are from SQLite's: a
// whole number as qint64, a real as double, a text with its trailing spaces, bytes as bytes, a
// NULL as a null text.
void TestServerStatements::recordsetReadsValuesAsTheFileDoes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QVariant>("expected");
    // Every byte, the backslash and the quotes among them, in a photo's size.
    QByteArray photo(660000, '\0');
    // 7 and 256 share no factor, so each run of 256 bytes takes every value once: 0, 7, 14 and so
    // on to 252, then 3.
    for (qsizetype i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7 % 256);
    // The null expected from a column of any type, BIGINT and BYTEA included, is one typed as
    // QString.
    const QVariant null = QVariant(QMetaType::fromType<QString>());
    QTest::newRow("largest bigint") << "B" << QVariant(std::numeric_limits<qint64>::max())
                                    << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest bigint") << "B" << QVariant(std::numeric_limits<qint64>::min())
                                     << QVariant(std::numeric_limits<qint64>::min());
    // Bound as int into an INTEGER column, but expected as qint64 like a BIGINT.
    QTest::newRow("integer") << "I" << QVariant(-7) << QVariant(qint64(-7));
    QTest::newRow("null bigint") << "B" << QVariant() << null;
    QTest::newRow("negative zero") << "D" << QVariant(-0.0) << QVariant(-0.0);
    QTest::newRow("mobile number") << "D" << QVariant(9876543210.0) << QVariant(9876543210.0);
    QTest::newRow("a tenth") << "D" << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("numeric") << "N" << QVariant(2.5) << QVariant(2.5);
    // BPCHAR without a length does not pad, so the two spaces read back are the two that were
    // bound.
    QTest::newRow("trailing spaces") << "C" << QVariant(QStringLiteral("RAM  ")) << QVariant(QStringLiteral("RAM  "));
    QTest::newRow("spaces alone") << "C" << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral("   "));
    QTest::newRow("Devanagari") << "T" << QVariant(QStringLiteral("भारत ")) << QVariant(QStringLiteral("भारत "));
    QTest::newRow("null text") << "C" << QVariant(QString()) << null;
    // A QVariant holding an empty QByteArray is not null in Qt 6, so this row asks for empty
    // bytes, while "null bytes" below asks for a null text.
    QTest::newRow("empty bytes") << "Y" << QVariant(QByteArray("")) << QVariant(QByteArray());
    QTest::newRow("photo") << "Y" << QVariant(photo) << QVariant(photo);
    QTest::newRow("null bytes") << "Y" << QVariant(QMetaType::fromType<QByteArray>()) << null;
    QTest::newRow("truth value") << "F" << QVariant(true) << QVariant(true);
}

void TestServerStatements::recordsetReadsValuesAsTheFileDoes()
{
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    QFETCH(QVariant, expected);
    m_connection.write(QStringLiteral("DELETE FROM Awkward"));
    m_connection.write(QStringLiteral("INSERT INTO Awkward (Id, %1) VALUES (?, ?)").arg(column), {1, bound});
    // The second row holds the same value, so reading it after moveNext shows that a value is
    // found in a later row too and not just in the first.
    m_connection.write(QStringLiteral("INSERT INTO Awkward (Id, %1) VALUES (?, ?)").arg(column), {2, bound});
    Recordset set = Recordset::open(
        m_connection, Query::select(QStringLiteral("SELECT Id, %1 FROM Awkward ORDER BY Id").arg(column)));
    QCOMPARE(set.recordCount(), 2);
    for (qint64 id : {1, 2}) {
        QCOMPARE(set.value(0), QVariant(id));
        // The column is asked for in upper case although the server reports it in lower case, so
        // the lookup must not depend on case.
        const QVariant read = set.value(column);
        QCOMPARE(read.metaType(), expected.metaType());
        QCOMPARE(read.isNull(), expected.isNull());
        QCOMPARE(read, expected);
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(std::signbit(read.toDouble()), std::signbit(expected.toDouble()));
        if (expected.typeId() == QMetaType::QString && !expected.isNull())
            QCOMPARE(read.toString().size(), expected.toString().size());
        set.moveNext();
    }
    QVERIFY(set.eof());
}

// A query's rows stay its own while the same text runs again for each of them.
void TestServerStatements::sameTextRunWhileItsRowsAreRead()
{
    // With >= the inner query's first row is the outer query's current one: at Id 2 the inner run
    // binds 2 and starts at SITA. Were the outer rows replaced by the inner run, the names
    // collected in seen would not be the full three.
    const QString text = QStringLiteral("SELECT Id, Nm FROM MstReco WHERE Id >= ? ORDER BY Id");
    QSqlQuery outer = m_connection.run(text, {1});
    QStringList seen;
    while (outer.next()) {
        QSqlQuery inner = m_connection.run(text, {outer.value(0).toLongLong()});
        QVERIFY(inner.next());
        QCOMPARE(inner.value(1), outer.value(1));
        seen.append(outer.value(1).toString());
    }
    QCOMPARE(seen, (QStringList{"RAM", "SITA", "O'BRIEN ?"}));
}

// Another desk's upgrade adds a column: the kept SELECT * is prepared again and gives it.
void TestServerStatements::tableChangedElsewherePreparedAgain()
{
    const QString text = QStringLiteral("SELECT * FROM MstPic WHERE Code = ?");
    // The first run leaves a prepared statement whose result has three columns.
    QCOMPARE(m_connection.run(text, {1}).record().count(), 3);
    // PostgreSQL refuses to execute a prepared statement whose result columns have changed, so the
    // next run succeeds only if the text is prepared anew.
    PostgresServer::run(m_address, {QStringLiteral("ALTER TABLE MstPic ADD COLUMN Taken TEXT")});
    QSqlQuery again = m_connection.run(text, {1});
    QCOMPARE(again.record().count(), 4);
    QCOMPARE(again.record().fieldName(3), QStringLiteral("taken"));
    // Makes the kept statement stale once more, now with four columns against the table's three.
    PostgresServer::run(m_address, {QStringLiteral("ALTER TABLE MstPic DROP COLUMN Taken")});
    // Inside a transaction the failure ends it; once it is rolled back the statement runs anew,
    // in the next transaction too.
    {
        const Connection::Transaction saving(m_connection);
        // After an error PostgreSQL rejects further statements until the transaction is rolled
        // back, so preparing again quietly is not possible here and the caller gets the failure.
        // The block must end before the next transaction begins.
        QVERIFY_THROWS_EXCEPTION(RecordError, m_connection.run(text, {1}));
    }
    const Connection::Transaction savingAgain(m_connection);
    QCOMPARE(m_connection.run(text, {1}).record().count(), 3);
}

// The record layer tells a kept statement's failures by their SQLSTATE, as it told the driver's.
void TestServerStatements::failuresToldAsBefore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    // This one fails for its table, whatever is bound. The next names a real table and fails
    // because the bound text cannot be read as an Id.
    QTest::newRow("missing table") << "SELECT * FROM NoSuchTable WHERE Id = ?" << RecordError::MissingTable;
    QTest::newRow("bad value") << "SELECT * FROM MstReco WHERE Id = ?" << SqlError::ServerFailure;
}

void TestServerStatements::failuresToldAsBefore()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    try {
        m_connection.run(text, {QStringLiteral("not a number")});
        QFAIL("the statement ran");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), number);
    }
    // Outside a transaction the connection goes on.
    QSqlQuery count = m_connection.run(QStringLiteral("SELECT count(*) FROM MstReco WHERE Id > ?"), {0});
    QVERIFY(count.next());
    // The three records of sameTextPreparedOnce; the count also shows that the failed statement
    // left the connection usable.
    QCOMPARE(count.value(0).toLongLong(), 3);
}

QTEST_GUILESS_MAIN(TestServerStatements)
#include "test_serverstatements.moc"
