/*
 * Holds one SQLite connection with its prepared statements and turns their rows into a count or
 * into texts. A statement comes from prepare() and then serves many runs: bind() resets it and
 * sets the values, step() moves row by row, and run() or collect() reads the columns until the
 * rows end. rows() and fileTexts() share collect() and differ only in how a column becomes text,
 * while texts() may hand the work to a hook. Errors in opening, preparing and stepping leave
 * through fail() as exceptions.
 */
#include "Floor.h"

#include "data/Conversions.h"

#include <QFile>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <stdexcept>

// SQLite counts a bound text in bytes, not characters: "é" becomes two bytes here.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

Floor::Floor(const QString& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open");
    // Waits up to 10000 ms for another connection's lock before giving up as busy.
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA case_sensitive_like = ON");
    exec("PRAGMA synchronous = EXTRA");
    // Plans no longer depend on bound values, so a pattern given as LIKE ? is not turned into an
    // index range. This must be set before statements are prepared.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

Floor::~Floor()
{
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones and
    // leaves it open.
    for (const auto& statement : m_statements)
        sqlite3_finalize(statement->m_statement);
    sqlite3_close(m_db);
}

void Floor::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

// Reads the connection's latest error, so call it before any other SQLite call replaces the
// message.
void Floor::fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

Floor::Statement& Floor::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(sql);
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    m_statements.push_back(std::unique_ptr<Statement>(new Statement(*this, statement)));
    return *m_statements.back();
}

Floor::Statement::Statement(Floor& floor, sqlite3_stmt* statement)
    : m_floor(floor)
    , m_statement(statement)
{
}

void Floor::Statement::bind(const std::vector<Value>& binds)
{
    ++m_floor.fileRuns;
    // A statement stopped midway, as after an exception, refuses new bindings until reset.
    // Resetting keeps the old bindings, so parameters beyond the given values hold what they had.
    sqlite3_reset(m_statement);
    int position = 0;
    for (const Value& value : binds) {
        ++position;
        if (const auto* i = std::get_if<qint64>(&value))
            sqlite3_bind_int64(m_statement, position, *i);
        else if (const auto* d = std::get_if<double>(&value))
            sqlite3_bind_double(m_statement, position, *d);
        else {
            const std::string& s = std::get<std::string>(value);
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so the strings must
            // stay alive and unchanged until stepping ends. run() and collect() step to the end
            // before they return.
            sqlite3_bind_text(m_statement, position, s.data(), int(s.size()), SQLITE_STATIC);
        }
    }
}

bool Floor::Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        m_floor.fail(sqlite3_sql(m_statement));
    return false;
}

int Floor::Statement::run(const std::vector<Value>& binds, int keep, qint64* kept)
{
    bind(binds);
    int count = 0;
    // Something from each non-null value is added up, so that reading it has a visible use. The
    // text "Goa" adds 71 for its first byte and 3 for its length.
    qint64 sink = 0;
    const int columns = sqlite3_column_count(m_statement);
    while (step()) {
        ++count;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_statement, c)) {
            case SQLITE_INTEGER: {
                const qint64 value = sqlite3_column_int64(m_statement, c);
                // Only whole numbers reach kept: if the column is NULL, the caller's variable
                // stays as it was. The default keep of -1 matches no column; any real one needs a
                // non-null kept.
                if (c == keep)
                    *kept = value;
                sink += value;
                break;
            }
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(m_statement, c));
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(m_statement, c);
                const int bytes = sqlite3_column_bytes(m_statement, c);
                sink += bytes > 0 ? text[0] + bytes : 0;
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, c));
                const int bytes = sqlite3_column_bytes(m_statement, c);
                // The last byte is touched, not the first. An empty blob has no bytes to read, and
                // its pointer is null.
                sink += bytes > 0 ? blob[bytes - 1] + bytes : 0;
                break;
            }
            default:
                break;
            }
        }
    }
    // Keeps the optimizer from dropping the sum and the reads that feed it.
    benchmark::DoNotOptimize(sink);
    sqlite3_reset(m_statement);
    return count;
}

template <typename Text> std::vector<QStringList> Floor::Statement::collect(const std::vector<Value>& binds, Text text)
{
    bind(binds);
    std::vector<QStringList> result;
    const int columns = sqlite3_column_count(m_statement);
    while (step()) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(text(c));
        result.push_back(std::move(row));
    }
    sqlite3_reset(m_statement);
    return result;
}

std::vector<QStringList> Floor::Statement::rows(const std::vector<Value>& binds)
{
    // A NULL leaves the QVariant invalid, and ValueText decides how that is shown.
    return collect(binds, [this](int c) {
        QVariant value;
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(m_statement, c));
            break;
        case SQLITE_FLOAT:
            value = sqlite3_column_double(m_statement, c);
            break;
        case SQLITE_TEXT:
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c)),
                sqlite3_column_bytes(m_statement, c));
            break;
        case SQLITE_BLOB:
            value = QByteArray(
                static_cast<const char*>(sqlite3_column_blob(m_statement, c)), sqlite3_column_bytes(m_statement, c));
            break;
        default:
            break;
        }
        return ValueText(value);
    });
}

std::vector<QStringList> Floor::Statement::texts(const std::vector<Value>& binds)
{
    // A hook that wants the file's rows must call fileTexts(); calling texts() would come straight
    // back to it. Runs answered by the hook alone do not count in fileRuns.
    return m_floor.textsFrom ? m_floor.textsFrom(*this, binds) : fileTexts(binds);
}

std::vector<QStringList> Floor::Statement::fileTexts(const std::vector<Value>& binds)
{
    return collect(binds, [this](int c) {
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_statement, c));
        case SQLITE_FLOAT:
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
            // "0.30000000000000004".
            return QString::number(sqlite3_column_double(m_statement, c), 'g', 15);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c)),
                sqlite3_column_bytes(m_statement, c));
        // NULLs and blobs both end up as a null QString.
        default:
            return QString();
        }
    });
}
