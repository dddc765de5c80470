#pragma once

#include <QString>

class Connection;
struct Query;

// The plan a PostgreSQL server makes for a query in its words with the values bound, as EXPLAIN
// gives it, with scans of whole tables ruled out where an index can serve: what shows that an
// index serves the query on a directory of any size, even on the few rows of a test.
QString serverPlan(Connection& connection, const Query& query);
