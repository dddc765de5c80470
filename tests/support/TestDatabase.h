#pragma once

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

// A data folder of its own for one test: XDG_DATA_HOME points into a temporary folder, so the
// program creates and opens its database file there. The file is read back through a
// connection of the test's own.
// Run with KALVORA_TEST_ENGINE=postgres (kalvora_add_test_on_both in tests/CMakeLists.txt), the
// directory is instead a new database on the tests' PostgreSQL server, chosen through the
// setting file as an office chooses it, and read back there.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    // Whether this run's directories are on the tests' PostgreSQL server.
    static bool onServer();

    QString folder() const { return m_dir.path(); }
    // The database file, or on a server the database's address: what Connection::open takes.
    QString path() const;

    // Creates the database file as the program would on first start.
    void create();
    // Runs a statement on the file, outside the program's connection.
    void exec(const QString& sql, const QVariantList& binds = {});
    // Every column of the rows a query gives, in order.
    QList<QVariantMap> rows(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // The first column of every row, as text.
    QStringList values(const QString& sql, const QVariantList& binds = {});
    // The names of a table's columns, in order.
    QStringList columnsOf(const QString& table);

    // The whole of a message that tells that the table is missing and ends with after: SQLite's
    // words on the file, the server's own on a server (which names the table in lower case).
    static QRegularExpression missingTable(const QString& table, const QString& after);

    // Whether a message that a statement failed is onFile, as SQLite words it, on the file; on a
    // server, the same message with the server's reason, which names named.
    static bool tellsFailure(const QString& shown, const QString& onFile, const QString& named);
    // The number a statement's failure carries: SQLite's on the file.
    static qint64 failureNumber(qint64 onFile);

    // Adds a record with the given columns.
    void addRecord(const QVariantMap& columns);

private:
    QSqlDatabase reader();

    QTemporaryDir m_dir;
    QString m_connection;
    QByteArray m_previousXdg;
    QByteArray m_previousConfig;
    QString m_address;
    QString m_name;
};

// Ends a test function that is about the file itself (its bytes, permissions, SQLite's own
// behaviour) when the run is on a server, saying so.
#define KALVORA_FILE_ONLY()                                                                                            \
    do {                                                                                                               \
        if (TestDatabase::onServer())                                                                                  \
            QSKIP("about the directory file itself");                                                                  \
    } while (false)

