/*
 * Runs a PostgreSQL server for the benchmarks, fills a database on it from the SQLite directory,
 * and gives a thin libpq client as the floor. BenchServer starts the server through a script and
 * stops it in its destructor, or from a signal handler when the process is interrupted; both ways
 * use the script and folder names kept in globals. ServerFloor replays logged statements, with
 * their values, as prepared statements. fillFromDirectory uses its exec, column and copy to move
 * whole tables in one transaction. Failures reach the caller as exceptions.
 */
#include "Server.h"

#include "data/Connection.h"
#include "data/LookAlikes.h"
#include "data/WordIndex.h"
#include "hindi/LookAlike.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the signal handler runs to stop the server: made before it is installed, as a handler may
// only fork, exec and wait.
std::string g_script;
std::string g_state;

void stopServer()
{
    if (g_state.empty())
        return;
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", g_script.c_str(), "stop", g_state.c_str(), static_cast<char*>(nullptr));
        // If the shell cannot be started, the child leaves by _exit: exit would run the parent's
        // exit handlers and flush its buffers a second time.
        _exit(127);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

void stopAndEnd(int signal)
{
    stopServer();
    // The state folder, empty once the server is stopped.
    rmdir(g_state.c_str());
    // With the default action back, raising the signal again ends the process by it, so whoever
    // started it sees the true cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QTemporaryDir& stateFolder()
{
    // Made at the first call and removed at normal exit. A process ended by a signal skips that,
    // which is why stopAndEnd removes the folder itself.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kalvora-bench-server-XXXXXX"));
    return folder;
}

} // namespace

BenchServer::BenchServer()
{
    if (!stateFolder().isValid())
        throw std::runtime_error("cannot make a state folder for the server");
    m_state = stateFolder().path();
    g_script = KALVORA_POSTGRES_SERVER;
    g_state = QFile::encodeName(m_state).toStdString();
    // The handlers go in before the start, so that a signal during it still stops the server; the
    // names they read are already set.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
        std::signal(signal, stopAndEnd);
    if (QProcess::execute(QStringLiteral("/bin/sh"),
            {QStringLiteral(KALVORA_POSTGRES_SERVER), QStringLiteral("start"), m_state, QStringLiteral("--synced")})
        != 0)
        throw std::runtime_error("the benchmark's PostgreSQL server did not start");
    QFile url(m_state + QStringLiteral("/url"));
    if (!url.open(QIODevice::ReadOnly))
        throw std::runtime_error("the server's address is missing");
    m_address = QString::fromUtf8(url.readAll()).trimmed();
}

BenchServer::~BenchServer()
{
    stopServer();
    // The name is cleared before the handlers go, so a signal from here on does not stop the
    // server a second time.
    g_state.clear();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
        std::signal(signal, SIG_DFL);
}

QString BenchServer::database(const QString& name) const
{
    QUrl url(m_address);
    url.setPath(u'/' + name);
    return url.toString();
}

ServerFloor::ServerFloor(const QString& address)
{
    const QUrl url(address);
    // These arrays own the bytes that values points to, so they must live until the connect call
    // returns.
    const QByteArray host = url.host().toUtf8();
    const QByteArray port = QByteArray::number(url.port(5432));
    const QByteArray user = url.userName().toUtf8();
    const QByteArray name = url.path().mid(1).toUtf8();
    // The session ours starts with.
    const char* keys[] = {"host", "port", "user", "dbname", "options", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), name.constData(),
        Connection::ServerSessionOptions, nullptr};
    m_connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_connection) != CONNECTION_OK)
        fail("connect", nullptr);
}

ServerFloor::~ServerFloor()
{
    m_statements.clear();
    PQfinish(m_connection);
}

// Does not return: it throws, so callers need no check after it. It takes over the result and
// clears it; PQclear accepts null, for failures that come without a result.
void ServerFloor::fail(const std::string& what, PGresult* result)
{
    const std::string message = what + ": " + PQerrorMessage(m_connection);
    PQclear(result);
    throw std::runtime_error(message);
}

