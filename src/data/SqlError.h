#pragma once

#include "data/RecordError.h"

class QSqlError;

namespace SqlError {

// SQLite's result codes that the program itself raises.
constexpr qint64 Misuse = 21;
constexpr qint64 CantOpen = 14;
constexpr qint64 ReadOnly = 8;
constexpr qint64 Corrupt = 11;
constexpr qint64 Interrupt = 9;
// Another program holds the file past the wait.
constexpr qint64 Busy = 5;

// The program's own refusals at open, outside SQLite's codes.
constexpr qint64 NewerFile = -3;
constexpr qint64 OtherSqlite = -4;
// A database server's failures and refusals, outside SQLite's codes.
constexpr qint64 ServerBusy = -5; // another operator's save held the directory past the wait
constexpr qint64 ServerUnreachable = -6;
constexpr qint64 PasswordInAddress = -7;
constexpr qint64 OtherTables = -8;
constexpr qint64 ServerFailure = -9;
// A move's target holds records already.
constexpr qint64 NotEmpty = -10;
// An address that is not of the form postgresql://user@host:port/dbname.
constexpr qint64 BadAddress = -11;
// The server turned the user or the database away: no such user or database, or no password.
constexpr qint64 ServerRefused = -12;

// The record layer's error for a failure SQLite reported: its result code and message, or the
// missing-table number when the query names an absent table.
RecordError fromSqlite(qint64 code, const QString& message);

// The same for a failure reported through Qt's SQLite driver.
RecordError fromQt(const QSqlError& error);

// The same for a failure reported through Qt's PostgreSQL driver, told by its SQLSTATE.
RecordError fromServer(const QSqlError& error);

} // namespace SqlError
