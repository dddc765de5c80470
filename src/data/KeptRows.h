#pragma once

#include "data/Connection.h"
#include "data/Query.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

// Steps a kept statement to its end, handing each row's statement to take, and resets it so
// that it holds no lock on the file. Throws RecordError.
template <typename Take> void eachKeptRow(Connection& connection, const Query& query, Take take)
{
    sqlite3_stmt* statement = connection.runKept(query.text, query.binds);
    const auto reset = qScopeGuard([statement] { sqlite3_reset(statement); });
    int step = sqlite3_step(statement);
    for (; step == SQLITE_ROW; step = sqlite3_step(statement))
        take(statement);
    if (step != SQLITE_DONE)
        throw connection.sqliteError(step);
}

// One row of a statement on either engine: SQLite's kept statement, or a server's query.
class EngineRow {
public:
    explicit EngineRow(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }
    explicit EngineRow(const QSqlQuery& query)
        : m_query(&query)
    {
    }

    bool isNull(int column) const
    {
        return m_statement ? sqlite3_column_type(m_statement, column) == SQLITE_NULL : m_query->isNull(column);
    }
    qint64 number(int column) const
    {
        return m_statement ? sqlite3_column_int64(m_statement, column) : m_query->value(column).toLongLong();
    }
    double real(int column) const
    {
        return m_statement ? sqlite3_column_double(m_statement, column) : m_query->value(column).toDouble();
    }
    // A text as UTF-8, whose bytes the file's order and the server's "C" order compare.
    QByteArray text(int column) const
    {
        if (!m_statement)
            return m_query->value(column).toString().toUtf8();
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
            sqlite3_column_bytes(m_statement, column));
    }

protected:
    sqlite3_stmt* m_statement = nullptr;
    const QSqlQuery* m_query = nullptr;
};
