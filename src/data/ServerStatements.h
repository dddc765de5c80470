#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <unordered_map>
#include <vector>

class QSqlDriver;
struct pg_conn;
struct pg_result;

// The statements a connection keeps prepared on a PostgreSQL server, one for each text, run
// through libpq with their values bound as parameters. Qt's driver prepares a statement anew for
// every query object and deallocates it with the object: three round trips and a plan each time.
namespace ServerStatements {

// One statement as the server got it, for a benchmark's floor: its text with $n placeholders,
// its values (a null array for NULL) in their formats (0 text, 1 binary), and every value of
// every row it gave, row after row.
struct Logged {
    QByteArray text;
    std::vector<QByteArray> values;
    std::vector<int> formats;
    int columns = 0;
    std::vector<QByteArray> cells;
};

// While it lives, every statement sent to a server, on any connection, is handed to take.
class Log {
public:
    explicit Log(std::function<void(Logged)> take);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
};

// Whether the text can be kept: a query, a change of rows, a transaction's own statement (its
// start and end, its lock and settings), or any statement with values.
bool keepable(const QString& text, const QVariantList& binds);

// The text with each ? outside quotes made $1, $2, ... as PostgreSQL numbers its parameters.
QString numbered(const QString& text);

// One kept statement: its name on the server and its text as the server got it.
struct Prepared {
    QByteArray name;
    QByteArray text;
};
// One connection's kept statements by their text.
using Kept = std::unordered_map<QString, Prepared>;

// Runs text on connection through its kept statement, prepared first when there is none; the
// rows come whole, as a query of driver. A failure is returned as the query's lastError() with
// the query inactive.
QSqlQuery run(
    pg_conn* connection, const QSqlDriver* driver, Kept& kept, const QString& text, const QVariantList& binds);

// The rows of a query that run() gave, all received, for reading them straight from libpq; null
// for any other query.
const pg_result* resultOf(const QSqlQuery& query);

// How a column's values read, as Qt's driver reads them: a whole number, a real number, a text,
// bytes, or another type (a truth value, a date) that only the driver's QVariant holds.
enum class Column { Integer, Real, Text, Bytes, Other };
Column columnOf(const pg_result* result, int column);

// Tells a statement that went past the kept ones (a transaction's own statements) to the log.
void logUnkept(const QString& text);

} // namespace ServerStatements
