#pragma once

#include <QStringList>

#include <vector>

// The directory's tables on a PostgreSQL server: those of the file after all its migrations, with
// types of the same range (SQLite's INTEGER is 64 bits, its REAL a double), made at once in the
// newest version. The version lives in a table of its own, KalvoraSchema.
namespace ServerSchema {

// The statements that make the tables of the first version in an empty database, the version
// row included. The steps below bring them, as any older database, to the newest version.
QStringList creation();

// One change of the tables after the first version, applied at open in a transaction of its own,
// in order, as the file's migrations are.
struct Step {
    int version;
    QString what;
    QStringList statements;
};
const std::vector<Step>& steps();

// The version this program makes and reads: the last step's.
int latest();

// The table that holds the version: a database with tables and without it is another program's.
QString versionTable();

} // namespace ServerSchema
