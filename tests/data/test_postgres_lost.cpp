// A server that goes away while the Entry window saves: on a server of the test's own, stopped as
// by a crash and started again, so that the tests on the shared server are not disturbed.
#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "module1/Module1.h"
#include "support/EntryWindow.h"
#include "support/PostgresServer.h"
#include "support/Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPostgresLost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowKeepsWhatWasTypedAndReconnects();
    void changeCutOffIsNeverFinished();
    void serverCrashedDuringSaves();

private:
    void server(const QString& action);
    QTemporaryDir m_state;
};

void TestPostgresLost::server(const QString& action)
{
    const Run run = runProgram(QStringLiteral(KALVORA_POSTGRES_SERVER), {action, m_state.path()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
}

void TestPostgresLost::initTestCase()
{
    server(QStringLiteral("start"));
    qputenv("KALVORA_TEST_POSTGRES", QFile::encodeName(m_state.path()));
}

void TestPostgresLost::cleanupTestCase()
{
    server(QStringLiteral("stop"));
}

void TestPostgresLost::cleanup()
{
    Module1::CloseDatabase();
    DatabaseLocation::chooseDatabase({});
}

// The save met by a lost connection says so and keeps the record typed; once the server is back,
// the next Save connects again and saves it, once.
void TestPostgresLost::windowKeepsWhatWasTypedAndReconnects()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("lost"));
    DatabaseLocation::chooseDatabase(address);
    EntryWindow entry;
    QVERIFY(entry.loaded);
    entry.chooseSalutation(1);
    QTest::keyClicks(entry.box("TxtName"), QStringLiteral("TYPED BEFORE"));
    QTest::keyClicks(entry.control<ui::MultiLineTextBox>("TxtAdd"), QStringLiteral("12 MALL ROAD"));
    QTest::keyClicks(entry.box("TxtCity"), QStringLiteral("AGRA"));
    QTest::keyClicks(entry.box("TxtMob"), QStringLiteral("9876543210"));

    server(QStringLiteral("crash"));
    server(QStringLiteral("restart"));
    entry.dialogs.clear();
    entry.save();
    // Met by the save's first read or by its write, the message says what happened and what next.
    const QString told = entry.dialogs.texts().join(u'\n');
    QVERIFY2(told.contains(QLatin1String("was lost (the server restarted, or the network is down)"))
            && told.contains(QLatin1String("the next action connects again")),
        qPrintable(told));
    QCOMPARE(entry.box("TxtName")->text(), QStringLiteral("TYPED BEFORE"));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT count(*) FROM MstReco")),
        QStringList(QStringLiteral("0")));

    entry.dialogs.clear();
    entry.save();
    QCOMPARE(entry.dialogs.texts(), QStringList(QStringLiteral("Record Save !!")));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT rtrim(Nm) || '|' || rtrim(City) FROM MstReco")),
        QStringList(QStringLiteral("TYPED BEFORE|AGRA")));
}

// A transaction whose connection was lost fails to its end, however many statements follow; the
// first statement after it connects again and finds nothing of it.
void TestPostgresLost::changeCutOffIsNeverFinished()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("cutoff"));
    Connection connection;
    connection.open(address);
    const auto failure = [&connection](const QString& statement) {
        try {
            connection.write(statement);
        } catch (const RecordError& error) {
            return error.number();
        }
        return qint64(0);
    };
    {
        Connection::Transaction transaction(connection);
        QCOMPARE(failure(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'BEFORE')")), qint64(0));
        server(QStringLiteral("crash"));
        server(QStringLiteral("restart"));
        QCOMPARE(
            failure(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (2, 'DURING')")), SqlError::ServerUnreachable);
        QCOMPARE(
            failure(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (3, 'AFTER')")), SqlError::ServerUnreachable);
        QVERIFY_THROWS_EXCEPTION(RecordError, transaction.commit());
    }
    QSqlQuery count = connection.run(QStringLiteral("SELECT count(*) FROM MstReco"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 0);
}

// An Entry window in a process of its own saves on while the server crashes and comes back: every
// save it reported is stored, of the others at most the one whose answer the crash cut off, and
// saves go on once the server is back.
void TestPostgresLost::serverCrashedDuringSaves()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("crashed"));
    QProcess saver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    saver.setProcessEnvironment(environment);
    saver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalvora_saver"),
        {QStringLiteral("--tag"), QStringLiteral("C"), QStringLiteral("--database"), address});
    QVERIFY(saver.waitForStarted());
    QStringList reported;
    const auto readReported
        = [&] { reported += QString::fromUtf8(saver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts); };
    // Until that many saves are reported, for 20 s at most.
    const auto waitForReported = [&](qsizetype saves) {
        QElapsedTimer waited;
        waited.start();
        while (reported.size() < saves && waited.elapsed() < 20000) {
            saver.waitForReadyRead(100);
            readReported();
        }
        return reported.size() >= saves;
    };
    QVERIFY(waitForReported(30));
    server(QStringLiteral("crash"));
    readReported();
    const qsizetype beforeCrash = reported.size();
    QTest::qWait(300);
    server(QStringLiteral("restart"));
    QVERIFY(waitForReported(beforeCrash + 30));
    saver.kill();
    saver.waitForFinished();
    reported += QString::fromUtf8(saver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString messages = QString::fromUtf8(saver.readAllStandardError());
    QVERIFY2(messages.contains(QLatin1String("was lost (the server restarted")), qPrintable(messages.left(2000)));

    QStringList stored = PostgresServer::column(address, QStringLiteral("SELECT Nm FROM MstReco"));
    for (const QString& name : reported)
        QVERIFY2(stored.contains(name), qPrintable(name));
    for (const QString& name : reported)
        stored.removeOne(name);
    // The save that was reported before the window was killed, and the one whose COMMIT the
    // server carried out as it crashed, before its answer reached the window.
    QVERIFY2(stored.size() <= 2, qPrintable(stored.join(u',')));
}

QTEST_MAIN(TestPostgresLost)
#include "test_postgres_lost.moc"
