#pragma once

#include <QString>
#include <QtGlobal>

class Connection;
struct Query;

// The plan a PostgreSQL server makes once for a query in its words, whatever the values bound (as
// for a statement kept prepared), as EXPLAIN gives it, with scans of whole tables ruled out where
// an index can serve: what shows that an index serves the query on a directory of any size, even
// on the few rows of a test.
// Planned for the values bound instead when values says so, as the server plans the first runs.
enum class PlanFor { AnyValues, TheseValues };
QString serverPlan(Connection& connection, const Query& query, PlanFor values = PlanFor::AnyValues);

// How many entries of the records' indexes the server reads for the query, run once as planned
// for any values (EXPLAIN ANALYZE).
qint64 recordIndexEntriesRead(Connection& connection, const Query& query);

// Whether such a plan reads the records (MstReco) only through a bounded part of an index, never
// whole: the server's words for SQLite's SEARCH without SCAN.
bool searchesRecords(const QString& plan);
