#pragma once

#include "data/Migrations.h"
#include "data/Query.h"
#include "data/RecordError.h"
#include "data/ServerStatements.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class Recordset;
class ServerCancel;
struct sqlite3;
struct sqlite3_stmt;

// The one connection to the directory: its SQLite file over Qt's SQLite driver, or a database on a
// PostgreSQL server over Qt's PostgreSQL driver.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file at path. A missing file is first created with the newest schema; an older
    // one is upgraded on this connection, each step in a transaction of its own, told to observer
    // (standard error when none is given); a file of a newer version is refused untouched.
    // Throws RecordError.
    // A postgresql://user@host:port/dbname address (DatabaseLocation::isServerAddress) opens that
    // database instead: an empty one first gets the tables (ServerSchema), one that holds other
    // tables or a newer version is refused, and an address that holds a password is refused
    // before anything is sent (the password comes from ~/.pgpass or PGPASSWORD, read by libpq).
    void open(const QString& path, Migrations::Observer* observer = nullptr);

    // The options a server connection starts its session with (libpq's options): no JIT
    // compilation, which costs milliseconds a statement, where every statement here takes less.
    static constexpr const char* ServerSessionOptions = "--jit=off";

    // Whether opening the file would upgrade it: an existing, writable file of an older version.
    // Anything that keeps it from being read says no: open() reports it.
    static bool needsUpgrade(const QString& path);
    // Refuses to go on unless Qt's SQLite driver and this layer report the same SQLite source.
    static void requireSameSqlite(const QString& driverSource, const QString& linkedSource);
    void close();
    bool isOpen() const;
    // The file opened, or the server's address as given: what open() takes.
    QString path() const { return m_server ? m_address : m_db.databaseName(); }
    // Opened for reading only: the file or its folder may not be written.
    bool isReadOnly() const { return m_readOnly; }
    // On a PostgreSQL server rather than a file: for the record layer's own paths alone.
    bool onServer() const { return m_server; }
    // On a server: each table found in the catalog, its name as stored and the column its rows
    // are changed by, asked once per connection (Recordset) as the tables stay while it is open.
    std::unordered_map<QString, std::pair<QString, QString>>& serverTables() { return m_serverTables; }

    // Whether a Transaction or a Snapshot of this connection is open.
    bool inTransaction() const { return m_transactions > 0; }

    // Runs a query and returns the snapshot of its rows. Throws RecordError.
    Recordset execute(const Query& query);

    // Prepares, binds and runs one statement. Throws RecordError.
    // On a server whose connection was lost (SqlError::ServerUnreachable), the next statement
    // outside a transaction connects again; inside the transaction that lost it, every statement
    // fails, so that no change is ever finished on a new connection half made on the old one.
    QSqlQuery run(const QString& text, const QVariantList& binds = {});
    // The same for a statement that changes the file: its failure is a failure to write.
    QSqlQuery write(const QString& text, const QVariantList& binds = {});

    // Hands take each row of a query with no values, holding no more than page rows at a time
    // whatever the table's size: SQLite steps its rows; a server's come through a cursor in the
    // transaction or snapshot that the caller holds, which the query therefore reads. Throws
    // RecordError.
    void eachRow(const QString& text, int page, const std::function<void(const QSqlQuery&)>& take);

    // The same for a query whose rows the caller steps through to their end at once, straight on
    // SQLite: its statement is prepared once and kept, so that a query run on every key costs no
    // new prepare. The statement comes bound, before its first row; it stays the connection's
    // and the caller resets it when done, so that it holds no lock on the file. Throws RecordError.
    sqlite3_stmt* runKept(const QString& text, const QVariantList& binds = {});

    // Runs a statement that changes the file to its end, through a kept statement, as an import
    // runs one for each of a million rows. Throws RecordError, as a failure to write.
    void writeKept(const Query& query);

    // The failure SQLite reported with code on this connection.
    RecordError sqliteError(int code) const;

    // While it lives, a statement waits at most ms for a file that another program holds (never
    // longer than the connection waits already); then the connection's own wait is back.
    class ShortWait {
    public:
        ShortWait(Connection& connection, int ms);
        ~ShortWait();
        ShortWait(const ShortWait&) = delete;
        ShortWait& operator=(const ShortWait&) = delete;

    private:
        sqlite3* m_handle = nullptr;
        int m_previous = 0;
    };

    // While it lives, a statement on the connection that runs while cancelled() says yes ends
    // with SqlError::Interrupt, and its transaction is rolled back by its owner. On a server
    // cancelled() is also asked from a thread of its own while a statement runs: it must be safe
    // to call from any thread.
    class Cancellable {
    public:
        Cancellable(Connection& connection, std::function<bool()> cancelled);
        ~Cancellable();
        Cancellable(const Cancellable&) = delete;
        Cancellable& operator=(const Cancellable&) = delete;

    private:
        Connection& m_connection;
        sqlite3* m_handle = nullptr;
        std::function<bool()> m_cancelled;
        const std::function<bool()>* m_previous = nullptr;
        std::unique_ptr<ServerCancel> m_serverCancel;
    };

    // While it lives, the connection keeps up to megabytes of the file in memory, so that a
    // transaction of a million rows writes its pages once instead of spilling them as it goes.
    class LargeCache {
    public:
        LargeCache(Connection& connection, int megabytes);
        ~LargeCache();
        LargeCache(const LargeCache&) = delete;
        LargeCache& operator=(const LargeCache&) = delete;

    private:
        Connection& m_connection;
        qint64 m_previous = 0;
    };

    // A write transaction, begun at once so that no other program writes in between; rolled
    // back unless committed. On a server every writer takes the same lock first, so that finding
    // the next serial number and adding the record are never interleaved; it waits at most 10 s
    // for another operator's save, then fails with SqlError::ServerBusy.
    class Transaction {
    public:
        explicit Transaction(Connection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Connection& m_connection;
        bool m_open = true;
    };

    // A read transaction, unless the connection is in a transaction already: every query while it
    // lives sees the directory as it was at the first, whatever other programs write meanwhile.
    class Snapshot {
    public:
        explicit Snapshot(Connection& connection);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        Connection& m_connection;
        bool m_own = false;
    };

private:
    QSqlQuery runStatement(const QString& text, const QVariantList& binds);
    void rollBack();
    void reconnect();
    RecordError serverFailure(const QSqlError& error);
    void openServer(const QString& address);
    void prepareServer();
    int serverVersion();
    template <typename Job> auto onServerTransaction(Job job);
    void createFile(const QString& path);
    void refuseTruncated(const QString& path);
    void requireOneSqlite();
    void applySessionSettings();
    void upgrade(Migrations::Observer* observer);
    void migrate(const Migrations::Migration& migration);

    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };

    QString m_name;
    QString m_address;
    QSqlDatabase m_db;
    bool m_readOnly = false;
    bool m_server = false;
    // On a server, the cancel asked before each statement (Cancellable).
    const std::function<bool()>* m_cancelled = nullptr;
    // The server's connection failed: the next statement outside a transaction opens it anew.
    bool m_lost = false;
    int m_transactions = 0;
    std::unordered_map<QString, std::unique_ptr<sqlite3_stmt, Finalize>> m_kept;
    // The statements kept prepared on a server, by text.
    ServerStatements::Kept m_serverKept;
    std::unordered_map<QString, std::pair<QString, QString>> m_serverTables;
};