void ServerFloor::exec(const std::string& sql)
{
    PGresult* result = PQexec(m_connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(sql, result);
    PQclear(result);
}

std::vector<std::string> ServerFloor::column(const std::string& sql)
{
    PGresult* result = PQexec(m_connection, sql.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        fail(sql, result);
    std::vector<std::string> values;
    for (int row = 0; row < PQntuples(result); ++row)
        values.emplace_back(PQgetvalue(result, row, 0), std::size_t(PQgetlength(result, row, 0)));
    PQclear(result);
    return values;
}

void ServerFloor::copy(const std::string& sql, const std::string& data)
{
    PGresult* start = PQexec(m_connection, sql.c_str());
    if (PQresultStatus(start) != PGRES_COPY_IN)
        fail(sql, start);
    PQclear(start);
    // Sent in pieces of 1 MiB, as libpq takes the length as an int: 2500000 bytes go as two of
    // 1048576 and one of 402848. A piece may end in the middle of a row.
    constexpr std::size_t Chunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += Chunk) {
        if (PQputCopyData(m_connection, data.data() + at, int(std::min(Chunk, data.size() - at))) != 1)
            fail(sql, nullptr);
    }
    if (PQputCopyEnd(m_connection, nullptr) != 1)
        fail(sql, nullptr);
    PGresult* end = PQgetResult(m_connection);
    if (PQresultStatus(end) != PGRES_COMMAND_OK)
        fail(sql, end);
    PQclear(end);
    // libpq counts the command as finished only when PQgetResult gives null.
    while (PGresult* more = PQgetResult(m_connection))
        PQclear(more);
}

ServerFloor::Statement& ServerFloor::prepare(ServerStatements::Logged logged)
{
    const QByteArray name = "floor_" + QByteArray::number(qulonglong(m_statements.size()) + 1);
    PGresult* result = PQprepare(m_connection, name.constData(), logged.text.constData(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(logged.text.toStdString(), result);
    PQclear(result);
    // Held by pointer, so the reference returned stays valid when more statements are added.
    m_statements.push_back(std::unique_ptr<Statement>(new Statement(*this, name, std::move(logged))));
    return *m_statements.back();
}

ServerFloor::Statement::Statement(ServerFloor& floor, QByteArray name, ServerStatements::Logged logged)
    : m_floor(floor)
    , m_name(std::move(name))
    , m_logged(std::move(logged))
{
    // The pointers lead into the bytes of m_logged, so its values must not change while the
    // statement lives. A null array becomes an SQL null, while an empty one stays an empty string.
    for (const QByteArray& value : m_logged.values) {
        m_values.push_back(value.isNull() ? nullptr : value.constData());
        m_lengths.push_back(int(value.size()));
    }
}

// The caller owns the result and must clear it; on failure, fail has cleared it and thrown. The
// last 0 asks for the cells as text.
PGresult* ServerFloor::Statement::execute()
{
    PGresult* result = PQexecPrepared(m_floor.m_connection, m_name.constData(), int(m_values.size()), m_values.data(),
        m_lengths.data(), m_logged.formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        m_floor.fail(m_logged.text.toStdString(), result);
    return result;
}

std::optional<std::vector<QStringList>> ServerFloor::Statement::texts()
{
    PGresult* result = execute();
    const int columns = PQnfields(result);
    // No columns means a command, not a query: that gives nullopt, whereas a query that found
    // nothing gives an empty list.
    if (columns == 0) {
        PQclear(result);
        return std::nullopt;
    }
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(PQntuples(result)));
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList values;
        values.reserve(columns);
        for (int column = 0; column < columns; ++column)
            values.append(QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
        rows.push_back(std::move(values));
    }
    PQclear(result);
    return rows;
}

void ServerFloor::Statement::run(std::vector<QByteArray>* cells)
{
    PGresult* result = execute();
    qint64 sink = 0;
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const bool null = PQgetisnull(result, row, column);
            const char* value = PQgetvalue(result, row, column);
            const int length = PQgetlength(result, row, column);
            // Each cell's first byte and length go into the sum, so that the reading cannot be
            // optimised away: RAM adds 82 + 3. Empty cells and nulls add nothing.
            sink += length > 0 ? value[0] + length : 0;
            // Without cells nothing is copied, which keeps a timed run to the reading. A null is
            // kept apart from an empty value.
            if (cells)
                cells->push_back(null ? QByteArray() : QByteArray(value, length));
        }
    }
    benchmark::DoNotOptimize(sink);
    PQclear(result);
}

namespace {

// One value of the SQLite file as COPY's text format writes it.
void appendCopyValue(std::string& data, sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        // Only the bare \N is null: a text of a backslash and N is written \\N below and stays
        // text.
        data += "\\N";
        return;
    case SQLITE_INTEGER:
        data += std::to_string(sqlite3_column_int64(statement, column));
        return;
    case SQLITE_FLOAT: {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(statement, column));
        data += text;
        return;
    }
    case SQLITE_BLOB: {
        static const char* const digits = "0123456789abcdef";
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        // COPY takes off one backslash, leaving \x and the hex digits that bytea reads; byte 171
        // is written ab.
        data += "\\\\x";
        for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i) {
            data += digits[bytes[i] >> 4];
            data += digits[bytes[i] & 15];
        }
        return;
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i) {
            // Tab and newline part the cells and rows, so inside a text they must be escaped, and
            // so must the backslash that escapes them.
            switch (text[i]) {
            case '\\':
                data += "\\\\";
                break;
            case '\n':
                data += "\\n";
                break;
            case '\r':
                data += "\\r";
                break;
            case '\t':
                data += "\\t";
                break;
            default:
                data += text[i];
            }
        }
        return;
    }
    }
}

