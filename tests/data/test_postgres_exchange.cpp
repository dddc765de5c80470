#include "data/Connection.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "data/SqlError.h"
#include "support/PostgresServer.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

// What only a server has: a Cancel that SQLite's progress handler cannot serve, and rows that
// other desks change while one desk holds them.
class TestPostgresExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelEndsTheWorkAndLeavesNoRow_data();
    void cancelEndsTheWorkAndLeavesNoRow();
    void aPhotoAnotherDeskReplacedIsNotOverwritten();
};

// The statement the connection runs when Cancel comes, or the next one, ends with
// SqlError::Interrupt, and the transaction it belongs to leaves nothing behind.
void TestPostgresExchange::cancelEndsTheWorkAndLeavesNoRow_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("before the next statement") << false;
    // A statement of a minute, cancelled by the server itself.
    QTest::newRow("while a statement runs") << true;
}

void TestPostgresExchange::cancelEndsTheWorkAndLeavesNoRow()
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

// A photo row read by one desk and replaced by another meanwhile: the first desk's change is
// refused rather than written over the other's or lost unseen; a row read afresh takes it.
void TestPostgresExchange::aPhotoAnotherDeskReplacedIsNotOverwritten()
{
    const QString address = PostgresServer::freshDatabase(QStringLiteral("photorow"));
    Connection mine;
    mine.open(address);
    Connection other;
    other.open(address);
    mine.write(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (7, ?, 3)"), {QByteArray("old")});
    Recordset held = mine.execute(Queries::photoOf(7));
    QCOMPARE(held.recordCount(), 1);
    Recordset theirs = other.execute(Queries::photoOf(7));
    theirs.setValue(QStringLiteral("Pic"), QByteArray("theirs"));
    theirs.setValue(QStringLiteral("PicLen"), 6);
    theirs.update();

    held.setValue(QStringLiteral("Pic"), QByteArray("mine"));
    QVERIFY_THROWS_EXCEPTION(RecordError, held.update());
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT encode(Pic, 'escape') FROM MstPic")),
        QStringList{"theirs"});

    // The same row changed twice by one desk: each change follows the row to its new place.
    Recordset fresh = mine.execute(Queries::photoOf(7));
    fresh.setValue(QStringLiteral("Pic"), QByteArray("mine"));
    fresh.update();
    fresh.setValue(QStringLiteral("PicLen"), 4);
    fresh.update();
    QCOMPARE(PostgresServer::column(address, QStringLiteral("SELECT encode(Pic, 'escape') || PicLen FROM MstPic")),
        QStringList{"mine4"});
}

QTEST_GUILESS_MAIN(TestPostgresExchange)
#include "test_postgres_exchange.moc"
