#include "data/ServerCancel.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>

namespace {

// How long a cancel may wait to be seen: short against a person's patience, long against a poll.
constexpr std::chrono::milliseconds Poll(50);

} // namespace

ServerCancel::ServerCancel(const QSqlDatabase& db, qint64 backend, const std::function<bool()>& cancelled)
    : m_host(db.hostName())
    , m_port(db.port())
    , m_user(db.userName())
    , m_database(db.databaseName())
    , m_backend(backend)
    , m_cancelled(cancelled)
{
    m_thread = std::thread([this] { watch(); });
}

ServerCancel::~ServerCancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ServerCancel::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, Poll, [this] { return m_stop; })) {
        if (m_cancelled()) {
            sendCancel();
            return;
        }
    }
}

// Through a connection of its own, made on this thread: the working one is busy with the statement.
// The password, as for the working connection, comes from ~/.pgpass or PGPASSWORD.
void ServerCancel::sendCancel() const
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("kalvora-cancel-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
        db.setDatabaseName(m_database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        // A cancel that cannot be sent leaves the check before the next statement.
        if (db.open()) {
            QSqlQuery cancel(db);
            if (cancel.prepare(QStringLiteral("SELECT pg_cancel_backend(?)"))) {
                cancel.addBindValue(m_backend);
                cancel.exec();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}
