#include "data/Connection.h"
#include "data/Find.h"
#include "data/Messages.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/ServerSchema.h"
#include "data/ServerStatements.h"
#include "data/SqlError.h"
#include "data/WordIndex.h"
#include "support/FindCommandCases.h"
#include "support/PostgresServer.h"
#include "support/Program.h"
#include "support/ServerPlan.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// Every table's columns as "table.column type", in lower case, by the file's declared types:
// SQLite's INTEGER is 64 bits and its REAL a double, which bigint and double precision hold; a
// text compared with its trailing spaces ignored (COLLATE RTRIM) is PostgreSQL's character.
QStringList sqliteColumns(TestDatabase& db)
{
    QStringList columns;
    const auto rows = db.rows(QStringLiteral(
        "SELECT lower(m.name) AS t, lower(p.name) AS c, upper(p.type) AS type, m.sql AS made FROM sqlite_master AS m,"
        " pragma_table_info(m.name) AS p WHERE m.type = 'table' ORDER BY 1, 2"));
    const QHash<QString, QString> serverType = {{QStringLiteral("INTEGER"), QStringLiteral("bigint")},
        {QStringLiteral("REAL"), QStringLiteral("double precision")}, {QStringLiteral("TEXT"), QStringLiteral("text")},
        {QStringLiteral("BLOB"), QStringLiteral("bytea")}};
    for (const QVariantMap& row : rows) {
        const QString column = row[QStringLiteral("c")].toString();
        const QString type = row[QStringLiteral("type")].toString();
        const QRegularExpression ignoringSpaces(
            QStringLiteral("\\b%1 TEXT COLLATE RTRIM\\b").arg(column), QRegularExpression::CaseInsensitiveOption);
        columns.append(QStringLiteral("%1.%2 %3")
                           .arg(row[QStringLiteral("t")].toString(), column,
                               ignoringSpaces.match(row[QStringLiteral("made")].toString()).hasMatch()
                                   ? QStringLiteral("character")
                                   : serverType.value(type, type)));
    }
    return columns;
}

QStringList serverColumns(const QString& address)
{
    return PostgresServer::column(address,
        QStringLiteral("SELECT lower(table_name) || '.' || lower(column_name) || ' ' || data_type"
                       " FROM information_schema.columns WHERE table_schema = current_schema() ORDER BY 1"));
}

RecordError openError(const QString& address)
{
    Connection connection;
    try {
        connection.open(address);
    } catch (const RecordError& error) {
        return error;
    }
    return RecordError(0, QStringLiteral("opened"));
}

} // namespace

class TestPostgres : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesRefused_data();
    void addressesRefused();
    void emptyDatabaseGetsTheFilesTables();
    void secondOpenKeepsTheRecords();
    void olderDatabaseUpgraded();
    void otherTablesRefusedUntouched();
    void newerVersionRefused();
    void saveWaitsTenSecondsThenBusy();
    void twoOperatorsSavingAtOnce();
    void commandsChooseTheDatabase_data();
    void commandsChooseTheDatabase();
    void olderDatabaseFindsTheRecordsItHolds();
    void emptiedRecordsLeaveNoWords();
    void findReadsThroughItsIndexes();
    void bucketReadTheSameWhateverThePlan();
    void findCommandOnTheServer_data();
    void findCommandOnTheServer();
    void tableAskedOnceAConnection();
    void caughtFailureFailsTheCommit();
    void suggestionsStepFromValueToValue_data();
    void suggestionsStepFromValueToValue();
};

namespace {

QList<qint64> foundNumbers(Connection& connection, const QString& typed)
{
    QList<qint64> numbers;
    for (const Find::Line& line : Find::run(connection, Find::wordsOf(typed)).lines)
        numbers.append(line.serialNumber);
    return numbers;
}

} // namespace

