#pragma once

#include "data/Query.h"
#include "data/RecordError.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <map>
#include <vector>

class Connection;
struct pg_result;
namespace ServerStatements {
enum class Column;
}

// A client-side snapshot of a query's rows: the count is known at once, the rows are walked
// in the query's order, and a missing value reads as a null QVariant. A recordset over one
// table (Query::rowsOf, Query::appendTo) can also add rows and change its current row.
class Recordset {
public:
    // Runs the query on the connection. Throws RecordError; a query skipped when busy gives no
    // rows instead while another program holds the file.
    static Recordset open(Connection& connection, const Query& query);

    int recordCount() const { return int(m_rowIds.size()); }
    bool eof() const { return m_position >= recordCount(); }
    void moveFirst();
    void moveNext();

    int fieldCount() const { return int(m_names.size()); }
    const QStringList& fieldNames() const { return m_names; }
    // The position of the field name, its letter case aside. Throws RecordError.
    int column(const QString& name) const;
    // The current row's value; a value assigned since the row became current reads back.
    QVariant value(const QString& name) const;
    QVariant value(int position) const;
    // The current row's values at positions as ValueText shows each, gap between them: made in
    // one piece straight from the snapshot, for a listing of thousands of rows.
    QString joinedText(std::initializer_list<int> positions, QStringView gap) const;

    // Starts a new row; update() then writes it to the table.
    void addNew();
    void setValue(const QString& name, const QVariant& value);
    // The first append after the row became current replaces the value, later ones add to it.
    void appendChunk(const QString& name, const QByteArray& chunk);
    // Writes the new row, or the assignments to the current row, in one statement.
    void update();

private:
    // One value of the snapshot, kept as SQLite gave it; a QVariant is made only when it is read.
    struct Cell {
        enum Type : quint8 { Missing, Null, Integer, Real, Text, Blob, Variant };
        qint64 data = 0; // the number, the real's bits, the offset into m_bytes, or the index into m_variants
        quint32 size = 0;
        Type type = Missing;
    };

    // A table on a server: its name as stored and the column its rows are changed by.
    struct ServerTable {
        QString name;
        QString key;
    };

    Recordset() = default;
    static ServerTable serverTable(Connection& connection, const QString& table);
    QString keyIs() const;
    // On a server: the key the pending values give the current row, else otherwise; none for a
    // row known by its place.
    QVariant keyAssigned(const QVariant& otherwise = {}) const;
    static Recordset read(Connection& connection, const Query& query);
    static Recordset readServer(Connection& connection, const Query& query);
    bool readServerCell(const pg_result* result, int row, int column, ServerStatements::Column kind);
    int column(const QString& name, RecordError::Action action) const;
    void clearPending();
    QVariant valueOf(const Cell& cell) const;
    Cell variantCell(const QVariant& value);

    Connection* m_connection = nullptr;
    QString m_table;
    QStringList m_names;
    std::vector<Cell> m_cells; // row after row
    QByteArray m_bytes; // the texts (UTF-8) and blobs the cells point into
    std::vector<QVariant> m_variants; // values assigned by the program, and texts that are no plain UTF-8
    std::vector<qint64> m_rowIds; // the table's rowid of each row, for changes
    QString m_key; // on a server: the column that names a row
    std::vector<QVariant> m_keys; // on a server: each row's value of it, none when not known
    QString m_condition; // on a server: the condition the rows were chosen by, and its values
    QVariantList m_conditionBinds;
    int m_position = 0;
    bool m_adding = false;
    std::map<int, QVariant> m_pending;
    std::vector<bool> m_chunked;
};
