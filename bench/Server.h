#pragma once

#include "data/ServerStatements.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// The benchmark's own PostgreSQL 15 (tests/support/postgres-server --synced: it syncs its commits
// as an office's server does) in a temporary state folder:
// started by the constructor, stopped by the destructor, and also when the run is interrupted
// (Ctrl+C) or aborts.
class BenchServer {
public:
    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // postgresql://kalvora@127.0.0.1:PORT/postgres
    QString address() const { return m_address; }
    // The address of another database on the same server.
    QString database(const QString& name) const;

private:
    QString m_state;
    QString m_address;
};

// The floor's side on a server: one libpq connection of its own, each statement prepared once
// (PQprepare) and run with PQexecPrepared, every value of every row read.
class ServerFloor {
public:
    explicit ServerFloor(const QString& address);
    ~ServerFloor();
    ServerFloor(const ServerFloor&) = delete;
    ServerFloor& operator=(const ServerFloor&) = delete;

    // Runs a statement as it is (no values); throws on failure.
    void exec(const std::string& sql);
    // Sends data to a COPY ... FROM STDIN statement.
    void copy(const std::string& sql, const std::string& data);

    // A statement as the record layer sent it, prepared here once.
    class Statement {
    public:
        // Runs it with its values and reads every value of every row; the rows' values, row
        // after row, go to cells when it is given.
        void run(std::vector<QByteArray>* cells = nullptr);
        // The same, each row's values as texts (a number's digits, a text's characters, a NULL
        // empty), as the SQLite floor gives them to plain Qt widgets; none when it returns no rows.
        std::optional<std::vector<QStringList>> texts();
        const ServerStatements::Logged& logged() const { return m_logged; }

    private:
        friend class ServerFloor;
        Statement(ServerFloor& floor, QByteArray name, ServerStatements::Logged logged);
        pg_result* execute();
        ServerFloor& m_floor;
        QByteArray m_name;
        ServerStatements::Logged m_logged;
        std::vector<const char*> m_values;
        std::vector<int> m_lengths;
    };
    Statement& prepare(ServerStatements::Logged logged);

    // The first column of a query's rows, as text.
    std::vector<std::string> column(const std::string& sql);

private:
    [[noreturn]] void fail(const std::string& what, pg_result* result);
    pg_conn* m_connection = nullptr;
    std::vector<std::unique_ptr<Statement>> m_statements;
};

// Fills the database at address, which the program has made, with the records, photos and
// categories of the benchmark's SQLite directory at path (its record maker's), through COPY, and
// the look-alike keys the program made there; then has the server analyse the tables.
void fillFromDirectory(const QString& address, const QString& path);