void TestPostgres::addressesRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("told");
    const QUrl server(PostgresServer::freshDatabase(QStringLiteral("refused")));
    const QString hostPort = QStringLiteral("%1:%2").arg(server.host()).arg(server.port());
    QTest::newRow("password") << QStringLiteral("postgresql://kalvora:Secret7@%1/refused").arg(hostPort)
                              << SqlError::PasswordInAddress << QStringLiteral("~/.pgpass");
    QTest::newRow("a password where the address cannot be read")
        << QStringLiteral("postgresql://kalvora:Secret7@%1:99999/refused").arg(server.host()) << SqlError::BadAddress
        << QStringLiteral("postgresql://kalvora@%1:99999/refused: it cannot be read").arg(server.host());
    QTest::newRow("no database") << QStringLiteral("postgresql://kalvora@%1/").arg(hostPort) << SqlError::BadAddress
                                 << QStringLiteral("names no database");
    // Options after ? would reach libpq's connection string unchecked.
    QTest::newRow("options") << QStringLiteral("postgresql://kalvora@%1/refused?password=Secret7").arg(hostPort)
                             << SqlError::BadAddress << QStringLiteral("PGSSLMODE");
    QTest::newRow("no server there") << QStringLiteral("postgresql://kalvora@127.0.0.1:1/refused")
                                     << SqlError::ServerUnreachable << QStringLiteral("could not be reached");
    QTest::newRow("no such user") << QStringLiteral("postgresql://nobody7@%1/refused").arg(hostPort)
                                  << SqlError::ServerRefused << QStringLiteral("turned the user or the database away");
    QTest::newRow("no such database") << QStringLiteral("postgresql://kalvora@%1/nosuchdb7").arg(hostPort)
                                      << SqlError::ServerRefused << QStringLiteral("\"nosuchdb7\" does not exist");
}

void TestPostgres::addressesRefused()
{
    QFETCH(QString, address);
    QFETCH(qint64, number);
    QFETCH(QString, told);
    const RecordError error = openError(address);
    QCOMPARE(error.number(), number);
    const QString message = Messages::failure(error);
    QVERIFY2(message.contains(told), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("Secret7")), qPrintable(message));
}

void TestPostgres::emptyDatabaseGetsTheFilesTables()
{
    TestDatabase file;
    file.create();
    const QString address = PostgresServer::freshDatabase(QStringLiteral("fresh"));
    {
        Connection connection;
        connection.open(address);
        QVERIFY(connection.onServer());
    }
    QStringList expected = sqliteColumns(file);
    // The server keeps its version in a table.
    expected.append(QStringLiteral("kalvoraschema.version integer"));
    expected.sort();
    QCOMPARE(serverColumns(address), expected);
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Version FROM KalvoraSchema")),
        QStringList{QString::number(ServerSchema::latest())});
    // The starter salutations and their order, as in a new file.
    QCOMPARE(
        PostgresServer::column(address,
            QStringLiteral("SELECT i.InitDesc FROM MstInit i JOIN MstInitOrder o USING (InitId) ORDER BY o.Position")),
        (QStringList{"MR.", "MRS.", "MISS", "DR.", "MS."}));
    // A record added gets its look-alike row from the server's trigger.
    PostgresServer::run(address, {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (9223372036854775807, 'A')")});
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Id FROM MstRecoLooks WHERE NameCity IS NULL")),
        QStringList{QStringLiteral("9223372036854775807")});
}

// A database of the first version gets every later step at open, its records kept, and then
// compares texts as the file does.
void TestPostgres::olderDatabaseUpgraded()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("older"));
    PostgresServer::run(address, ServerSchema::creation());
    PostgresServer::run(address, {QStringLiteral("INSERT INTO MstReco (Id, Nm, City) VALUES (7, 'RAM ', 'AGRA ')")});
    {
        Connection connection;
        connection.open(address);
    }
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Version FROM KalvoraSchema")),
        QStringList{QString::number(ServerSchema::latest())});
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Nm || '|' FROM MstReco WHERE City = 'AGRA'")),
        QStringList{QStringLiteral("RAM|")});
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT octet_length(Nm) FROM MstReco")),
        QStringList{QStringLiteral("4")});
}

