#pragma once

#include "data/Connection.h"
#include "data/Query.h"

#include <QScopeGuard>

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
