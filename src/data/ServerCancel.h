#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QSqlDatabase;

// While it lives, asks cancelled() every few milliseconds on a thread of its own and, once it says
// yes, asks the server through a connection of its own to cancel what the connection's backend
// runs (pg_cancel_backend), so that a long statement ends too, not only the next one. The server
// ends it with query_canceled, which SqlError::fromServer reads as SqlError::Interrupt.
class ServerCancel {
public:
    ServerCancel(const QSqlDatabase& db, qint64 backend, const std::function<bool()>& cancelled);
    ~ServerCancel();
    ServerCancel(const ServerCancel&) = delete;
    ServerCancel& operator=(const ServerCancel&) = delete;

private:
    void watch();
    void sendCancel() const;

    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_database;
    qint64 m_backend = 0;
    const std::function<bool()>& m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
