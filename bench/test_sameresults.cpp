// What was made faster still gives what it gave: the reworked queries against the queries as
// first written, and the record layer's snapshot against Qt's SQL driver, on awkward values.

#include "FirstQueries.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "support/ServerPlan.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstring>

namespace {

QVariant text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Values equal but for trailing spaces, tabs, leading spaces, letter case, wildcards, Kruti Dev
// letters, empty and blank texts, NULL and a BLOB.
const QVariantList Cities = {text("AB"), text("AB "), text("AB  "), text("AB\t"), text("ABC"), text("ab"), text("A%B"),
    text("A_B"), text("A"), text("B"), text(" AB"), text(""), text(" "), QVariant(), text("y[kumÅ "), text("Y[KUMÅ "),
    text("vkxjk "), text("Ü "), text("Üx"), QByteArray("AB"), text("A\nB"), text("%"), text("_"), text("AB%"),
    text("BA")};
const QVariantList States
    = {text("UP"), text("UP "), text("UP  "), text("UP\t"), text(" UP"), text("up"), text(""), text(" "), QVariant(),
        text("mRrj izns'k "), text("A%B"), text("A_B "), text("Ü"), QByteArray("UP"), text("Z"), text("m")};

// Every column of every row, with the type of each value.
QStringList rowsOf(Recordset rows)
{
    QStringList result;
    for (; !rows.eof(); rows.moveNext()) {
        QStringList row;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            const QVariant value = rows.value(i);
            row.append(QString::fromLatin1(value.typeName()) + u':' + ValueText(value));
        }
        result.append(row.join(u'|'));
    }
    return result;
}

// What a suggestion pop-up shows of the rows.
QStringList shown(Recordset rows)
{
    QStringList result;
    for (; !rows.eof(); rows.moveNext())
        result.append(TrimSpaces(ValueText(rows.value(0))));
    return result;
}

// The serial number and name of every row, as the Search window's listing shows them.
QStringList listing(Recordset rows)
{
    QStringList result;
    for (; !rows.eof(); rows.moveNext())
        result.append(ValueText(rows.value(QStringLiteral("Id"))) + u'|' + ValueText(rows.value(QStringLiteral("Nm"))));
    return result;
}

// A value as both engines store it: a server's text column takes no blob, so there the blob
// stands as its bytes' text, in the file it is compared with too.
QVariant stored(const QVariant& value)
{
    if (TestDatabase::onServer() && value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value;
}

QString plan(Connection& connection, const Query& query)
{
    QStringList steps;
    for (Recordset rows
         = connection.execute(Query::select(QStringLiteral("EXPLAIN QUERY PLAN ") + query.text, query.binds));
         !rows.eof(); rows.moveNext())
        steps.append(rows.value(QStringLiteral("detail")).toString());
    return steps.join(u'\n');
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString:
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray() && a.toByteArray().isNull() == b.toByteArray().isNull();
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

} // namespace

class TestSameResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void statesAreThoseOfTheFirstQuery();
    void citiesOfAStateAreThoseOfTheFirstQuery();
    void suggestionsAreThoseOfTheFirstQuery();
    void listingsAreThoseOfTheFirstQueryOnTheFirstIndex();
    void reworkedQueriesReadNoWholeTable();
    void snapshotHoldsWhatTheDriverGives_data();
    void snapshotHoldsWhatTheDriverGives();
    void valuesAreBoundAsTheDriverBindsThem_data();
    void valuesAreBoundAsTheDriverBindsThem();
    void aKeptQueryIsPlannedOnce();

private:
    // The connection the first queries run on: a file with the same rows when the directory is on
    // a server, since they are SQLite's words.
    Connection& reference() { return m_file ? *m_file : *m_connection; }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_connection;
    QTemporaryDir m_fileFolder;
    std::unique_ptr<Connection> m_file;
};

