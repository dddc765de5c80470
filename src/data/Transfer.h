#pragma once

#include "data/Backup.h"

#include <QString>

#include <vector>

class Connection;

// Moving a directory whole between a file and a server (or any two directories): every table the
// program keeps, copied in one transaction on the target and compared column by column before it
// commits.
namespace Transfer {

// How many rows a table of the directory holds.
struct TableRows {
    QString table;
    qint64 rows = 0;
};

// Copies the directory at source (a file or a server address) into the directory at target,
// which must hold no records, trashed records, photos or categories: a directory that does is
// refused untouched (RecordError). A file target is built beside its name and takes it once
// checked; a server target gets it in one transaction. Gives the rows copied of each table.
// Throws RecordError: on a mismatch of the copy, naming its table and column; Interrupt when
// cancelled. Either way the target is as it was.
std::vector<TableRows> move(const QString& source, const QString& target, const Backup::Progress& progress = {});

// Writes the directory on connection to a new directory file at destination, built beside it and
// checked (Backup::problemWith) before it takes the name. Reads in the connection's transaction
// when it is in one, else in a read transaction of its own.
std::vector<TableRows> writeFile(Connection& from, const QString& destination, const Backup::Progress& progress = {});

// Replaces the whole contents of the directory on target, inside a transaction the caller holds
// on it, with those of from; compared before the caller commits. Throws RecordError.
std::vector<TableRows> replace(Connection& from, Connection& target, const Backup::Progress& progress = {});

// After a copy into a server has committed, has its planner count the tables anew (ANALYZE), so
// that the first searches there are planned for the rows copied rather than for empty tables.
// Nothing on a file. A failure here leaves the copy as it is: the server's own analysis follows.
void countOnServer(Connection& target);

} // namespace Transfer
