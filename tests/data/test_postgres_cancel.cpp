#include "data/Connection.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "support/PostgresServer.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

// Cancel on a server, where SQLite's progress handler has no counterpart: the statement the
// connection runs when Cancel comes, or the next one, ends with SqlError::Interrupt, and the
// transaction it belongs to leaves nothing behind.
class TestPostgresCancel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelEndsTheWorkAndLeavesNoRow_data();
    void cancelEndsTheWorkAndLeavesNoRow();
};

void TestPostgresCancel::cancelEndsTheWorkAndLeavesNoRow_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("before the next statement") << false;
    // A statement of a minute, cancelled by the server itself.
    QTest::newRow("while a statement runs") << true;
}

void TestPostgresCancel::cancelEndsTheWorkAndLeavesNoRow()
{
    using namespace std::chrono_literals;
    QFETCH(bool, whileRunning);
    const QString address = PostgresServer::freshDatabase(QStringLiteral("cancel"));
    Connection connection;
    connection.open(address);
    std::atomic<bool> cancel = false;
    qint64 caught = 0;
    QElapsedTimer took;
    {
        const Connection::Cancellable cancellable(connection, [&cancel] { return cancel.load(); });
        Connection::Transaction write(connection);
        connection.write(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1, 'HALF DONE ')"));
        std::thread later;
        if (whileRunning)
            later = std::thread([&cancel] {
                std::this_thread::sleep_for(300ms);
                cancel = true;
            });
        else
            cancel = true;
        took.start();
        try {
            connection.run(whileRunning ? QStringLiteral("SELECT pg_sleep(60)") : QStringLiteral("SELECT 1"));
        } catch (const RecordError& error) {
            caught = error.number();
        }
        if (later.joinable())
            later.join();
    }
    QCOMPARE(caught, SqlError::Interrupt);
    QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT count(*) FROM MstReco")), QStringList{"0"});

    // Once the cancel is over the connection works as before.
    cancel = false;
    Connection::Transaction write(connection);
    connection.write(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (2, 'WHOLE ')"));
    write.commit();
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT Id FROM MstReco")), QStringList{"2"});
}

QTEST_GUILESS_MAIN(TestPostgresCancel)
#include "test_postgres_cancel.moc"