void TestSameResults::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->create();
    if (TestDatabase::onServer()) {
        m_file = std::make_unique<Connection>();
        m_file->open(m_fileFolder.filePath(QStringLiteral("reference.db")));
        m_file->run(QStringLiteral("BEGIN"));
    }
    m_db->exec(QStringLiteral("BEGIN"));
    // Every city with every state, in an order that is neither theirs nor the rowids'.
    int id = 1;
    for (qsizetype c = 0; c < Cities.size(); ++c) {
        for (qsizetype s = 0; s < States.size(); ++s) {
            if ((c * 7 + s * 3) % 5 == 0)
                continue;
            const qsizetype city = (c * 11 + s) % Cities.size();
            const qsizetype state = (s * 5 + c) % States.size();
            const QString insert = QStringLiteral("INSERT INTO MstReco (Id, Nm, City, State) VALUES (?, ?, ?, ?)");
            const QVariantList values
                = {(id * 7919) % 100003, QStringLiteral("N%1 ").arg(id), stored(Cities[city]), stored(States[state])};
            m_db->exec(insert, values);
            if (m_file)
                m_file->run(insert, values);
            ++id;
        }
    }
    m_db->exec(QStringLiteral("COMMIT"));
    if (m_file)
        m_file->run(QStringLiteral("COMMIT"));
    m_connection = std::make_unique<Connection>();
    m_connection->open(m_db->path());
}

void TestSameResults::cleanupTestCase()
{
    m_connection.reset();
    m_file.reset();
    m_db.reset();
}

void TestSameResults::statesAreThoseOfTheFirstQuery()
{
    const QStringList expected = rowsOf(reference().execute(Query::select(QString::fromLatin1(FirstQueries::States))));
    QVERIFY(expected.size() > 8);
    QCOMPARE(rowsOf(m_connection->execute(Queries::states())), expected);
}

void TestSameResults::citiesOfAStateAreThoseOfTheFirstQuery()
{
    QVariantList states = States;
    states.append({text("UP   "), text("nowhere"), text("u_")});
    for (const QVariant& state : std::as_const(states)) {
        if (state.typeId() != QMetaType::QString)
            continue;
        const QString name = state.toString();
        const QStringList expected
            = rowsOf(reference().execute(Query::select(QString::fromLatin1(FirstQueries::CitiesOf), {name})));
        QVERIFY2(rowsOf(m_connection->execute(Queries::citiesOfState(name))) == expected, qPrintable(name));
    }
    QVERIFY(m_connection->execute(Queries::citiesOfState(QStringLiteral("UP"))).recordCount() > 8);
}

// The pop-up shows each value trimmed: which of the values equal but for trailing spaces
// stands for them is not seen, and is not compared.
void TestSameResults::suggestionsAreThoseOfTheFirstQuery()
{
    const QStringList beginnings = {"A", "AB", "ab", "a", "A%", "A_", "%", "_", "%B", "_B", "Ü", "y[", "Y[", "AB ", "Z",
        "'", "A\\", "A\\%", "B", "UP", "U", "m", "", "mRrj", "A%B", "AB\t"};
    for (const QString& beginning : beginnings) {
        const QVariantList pattern = {QString(beginning + u'%')};
        QVERIFY2(shown(m_connection->execute(Queries::citySuggestions(beginning)))
                == shown(
                    reference().execute(Query::select(QString::fromLatin1(FirstQueries::CitySuggestions), pattern))),
            qPrintable(QStringLiteral("cities beginning with ") + beginning));
        QVERIFY2(shown(m_connection->execute(Queries::stateSuggestions(beginning)))
                == shown(
                    reference().execute(Query::select(QString::fromLatin1(FirstQueries::StateSuggestions), pattern))),
            qPrintable(QStringLiteral("states beginning with ") + beginning));
    }
    QVERIFY(m_connection->execute(Queries::citySuggestions(QStringLiteral("A"))).recordCount() > 5);
}

