#pragma once

#include <QString>
#include <QStringList>

// The tests' own PostgreSQL server, started by the CTest fixture (tests/support/postgres-server)
// and reached through KALVORA_TEST_POSTGRES, the folder that holds its address.
namespace PostgresServer {

// The address of a new, empty database of that name on the server (one of that name goes first).
QString freshDatabase(const QString& name);

// Drops the database of that name, closing any connection to it: each takes the server's disk.
void dropDatabase(const QString& name);

// Runs statements on the database at address as the server's own user, past the program.
void run(const QString& address, const QStringList& statements);

// The first column of the rows a query gives there, as text.
QStringList column(const QString& address, const QString& query);

} // namespace PostgresServer
