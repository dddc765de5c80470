#pragma once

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

    // Adds a record with the given columns.
    void addRecord(const QVariantMap& columns);

private:
    QSqlDatabase reader();

    QTemporaryDir m_dir;
    QString m_connection;
    QByteArray m_previousXdg;
    QByteArray m_previousConfig;
    QString m_address;
};

// Ends a test function that is about the file itself (its bytes, permissions, SQLite's own
// behaviour) when the run is on a server, saying so.
#define KALVORA_FILE_ONLY()                                                                                            \
    do {                                                                                                               \
        if (TestDatabase::onServer())                                                                                  \
            QSKIP("about the directory file itself");                                                                  \
    } while (false)

// Ends a test function that opens a stored record in the Search and Update window when the run is
// on a server: the record layer changes stored rows by SQLite's rowid, which a server lacks.
#define KALVORA_NEEDS_STORED_ROWS_ON_SERVER()                                                                          \
    do {                                                                                                               \
        if (TestDatabase::onServer())                                                                                  \
            QSKIP("the Search and Update window cannot yet open a stored record on a server (rowid)");                 \
    } while (false)