void TestPostgres::secondOpenKeepsTheRecords()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("reopened"));
    {
        Connection connection;
        connection.open(address);
        connection.write(Queries::insertRecord({7, "MR.", 1, "RAM", "A", "JAIPUR", "RAJASTHAN", "", 302001.0, 0.0, 0.0,
                                                   9876543210.0, 0, 0, "", ""})
                             .text,
            Queries::insertRecord(
                {7, "MR.", 1, "RAM", "A", "JAIPUR", "RAJASTHAN", "", 302001.0, 0.0, 0.0, 9876543210.0, 0, 0, "", ""})
                .binds);
    }
    Connection again;
    again.open(address);
    QSqlQuery largest = again.run(Queries::largestSerialNumber().text);
    QVERIFY(largest.next());
    QCOMPARE(largest.value(0).toLongLong(), 7);
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Mob FROM MstReco")),
        QStringList{QStringLiteral("9876543210")});
}

void TestPostgres::otherTablesRefusedUntouched()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("other"));
    PostgresServer::run(address, {QStringLiteral("CREATE TABLE customers (id integer)")});
    const RecordError error = openError(address);
    QCOMPARE(error.number(), SqlError::OtherTables);
    QVERIFY2(Messages::failure(error).contains(QLatin1String("customers")), qPrintable(Messages::failure(error)));
    QCOMPARE(serverColumns(address), QStringList{QStringLiteral("customers.id integer")});
}

void TestPostgres::newerVersionRefused()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("newer"));
    {
        Connection connection;
        connection.open(address);
    }
    const QString newer = QString::number(ServerSchema::latest() + 1);
    PostgresServer::run(address, {QStringLiteral("UPDATE KalvoraSchema SET Version = %1").arg(newer)});
    QCOMPARE(openError(address).number(), SqlError::NewerFile);
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Version FROM KalvoraSchema")), QStringList{newer});
}

void TestPostgres::saveWaitsTenSecondsThenBusy()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("busy"));
    Connection first;
    first.open(address);
    Connection second;
    second.open(address);
    const Connection::Transaction holding(first);
    QElapsedTimer waited;
    waited.start();
    try {
        const Connection::Transaction blocked(second);
        QFAIL("a second writer began while the first held the directory");
    } catch (const RecordError& error) {
        QCOMPARE(error.number(), SqlError::ServerBusy);
        const std::optional<QString> told = Messages::refusedWrite(QStringLiteral("The record was not saved"), error);
        QVERIFY(told);
        QVERIFY2(told->contains(QLatin1String("busy")) && told->contains(QLatin1String("still in the window")),
            qPrintable(*told));
    }
    QVERIFY2(waited.elapsed() >= 9500 && waited.elapsed() < 14000, qPrintable(QString::number(waited.elapsed())));
    // The refused writer's connection is usable again at once.
    QSqlQuery count = second.run(QStringLiteral("SELECT count(*) FROM MstReco"));
    QVERIFY(count.next());
}