// The listing's order was that of the index on (State, City) that files had before the covering
// one: the first query reads a copy of the file with that index in the covering one's place.
void TestSameResults::listingsAreThoseOfTheFirstQueryOnTheFirstIndex()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("first.db"));
    // Copied on a connection of its own: VACUUM INTO attaches a file, which makes a connection plan its
    // kept statements anew.
    if (m_file)
        m_file->run(QStringLiteral("VACUUM INTO ?"), {copy});
    else
        m_db->exec(QStringLiteral("VACUUM INTO ?"), {copy});
    Connection first;
    first.open(copy);
    first.run(QStringLiteral("DROP INDEX MstReco_Browse"));
    first.run(QStringLiteral("CREATE INDEX MstReco_StateCity ON MstReco (State, City)"));
    auto firstQuery
        = [](const char* sql, const QVariantList& binds) { return Query::select(QString::fromLatin1(sql), binds); };
    QVERIFY(plan(first, firstQuery(FirstQueries::RecordsOfState, {text("UP")}))
                .contains(QStringLiteral("MstReco_StateCity")));

    QVariantList states = States;
    states.append({text("UP   "), text("nowhere")});
    int listed = 0;
    for (const QVariant& state : std::as_const(states)) {
        if (state.typeId() != QMetaType::QString)
            continue;
        const QString name = state.toString();
        const QStringList expected = listing(first.execute(firstQuery(FirstQueries::RecordsOfState, {name})));
        QVERIFY2(listing(m_connection->execute(Queries::recordsOf(name, QString()))) == expected, qPrintable(name));
        listed += int(expected.size());
        // The window lists no blank city: choosing one is choosing none.
        for (const QVariant& city : Cities) {
            if (city.typeId() != QMetaType::QString || TrimSpaces(city.toString()).isEmpty())
                continue;
            const QVariantList binds = {name, city};
            QVERIFY2(listing(m_connection->execute(Queries::recordsOf(name, city.toString())))
                    == listing(first.execute(firstQuery(FirstQueries::RecordsOfCity, binds))),
                qPrintable(name + QStringLiteral(", ") + city.toString()));
        }
    }
    QVERIFY(listed > 100);
}

void TestSameResults::reworkedQueriesReadNoWholeTable()
{
    for (const Query& query : {Queries::states(), Queries::citiesOfState(QStringLiteral("UP")),
             Queries::citySuggestions(QStringLiteral("A")), Queries::stateSuggestions(QStringLiteral("A_")),
             Queries::citySuggestions(QStringLiteral("a"), Queries::LetterCase::Either),
             Queries::stateSuggestions(QStringLiteral("uP"), Queries::LetterCase::Either)}) {
        if (TestDatabase::onServer()) {
            const QString detail = serverPlan(*m_connection, query);
            QVERIFY2(searchesRecords(detail), qPrintable(detail));
            continue;
        }
        const QString detail = plan(*m_connection, query);
        QVERIFY2(!detail.contains(QStringLiteral("SCAN MstReco")), qPrintable(detail));
        QVERIFY2(detail.contains(QStringLiteral("SEARCH MstReco")), qPrintable(detail));
    }
}

void TestSameResults::snapshotHoldsWhatTheDriverGives_data()
{
    QTest::addColumn<QString>("sql");
    // SQLite's own ways to a value, which a server does not have.
    QTest::addColumn<bool>("sqliteOnly");
    QTest::newRow("awkward values")
        << "SELECT NULL AS a, 1, -9223372036854775808, 2.5, -0.0, 1e300, 'x', '', x'', x'00ff',"
           " CAST(x'e9' AS TEXT), CAST(x'efbbbf41' AS TEXT), 'a' || char(0) || 'b', CAST(x'eda080' AS TEXT),"
           " CAST(x'c0af' AS TEXT), CAST(x'f4908080' AS TEXT), CAST(x'efbfbf' AS TEXT), CAST(x'f09f9880' AS TEXT),"
           " CAST(x'e282' AS TEXT), 'Å® Jh'"
        << true;
    QTest::newRow("awkward values after the first row")
        << "SELECT 'x' UNION ALL SELECT CAST(x'efbfbf' AS TEXT) UNION ALL SELECT CAST(x'efbfbe' AS TEXT)"
           " UNION ALL SELECT CAST(x'eda080' AS TEXT) UNION ALL SELECT CAST(x'e9' AS TEXT)"
        << true;
    QTest::newRow("records") << "SELECT * FROM MstReco ORDER BY Id" << false;
    QTest::newRow("no rows") << "SELECT * FROM MstReco WHERE Id < 0" << false;
}