// Every row of a table of the file, in the columns the file has, for COPY.
void copyTable(sqlite3* file, ServerFloor& server, const std::string& table)
{
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(file, "SELECT name FROM pragma_table_info(?)", -1, &names, nullptr);
    sqlite3_bind_text(names, 1, table.c_str(), -1, SQLITE_STATIC);
    // The same list, such as Id, Nm, serves SELECT and COPY, so the order of the server's own
    // columns does not matter, but it must have each of them by name.
    std::string columns;
    while (sqlite3_step(names) == SQLITE_ROW)
        columns += (columns.empty() ? "" : ", ")
            + std::string(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(file, ("SELECT " + columns + " FROM " + table).c_str(), -1, &rows, nullptr) != SQLITE_OK)
        throw std::runtime_error(table + ": " + sqlite3_errmsg(file));
    std::string data;
    const int count = sqlite3_column_count(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < count; ++c) {
            if (c > 0)
                data += '\t';
            appendCopyValue(data, rows, c);
        }
        data += '\n';
    }
    sqlite3_finalize(rows);
    server.copy("COPY " + table + " (" + columns + ") FROM STDIN", data);
}

} // namespace

void fillFromDirectory(const QString& address, const QString& path)
{
    {
        // The look-alike keys as the program makes them when its windows first open the file: the
        // server then gets them with the records instead of making them one by one at its start.
        Connection connection;
        connection.open(path);
        LookAlikes::completeKeys(connection, &hindi::lookAlikeKey);
    }
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    ServerFloor server(address);
    // One transaction: if a step throws, the server object closes the connection and PostgreSQL
    // rolls back the rows and the switched-off trigger alike.
    server.exec("BEGIN");
    // The look-alike keys come from the file: the trigger that leaves each new record's key to be
    // made stays off meanwhile. The word index's triggers stay on, so that the COPY indexes the
    // records as any other insert does: without them every search would read every record.
    server.exec("ALTER TABLE MstReco DISABLE TRIGGER MstRecoLooks_Insert");
    server.exec("DELETE FROM CateDonetion");
    for (const char* table : {"MstReco", "MstPic", "CateDonetion", "MstRecoLooks"})
        copyTable(file, server, table);
    server.exec("ALTER TABLE MstReco ENABLE TRIGGER MstRecoLooks_Insert");
    // Every record but those of the newest chunk in the index, as the program's own saves leave it.
    const std::vector<std::string> tail
        = server.column("SELECT (SELECT Chunk FROM MstRecoWordsTail) = coalesce((SELECT max(Id) FROM MstReco) >> "
            + std::to_string(WordIndex::ChunkBits) + ", 0)");
    // PostgreSQL writes true as t. Were ChunkBits 10, a largest Id of 5000 would need chunk 4 in
    // the tail. A missing tail row gives null, read as an empty string, and fails too; with no
    // records the tail must be 0.
    if (tail != std::vector<std::string>{"t"})
        throw std::runtime_error("the word index does not hold the records copied");
    server.exec("COMMIT");
    sqlite3_close(file);
    // The planner's figures, and the visibility map that lets the browse index answer alone.
    server.exec("VACUUM ANALYZE");
}