// Two operators' Entry windows, each in a process of its own, save 500 records each into one
// directory at once: every save reported is there once, under a serial number of its own.
void TestPostgres::twoOperatorsSavingAtOnce()
{
    constexpr int Each = 500;
    const QString address = PostgresServer::freshDatabase(QStringLiteral("operators"));
    TestDatabase data; // a data folder of the test's own: no file is made there
    std::vector<std::unique_ptr<QProcess>> savers;
    for (const QString& tag : {QStringLiteral("A"), QStringLiteral("B")}) {
        auto saver = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        saver->setProcessEnvironment(environment);
        saver->start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvora_saver"),
            {QStringLiteral("--tag"), tag, QStringLiteral("--count"), QString::number(Each),
                QStringLiteral("--database"), address});
        QVERIFY(saver->waitForStarted());
        savers.push_back(std::move(saver));
    }
    QStringList reported;
    for (const auto& saver : savers) {
        QVERIFY(saver->waitForFinished(120000));
        QCOMPARE(saver->exitCode(), 0);
        // The two save records of the same mobile numbers, which the savers save anyway; any
        // other message is a failure.
        const QStringList told
            = QString::fromUtf8(saver->readAllStandardError())
                  .split(u'\n')
                  .filter(QRegularExpression(QStringLiteral("^message: (?!Record .* Save anyway\\?$)")));
        QVERIFY2(told.isEmpty(), qPrintable(told.mid(0, 5).join(u'\n')));
        reported += QString::fromUtf8(saver->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    QCOMPARE(reported.size(), 2 * Each);
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT count(DISTINCT Id) FROM MstReco")),
        QStringList{QString::number(2 * Each)});
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT min(Id) || '-' || max(Id) FROM MstReco")),
        QStringList{QStringLiteral("1-%1").arg(2 * Each)});
    QStringList stored = PostgresServer::column(address, QStringLiteral("SELECT Nm FROM MstReco"));
    stored.sort();
    reported.sort();
    QCOMPARE(stored, reported);
}

// Where a command finds its directory: the option, else the setting; what it printed, and
// whether the server's database got the tables.
void TestPostgres::commandsChooseTheDatabase_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("made");
    const QString good = PostgresServer::freshDatabase(QStringLiteral("chosen"));
    QUrl withPassword(good);
    withPassword.setPassword(QStringLiteral("Secret7"));
    const QString nowhere = QStringLiteral("postgresql://kalvora@127.0.0.1:1/chosen");
    QTest::newRow("option") << good << QString() << 0 << QStringLiteral("MR.\tJh") << true;
    QTest::newRow("setting") << QString() << good << 0 << QStringLiteral("MR.\tJh") << true;
    QTest::newRow("option wins") << good << nowhere << 0 << QStringLiteral("MR.\tJh") << true;
    QTest::newRow("password in the option")
        << withPassword.toString() << QString() << 2 << QStringLiteral("~/.pgpass") << false;
    QTest::newRow("password in the setting")
        << QString() << withPassword.toString() << 2 << QStringLiteral("~/.pgpass") << false;
}

void TestPostgres::commandsChooseTheDatabase()
{
    QFETCH(QString, option);
    QFETCH(QString, setting);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    QFETCH(bool, made);
    const QString address = PostgresServer::freshDatabase(QStringLiteral("chosen"));
    TestDatabase data;
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.folder());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.folder() + QStringLiteral("/config"));
    if (!setting.isEmpty()) {
        QVERIFY(QDir().mkpath(data.folder() + QStringLiteral("/config/kalvora")));
        QFile conf(data.folder() + QStringLiteral("/config/kalvora/kalvora.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("database=" + setting.toUtf8() + '\n');
    }
    QStringList arguments;
    if (!option.isEmpty())
        arguments << QStringLiteral("--database") << option;
    arguments << QStringLiteral("lists");
    const Run run = runProgram(QStringLiteral(KALVORA_EXECUTABLE), arguments, {}, environment);
    const QString out = QString::fromUtf8(run.out + run.err);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(out.contains(told), qPrintable(out));
    QVERIFY2(!out.contains(QLatin1String("Secret7")), qPrintable(out));
    QCOMPARE(serverColumns(address).contains(QStringLiteral("kalvoraschema.version integer")), made);
    // No directory file was made beside.
    QVERIFY(!QFile::exists(data.path()));
}

// The step that brings the word index indexes the records already there: those below the newest
// chunk into the index, the newest where they stand.
void TestPostgres::olderDatabaseFindsTheRecordsItHolds()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("olderwords"));
    PostgresServer::run(address, ServerSchema::creation());
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm, City, Mob) SELECT i, 'NAME' || (i % 10) || ' ', 'AGRA ',"
                        " 9000000000 + i FROM generate_series(1, 300) AS i"),
            QStringLiteral("INSERT INTO MstReco (Id, Nm, Addres, City) VALUES (301, 'RAM KUMAR ', '12 MAIN\nROAD ',"
                           " 'JAIPUR '), (2000, 'RAM ', NULL, 'AGRA ')")});
    Connection connection;
    connection.open(address);
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Chunk FROM MstRecoWordsTail")),
        QStringList{QStringLiteral("31")});
    QCOMPARE(PostgresServer::column(
                 address, QStringLiteral("SELECT length(Ids) FROM MstRecoWords WHERE Word = 'NAME3' AND Bucket = 0")),
        QStringList{QStringLiteral("30")});
    QCOMPARE(foundNumbers(connection, QStringLiteral("RAM")), (QList<qint64>{2000, 301}));
    QCOMPARE(foundNumbers(connection, QStringLiteral("ROAD JAI KUM")), QList<qint64>{301});
    QCOMPARE(foundNumbers(connection, QStringLiteral("NAME7 AGRA 900000002")), QList<qint64>{27});
    QCOMPARE(foundNumbers(connection, QStringLiteral("900000029 NAME7")), QList<qint64>{297});
    QCOMPARE(
        Find::totalText(Find::run(connection, Find::wordsOf(QStringLiteral("AGRA")))), QStringLiteral("301 found"));
}

