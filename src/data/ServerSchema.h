#pragma once

#include <QStringList>

// The directory's tables on a PostgreSQL server: those of the file after all its migrations, with
// types of the same range (SQLite's INTEGER is 64 bits, its REAL a double), made at once in the
// newest version. The version lives in a table of its own, KalvoraSchema.
namespace ServerSchema {

// The statements that make the tables in an empty database, the version row included.
QStringList creation();

// The version this program makes and reads.
int latest();

// The table that holds the version: a database with tables and without it is another program's.
QString versionTable();

} // namespace ServerSchema