void TestSameResults::snapshotHoldsWhatTheDriverGives()
{
    QFETCH(QString, sql);
    QFETCH(bool, sqliteOnly);
    // On a server the snapshot holds what the file's holds: the same values of the same types.
    if (TestDatabase::onServer()) {
        if (sqliteOnly)
            KALVORA_FILE_ONLY();
        QCOMPARE(rowsOf(m_connection->execute(Query::select(sql))), rowsOf(reference().execute(Query::select(sql))));
        QCOMPARE(m_connection->execute(Query::select(sql)).fieldNames().join(u',').toLower(),
            reference().execute(Query::select(sql)).fieldNames().join(u',').toLower());
        return;
    }
    Recordset snapshot = m_connection->execute(Query::select(sql));
    QSqlQuery driver = m_connection->run(sql);
    QCOMPARE(snapshot.fieldCount(), driver.record().count());
    int rows = 0;
    for (; driver.next(); snapshot.moveNext(), ++rows) {
        QVERIFY(!snapshot.eof());
        for (int i = 0; i < snapshot.fieldCount(); ++i) {
            QCOMPARE(snapshot.fieldNames()[i], driver.record().fieldName(i));
            QVERIFY2(sameValue(snapshot.value(i), driver.value(i)),
                qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                               .arg(rows)
                               .arg(i)
                               .arg(snapshot.value(i).toString(), driver.value(i).toString())));
        }
    }
    QVERIFY(snapshot.eof());
    QCOMPARE(snapshot.recordCount(), rows);
}

void TestSameResults::valuesAreBoundAsTheDriverBindsThem_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("unsigned int") << QVariant(4000000000u);
    QTest::newRow("64-bit") << QVariant(qint64(-9223372036854775807LL));
    QTest::newRow("unsigned 64-bit") << QVariant(quint64(12345678901234ULL));
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("text") << text("mRrj izns'k ");
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("null bytes") << QVariant(QByteArray());
    QTest::newRow("no value") << QVariant();
    QTest::newRow("date") << QVariant(QDate(2026, 12, 22));
}

// The kept statements bind values themselves: each must reach SQLite as the driver sends it, or
// a comparison in a query would change its meaning.
void TestSameResults::valuesAreBoundAsTheDriverBindsThem()
{
    // How SQLite's kept statements bind.
    KALVORA_FILE_ONLY();
    QFETCH(QVariant, value);
    const QString sql = QStringLiteral("SELECT ?, typeof(?), quote(?)");
    const QVariantList binds = {value, value, value};
    Recordset ours = m_connection->execute(Query::select(sql, binds));
    QSqlQuery driver = m_connection->run(sql, binds);
    QVERIFY(driver.next());
    QCOMPARE(ours.recordCount(), 1);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(sameValue(ours.value(i), driver.value(i)),
            qPrintable(QStringLiteral("column %1: %2 against %3")
                           .arg(i)
                           .arg(ours.value(i).toString(), driver.value(i).toString())));
    }
}

// A statement with LIKE on a bound pattern is planned when first prepared, not again for every
// new pattern, on every key typed.
void TestSameResults::aKeptQueryIsPlannedOnce()
{
    KALVORA_FILE_ONLY();
    for (const QString& beginning :
        {QStringLiteral("U"), QStringLiteral("m"), QStringLiteral("A%"), QStringLiteral("UP")})
        QVERIFY(m_connection->execute(Queries::stateSuggestions(beginning)).recordCount() >= 0);
    const Query query = Queries::stateSuggestions(QStringLiteral("Z"));
    sqlite3_stmt* statement = m_connection->runKept(query.text, query.binds);
    const int replanned = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    sqlite3_reset(statement);
    QCOMPARE(replanned, 0);
}

QTEST_GUILESS_MAIN(TestSameResults)
#include "test_sameresults.moc"