// PostgreSQL's TRUNCATE passes row triggers by: the index is emptied with the records.
void TestPostgres::emptiedRecordsLeaveNoWords()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("emptied"));
    Connection connection;
    connection.open(address);
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm) SELECT i, 'GONE ' FROM generate_series(1, 200) AS i"),
            QStringLiteral("TRUNCATE MstReco")});
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT count(*) FROM MstRecoWords")),
        QStringList{QStringLiteral("0")});
    QCOMPARE(foundNumbers(connection, QStringLiteral("GONE")), QList<qint64>{});
    // Below the tail, so into the index at once, and in the tail.
    PostgresServer::run(
        address, {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (-1, 'KEPT GONE '), (500, 'GONE AGAIN ')")});
    QCOMPARE(foundNumbers(connection, QStringLiteral("GONE")), (QList<qint64>{500, -1}));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Word FROM MstRecoWords ORDER BY Word")),
        (QStringList{QStringLiteral("GONE"), QStringLiteral("KEPT")}));
}

// A search reads the tail's records by serial number and a bucket's words by their key, the
// typed text compared as the index's words are: never a whole table.
void TestPostgres::findReadsThroughItsIndexes()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("findplan"));
    Connection connection;
    connection.open(address);
    // No JIT compilation in the session: it would cost more than the statements themselves.
    QSqlQuery jit = connection.run(QStringLiteral("SHOW jit"));
    QVERIFY(jit.next());
    QCOMPARE(jit.value(0).toString(), QStringLiteral("off"));
    // A bucket of many words, counted by the planner as a move leaves it.
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm, Mob) SELECT i, 'NAME' || i || ' ', 9000000000 + i"
                        " FROM generate_series(1, 3000) AS i"),
            QStringLiteral("ANALYZE MstRecoWords")});
    const QString ranges = QStringLiteral("[[\"SUR\",\"SUS\"],[\" 8046\",\" 8047\"]]");
    const QString tail = serverPlan(connection, Queries::findWordsInTailOnServer(ranges, 6400));
    // By serial number, from the tail's first on: a bitmap of few rows serves as well as a scan.
    QVERIFY2(!tail.contains(QStringLiteral("Seq Scan")), qPrintable(tail));
    QVERIFY2(tail.contains(QStringLiteral("Index Cond: ((id >= $2)")), qPrintable(tail));
    const QString bucket = serverPlan(connection, Queries::findWordsInBucketOnServer(0, ranges));
    static const QRegularExpression byKey(
        QStringLiteral("Index Scan (?:using|on) mstrecowords_pkey[^\\n]*\\n\\s*Index Cond: \\(\\(bucket = [^)]*\\) AND "
                       "\\(word >= [^\\n]*\\) AND \\(word < [^\\n]*\\)\\)"));
    QVERIFY2(bucket.contains(byKey), qPrintable(bucket));
    QVERIFY2(!bucket.contains(QStringLiteral("Seq Scan")), qPrintable(bucket));
    // Also for a bucket that the planner counts few words in, as the newest, planned for its own
    // number: it would join the spans to a read of the whole bucket, taking them for a hundred.
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (40000, 'NEWEST ')"),
            QStringLiteral("ANALYZE MstRecoWords")});
    const QString newest = serverPlan(
        connection, Queries::findWordsInBucketOnServer(40000 >> WordIndex::BucketBits, ranges), PlanFor::TheseValues);
    QVERIFY2(newest.contains(byKey), qPrintable(newest));
}

// A bucket's rows come as the same bytes whether the server reads the index or the table, whose
// order of words the index's upkeep changes: they are compared byte for byte against a replay.
void TestPostgres::bucketReadTheSameWhateverThePlan()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("findbytes"));
    Connection connection;
    connection.open(address);
    // The newest record moves the others into the index; each later save of a word below the tail
    // writes that word's row anew, at the table's end: SZ, SB, SA there.
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'SA KUM '), (2, 'SB '), (3, 'SZ KUL '),"
                        " (200, 'NEWEST ')"),
            QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (4, 'SB KUM ')"),
            QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (5, 'SA ')")});
    const Query words = Queries::findWordsInBucketOnServer(0, QStringLiteral("[[\"S\",\"T\"],[\"KU\",\"KV\"]]"));
    auto rowsRead = [&connection, &words] {
        QStringList rows;
        for (Recordset set = connection.execute(words); !set.eof(); set.moveNext())
            rows.append(set.value(0).toString() + u' ' + set.value(1).toString());
        return rows;
    };
    const QStringList throughTheIndex = rowsRead();
    QCOMPARE(throughTheIndex.size(), 2);
    for (const char* setting : {"enable_indexscan", "enable_bitmapscan", "enable_sort"})
        connection.run(QStringLiteral("SET %1 = off").arg(QLatin1String(setting)));
    QCOMPARE(rowsRead(), throughTheIndex);
}

void TestPostgres::findCommandOnTheServer_data()
{
    FindCommandCases::addCases();
}

// `kalvora find` on a directory kept on the server, the records written there by another desk.
void TestPostgres::findCommandOnTheServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString address = PostgresServer::freshDatabase(QStringLiteral("findcommand"));
    {
        Connection connection;
        connection.open(address);
    }
    PostgresServer::run(address, {FindCommandCases::records()});
    TestDatabase data;
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.folder());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.folder() + QStringLiteral("/config"));
    const Run run = runProgram(QStringLiteral(KALVORA_EXECUTABLE),
        QStringList{QStringLiteral("--database"), address} + arguments, {}, environment);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.exitCode, exitCode);
}

void TestPostgres::tableAskedOnceAConnection()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("catalog"));
    int asked = 0;
    const ServerStatements::Log log([&asked](ServerStatements::Logged statement) {
        if (statement.text.contains("pg_class"))
            ++asked;
    });
    Connection connection;
    connection.open(address);
    const int atOpen = asked;
    connection.execute(Query::rowsOf(QStringLiteral("MstReco"), QStringLiteral("Id = ?"), {1}));
    connection.execute(Query::rowsOf(QStringLiteral("MstReco"), QStringLiteral("Id = ?"), {2}));
    QCOMPARE(asked - atOpen, 1);
    // A table made after the first ask under its exact name is found then, with its own key.
    QVERIFY_THROWS_EXCEPTION(
        RecordError, connection.execute(Query::rowsOf(QStringLiteral("Later"), QStringLiteral("Code = ?"), {1})));
    connection.write(QStringLiteral("CREATE TABLE \"Later\" (Code integer PRIMARY KEY, Nm text)"));
    connection.write(QStringLiteral("INSERT INTO \"Later\" VALUES (1, 'A')"));
    Recordset later = connection.execute(Query::rowsOf(QStringLiteral("Later"), QStringLiteral("Code = ?"), {1}));
    QCOMPARE(later.recordCount(), 1);
    connection.close();
    connection.open(address);
    const int reopened = asked;
    connection.execute(Query::rowsOf(QStringLiteral("MstReco"), QStringLiteral("Id = ?"), {1}));
    QCOMPARE(asked - reopened, 1);
}

// A failure caught inside a change still fails the change: PostgreSQL has ended its transaction,
// and answers its COMMIT without an error while keeping nothing of it.
void TestPostgres::caughtFailureFailsTheCommit()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("caught"));
    Connection connection;
    connection.open(address);
    {
        Connection::Transaction transaction(connection);
        connection.write(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'FIRST')"));
        QVERIFY_THROWS_EXCEPTION(
            RecordError, connection.write(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'TWICE')")));
        QVERIFY_THROWS_EXCEPTION(RecordError, transaction.commit());
    }
    // The connection goes on with the next change.
    {
        Connection::Transaction transaction(connection);
        connection.write(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (2, 'NEXT')"));
        transaction.commit();
    }
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Id || rtrim(Nm) FROM MstReco")),
        QStringList(QStringLiteral("2NEXT")));
}

void TestPostgres::suggestionsStepFromValueToValue_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("states") << Queries::stateSuggestions(QStringLiteral(
        "K")) << QStringList{QStringLiteral("KASHMIR"), QStringLiteral("KERALA"), QStringLiteral("Karnataka")};
    QTest::newRow("states in any case") << Queries::stateSuggestions(QStringLiteral("k"), Queries::LetterCase::Either)
                                        << QStringList{QStringLiteral("Karnataka"), QStringLiteral("KASHMIR"),
                                               QStringLiteral("KERALA")};
    QTest::newRow("cities") << Queries::citySuggestions(QStringLiteral("KO"))
                            << QStringList{QStringLiteral("KOCHI"), QStringLiteral("KOTA")};
    QTest::newRow("cities in any case") << Queries::citySuggestions(QStringLiteral("ko"), Queries::LetterCase::Either)
                                        << QStringList{QStringLiteral("KOCHI"), QStringLiteral("Kolkata"),
                                               QStringLiteral("KOTA")};
}

// A suggestion reads the index from one distinct beginning to the next, as on the file: a few
// entries for a few values, not every record of the range, which at a letter is thousands.
void TestPostgres::suggestionsStepFromValueToValue()
{
    QFETCH(Query, query);
    QFETCH(QStringList, listed);
    const QString address = PostgresServer::freshDatabase(QStringLiteral("suggestions"));
    Connection connection;
    connection.open(address);
    PostgresServer::run(address,
        {QStringLiteral("INSERT INTO MstReco (Id, Nm, City, State) SELECT i, 'NAME ',"
                        " (ARRAY['KOTA ', 'Kolkata ', 'KOCHI ', 'AGRA '])[i % 4 + 1],"
                        " (ARRAY['KERALA ', 'Karnataka ', 'KASHMIR ', 'ASSAM '])[i % 4 + 1]"
                        " FROM generate_series(1, 4000) AS i"),
            QStringLiteral("ANALYZE MstReco")});
    QStringList shown;
    for (Recordset rows = connection.execute(query); !rows.eof(); rows.moveNext())
        shown.append(rows.value(0).toString().trimmed());
    QCOMPARE(shown, listed);
    const qint64 read = recordIndexEntriesRead(connection, query);
    QVERIFY2(read <= 3 * listed.size(), qPrintable(QString::number(read)));
}

QTEST_GUILESS_MAIN(TestPostgres)
#include "test_postgres.moc"
