#include "data/Recordset.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "data/ServerStatements.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <utility>

namespace {

QString selectText(const Query& query)
{
    switch (query.kind) {
    case Query::Kind::Select:
        return query.text;
    case Query::Kind::TableRows:
        return QStringLiteral("SELECT rowid, * FROM %1 WHERE %2").arg(Sql::identifier(query.table), query.text);
    case Query::Kind::TableAppend:
        // Names the columns without reading a single row.
        return QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Sql::identifier(query.table));
    }
    return {};
}

using Action = RecordError::Action;

RecordError noCurrentRecord(Action action)
{
    return RecordError(RecordError::NoCurrentRecord, Messages::noCurrentRecord(), action);
}

RecordError notUpdatable()
{
    return RecordError(RecordError::NotUpdatable, Messages::notUpdatable(), Action::Write);
}

// Text that QString::fromUtf8 reads exactly as SQLite's own UTF-16 conversion does: well-formed
// UTF-8 without a byte order mark or the two noncharacters SQLite replaces.
bool plainUtf8(const unsigned char* text, int size)
{
    if (size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf)
        return false;
    for (int i = 0; i < size;) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f; // no surrogates
            // SQLite reads U+FFFE and U+FFFF as U+FFFD.
            if (c == 0xef && i + 2 < size && text[i + 1] == 0xbf && text[i + 2] >= 0xbe)
                return false;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (i + length > size || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (text[i + k] < 0x80 || text[i + k] > 0xbf)
                return false;
        }
        i += length;
    }
    return true;
}

// Well-formed UTF-8 decoded into out as QString::fromUtf8 decodes it; false, out unmoved, for
// anything else.
bool decodeUtf8(const char* text, qsizetype size, QChar*& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
    // QString::fromUtf8 skips a byte order mark at the start.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        i = 3;
    QChar* next = out;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            *next++ = QChar(c);
            ++i;
            continue;
        }
        const int length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (length == 0 || i + length > size)
            return false;
        char32_t unit = c & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char tail = bytes[i + k];
            if ((tail & 0xc0) != 0x80)
                return false;
            unit = unit << 6 | (tail & 0x3f);
        }
        // Too long a form, a surrogate, or past U+10FFFF.
        if ((length == 3 && (unit < 0x800 || (unit >= 0xd800 && unit <= 0xdfff)))
            || (length == 4 && (unit < 0x10000 || unit > 0x10ffff)))
            return false;
        if (unit >= 0x10000) {
            *next++ = QChar(QChar::highSurrogate(unit));
            *next++ = QChar(QChar::lowSurrogate(unit));
        } else {
            *next++ = QChar(char16_t(unit));
        }
        i += length;
    }
    out = next;
    return true;
}
} // namespace

Recordset Recordset::open(Connection& connection, const Query& query)
{
    if (!query.skipWhenBusy)
        return read(connection, query);
    // A key typed must not freeze the window for the connection's whole wait.
    constexpr int ShortWaitMs = 200;
    const Connection::ShortWait shortWait(connection, ShortWaitMs);
    try {
        return read(connection, query);
    } catch (const RecordError& error) {
        if (error.number() < 0 || (error.number() & 0xff) != SqlError::Busy)
            throw;
        Recordset none;
        none.m_connection = &connection;
        return none;
    }
}

// The rows are read straight from SQLite, each value kept in the form SQLite gives it, and
// turned into the QVariant Qt's driver would have made (a QString, qint64, double, QByteArray,
// or a null QString) only when read.
Recordset Recordset::read(Connection& connection, const Query& query)
{
    if (connection.onServer())
        return readServer(connection, query);
    sqlite3_stmt* statement = connection.runKept(selectText(query), query.binds);
    // The statement is kept for the next run: it must hold no lock on the file meanwhile.
    const auto reset = qScopeGuard([statement] { sqlite3_reset(statement); });

    Recordset set;
    set.m_connection = &connection;
    if (query.kind != Query::Kind::Select)
        set.m_table = query.table;

    const bool hasRowId = query.kind == Query::Kind::TableRows;
    const int first = hasRowId ? 1 : 0;
    for (int i = first; i < sqlite3_column_count(statement); ++i) {
        // Named as the driver names them: without double quotes.
        set.m_names.append(QString::fromUtf8(sqlite3_column_name(statement, i)).remove(u'"'));
    }
    const int columns = int(set.m_names.size());

    int step = sqlite3_step(statement);
    qint64 row = 0;
    while (step == SQLITE_ROW) {
        set.m_rowIds.push_back(hasRowId ? sqlite3_column_int64(statement, 0) : row++);
        for (int i = first; i < first + columns; ++i) {
            Cell cell;
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL:
                cell.type = Cell::Null;
                break;
            case SQLITE_INTEGER:
                cell.type = Cell::Integer;
                cell.data = sqlite3_column_int64(statement, i);
                break;
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(statement, i);
                cell.type = Cell::Real;
                std::memcpy(&cell.data, &value, sizeof value);
                break;
            }
            case SQLITE_BLOB: {
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                cell.type = Cell::Blob;
                cell.size = quint32(sqlite3_column_bytes(statement, i));
                cell.data = set.m_bytes.size();
                set.m_bytes.append(bytes, qsizetype(cell.size));
                break;
            }
            default: {
                const unsigned char* text = sqlite3_column_text(statement, i);
                const int size = sqlite3_column_bytes(statement, i);
                if (plainUtf8(text, size)) {
                    cell.type = Cell::Text;
                    cell.size = quint32(size);
                    cell.data = set.m_bytes.size();
                    set.m_bytes.append(reinterpret_cast<const char*>(text), size);
                } else {
                    const auto* utf16 = static_cast<const QChar*>(sqlite3_column_text16(statement, i));
                    cell = set.variantCell(QString(utf16, sqlite3_column_bytes16(statement, i) / 2));
                }
                break;
            }
            }
            set.m_cells.push_back(cell);
        }
        step = sqlite3_step(statement);
    }
    if (step != SQLITE_DONE)
        throw connection.sqliteError(step);
    set.m_chunked.assign(std::size_t(columns), false);
    return set;
}

// On a server a row is changed by its table's one-column primary key, else by PostgreSQL's own
// ctid, its place, as the file's rows by rowid. The program's tables were made under unquoted
// names, which PostgreSQL folds to lower case; a table made under its exact name keeps it.
Recordset::ServerTable Recordset::serverTable(Connection& connection, const QString& table)
{
    auto& known = connection.serverTables();
    if (const auto it = known.find(table); it != known.end())
        return {it->second.first, it->second.second};
    QSqlQuery found = connection.run(
        QStringLiteral("SELECT c.relname,"
                       " (SELECT a.attname FROM pg_index AS i"
                       " JOIN pg_attribute AS a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]"
                       " WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1)"
                       " FROM pg_class AS c"
                       " WHERE c.relname IN (?, ?) AND c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid)"
                       " ORDER BY c.relname = ? DESC LIMIT 1"),
        {table, table.toLower(), table});
    if (!found.next())
        return {table.toLower(), QStringLiteral("ctid")};
    // A table not found yet is asked again: it may be made later on this connection.
    const ServerTable result{
        found.value(0).toString(), found.value(1).isNull() ? QStringLiteral("ctid") : found.value(1).toString()};
    known.emplace(table, std::pair(result.name, result.key));
    return result;
}

QVariant Recordset::keyAssigned(const QVariant& otherwise) const
{
    if (m_key == QLatin1String("ctid"))
        return {};
    for (const auto& [i, value] : m_pending) {
        if (m_names[i].compare(m_key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return otherwise;
}

QString Recordset::keyIs() const
{
    return m_key == QLatin1String("ctid") ? QStringLiteral("ctid = CAST(? AS tid)")
                                          : Sql::identifier(m_key) + QStringLiteral(" = ?");
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends a bytea's text form to bytes: the hex form (\x and two digits a byte) or the escape form
// Qt's driver asks for (\ooo in octal or \\ for the bytes that are no printable ASCII). False for
// anything else.
bool unescapeBytes(const char* value, int length, QByteArray& bytes)
{
    if (length >= 2 && value[0] == '\\' && value[1] == 'x') {
        if (length % 2 != 0)
            return false;
        const qsizetype start = bytes.size();
        bytes.resize(start + (length - 2) / 2);
        char* out = bytes.data() + start;
        for (int i = 2; i < length; i += 2) {
            const int high = hexDigit(value[i]);
            const int low = hexDigit(value[i + 1]);
            if (high < 0 || low < 0)
                return false;
            *out++ = char(high << 4 | low);
        }
        return true;
    }
    const qsizetype start = bytes.size();
    bytes.resize(start + length);
    char* out = bytes.data() + start;
    for (int i = 0; i < length;) {
        if (value[i] != '\\') {
            *out++ = value[i++];
        } else if (i + 1 < length && value[i + 1] == '\\') {
            *out++ = '\\';
            i += 2;
        } else if (i + 3 < length && value[i + 1] >= '0' && value[i + 1] <= '3' && value[i + 2] >= '0'
            && value[i + 2] <= '7' && value[i + 3] >= '0' && value[i + 3] <= '7') {
            *out++ = char((value[i + 1] - '0') << 6 | (value[i + 2] - '0') << 3 | (value[i + 3] - '0'));
            i += 4;
        } else {
            return false;
        }
    }
    bytes.resize(out - bytes.data());
    return true;
}

} // namespace

// On a server the rows come through Qt's driver. Its names are in lower case, as PostgreSQL folds
// the unquoted names of the queries and the tables. A kept statement's rows are read straight from
// libpq's result into the cells, as SQLite's are: a QVariant each costs more than the server's
// own work on a listing of thousands.
Recordset Recordset::readServer(Connection& connection, const Query& query)
{
    Recordset set;
    set.m_connection = &connection;
    QString text = query.textOn(true);
    const bool keyFirst = query.kind == Query::Kind::TableRows;
    if (query.kind != Query::Kind::Select) {
        const ServerTable table = serverTable(connection, query.table);
        set.m_table = table.name;
        set.m_key = table.key;
        set.m_condition = query.text;
        set.m_conditionBinds = query.bindsOn(true);
        text = keyFirst ? QStringLiteral("SELECT %1, * FROM %2 WHERE %3")
                              .arg(Sql::identifier(table.key), Sql::identifier(table.name), query.text)
                        : QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Sql::identifier(table.name));
    }
    QSqlQuery rows = connection.run(text, query.bindsOn(true));
    const PGresult* result = ServerStatements::resultOf(rows);
    // A kept statement's names come from libpq as the driver's record would give them.
    const QSqlRecord record = result ? QSqlRecord() : rows.record();
    const int columns = result ? PQnfields(result) : record.count();
    QVarLengthArray<int, 32> shown;
    for (int i = keyFirst ? 1 : 0; i < columns; ++i) {
        shown.append(i);
        set.m_names.append(result ? QString::fromUtf8(PQfname(result, i)) : record.fieldName(i));
    }
    std::vector<ServerStatements::Column> kinds(std::size_t(columns), ServerStatements::Column::Other);
    if (result) {
        for (int i = 0; i < columns; ++i)
            kinds[std::size_t(i)] = ServerStatements::columnOf(result, i);
        set.m_rowIds.reserve(std::size_t(PQntuples(result)));
        set.m_cells.reserve(std::size_t(PQntuples(result)) * std::size_t(shown.size()));
    }
    qint64 row = 0;
    while (rows.next()) {
        set.m_rowIds.push_back(row);
        if (keyFirst)
            set.m_keys.push_back(rows.value(0));
        for (const int i : shown) {
            if (result && set.readServerCell(result, int(row), i, kinds[std::size_t(i)]))
                continue;
            const QVariant value = rows.value(i);
            Cell cell;
            // Every whole number is 64-bit as on the file: the driver gives a 32-bit column as int,
            // and a 64-bit one that is not negative as unsigned.
            switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
            case QMetaType::UnknownType:
                cell.type = Cell::Null;
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                cell.type = Cell::Integer;
                cell.data = value.toLongLong();
                break;
            default:
                cell = set.variantCell(value);
                break;
            }
            set.m_cells.push_back(cell);
        }
        ++row;
    }
    set.m_chunked.assign(std::size_t(shown.size()), false);
    return set;
}

// One value of a server's row as a cell of the type the driver's QVariant would have: false
// for a type only the driver reads.
bool Recordset::readServerCell(const PGresult* result, int row, int column, ServerStatements::Column kind)
{
    Cell cell;
    if (PQgetisnull(result, row, column)) {
        cell.type = Cell::Null;
        m_cells.push_back(cell);
        return true;
    }
    const char* value = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (kind) {
    case ServerStatements::Column::Integer: {
        qint64 number = 0;
        if (std::from_chars(value, value + length, number).ptr != value + length)
            return false;
        cell.type = Cell::Integer;
        cell.data = number;
        break;
    }
    case ServerStatements::Column::Real: {
        double number = 0;
        const std::from_chars_result read = std::from_chars(value, value + length, number);
        if (read.ec != std::errc() || read.ptr != value + length)
            return false;
        cell.type = Cell::Real;
        std::memcpy(&cell.data, &number, sizeof number);
        break;
    }
    case ServerStatements::Column::Text:
        // The server sends UTF-8 and no NUL: plain as SQLite's plain texts.
        cell.type = Cell::Text;
        cell.size = quint32(length);
        cell.data = m_bytes.size();
        m_bytes.append(value, length);
        break;
    case ServerStatements::Column::Bytes: {
        const qsizetype start = m_bytes.size();
        if (!unescapeBytes(value, length, m_bytes)) {
            m_bytes.resize(start);
            return false;
        }
        cell.type = Cell::Blob;
        cell.size = quint32(m_bytes.size() - start);
        cell.data = start;
        break;
    }
    case ServerStatements::Column::Other:
        return false;
    }
    m_cells.push_back(cell);
    return true;
}

QVariant Recordset::valueOf(const Cell& cell) const
{
    switch (cell.type) {
    case Cell::Missing:
        return {};
    case Cell::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Cell::Integer:
        return QVariant(qint64(cell.data));
    case Cell::Real: {
        double value = 0;
        std::memcpy(&value, &cell.data, sizeof value);
        return QVariant(value);
    }
    case Cell::Text:
        return QString::fromUtf8(m_bytes.constData() + cell.data, qsizetype(cell.size));
    case Cell::Blob:
        // SQLite gives no pointer for an empty blob, and the driver a null QByteArray.
        return cell.size == 0 ? QByteArray() : QByteArray(m_bytes.constData() + cell.data, qsizetype(cell.size));
    case Cell::Variant:
        return m_variants[std::size_t(cell.data)];
    }
    return {};
}

Recordset::Cell Recordset::variantCell(const QVariant& value)
{
    Cell cell;
    cell.type = Cell::Variant;
    cell.data = qint64(m_variants.size());
    m_variants.push_back(value);
    return cell;
}

void Recordset::moveFirst()
{
    m_position = 0;
    m_adding = false;
    clearPending();
}

void Recordset::moveNext()
{
    if (eof())
        throw noCurrentRecord(Action::Read);
    ++m_position;
    m_adding = false;
    clearPending();
}

void Recordset::clearPending()
{
    // No column is chunked without a pending value: stepping through rows read changes nothing.
    if (m_pending.empty())
        return;
    m_pending.clear();
    m_chunked.assign(m_chunked.size(), false);
}

int Recordset::column(const QString& name, RecordError::Action action) const
{
    for (int i = 0; i < int(m_names.size()); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw RecordError(RecordError::UnknownField, Messages::unknownField(name), action);
}

QVariant Recordset::value(int position) const
{
    if (position < 0 || position >= fieldCount())
        throw RecordError(RecordError::UnknownField, Messages::unknownField(position));
    if (const auto it = m_pending.find(position); it != m_pending.end())
        return it->second;
    if (m_adding)
        return {};
    if (eof())
        throw noCurrentRecord(Action::Read);
    return valueOf(m_cells[std::size_t(m_position) * std::size_t(fieldCount()) + std::size_t(position)]);
}

QString Recordset::joinedText(std::initializer_list<int> positions, QStringView gap) const
{
    // One piece of the line: a number's digits, a text's UTF-8, or any other value's text.
    struct Piece {
        char digits[24];
        const char* bytes = nullptr;
        qsizetype size = 0;
        QString text;
    };
    if (positions.size() == 0)
        return {};
    const bool snapshotOnly = m_pending.empty() && !m_adding && !eof();
    QVarLengthArray<Piece, 4> pieces(qsizetype(positions.size()));
    qsizetype longest = gap.size() * (qsizetype(positions.size()) - 1);
    qsizetype i = 0;
    for (const int position : positions) {
        Piece& piece = pieces[i++];
        const Cell* cell = snapshotOnly && position >= 0 && position < fieldCount()
            ? &m_cells[std::size_t(m_position) * std::size_t(fieldCount()) + std::size_t(position)]
            : nullptr;
        if (cell && cell->type == Cell::Integer) {
            piece.bytes = piece.digits;
            piece.size = std::to_chars(piece.digits, piece.digits + sizeof piece.digits, cell->data).ptr - piece.digits;
        } else if (cell && cell->type == Cell::Text) {
            piece.bytes = m_bytes.constData() + cell->data;
            piece.size = qsizetype(cell->size);
        } else {
            piece.text = ValueText(cell ? valueOf(*cell) : value(position));
            piece.size = piece.text.size();
        }
        // UTF-8 never takes fewer bytes than UTF-16 takes units.
        longest += piece.size;
    }

    QString line(longest, Qt::Uninitialized);
    QChar* out = line.data();
    auto put = [&out](QStringView text) {
        // An empty view may have no data at all, which memcpy must not be given.
        if (text.isEmpty())
            return;
        std::memcpy(static_cast<void*>(out), text.data(), std::size_t(text.size()) * sizeof(QChar));
        out += text.size();
    };
    for (i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            put(gap);
        const Piece& piece = pieces[i];
        // A text's UTF-8 goes straight into the line; QString::fromUtf8 reads anything else.
        if (!piece.bytes)
            put(piece.text);
        else if (!decodeUtf8(piece.bytes, piece.size, out))
            put(QString::fromUtf8(piece.bytes, piece.size));
    }
    line.resize(out - line.constData());
    return line;
}

int Recordset::column(const QString& name) const
{
    return column(name, Action::Read);
}

QVariant Recordset::value(const QString& name) const
{
    return value(column(name, Action::Read));
}

void Recordset::addNew()
{
    if (m_table.isEmpty())
        throw notUpdatable();
    clearPending();
    m_adding = true;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int i = column(name, Action::Write);
    if (!m_adding && eof())
        throw noCurrentRecord(Action::Write);
    m_pending[i] = value;
}

void Recordset::appendChunk(const QString& name, const QByteArray& chunk)
{
    const int i = column(name, Action::Write);
    if (!m_adding && eof())
        throw noCurrentRecord(Action::Write);
    QVariant& slot = m_pending[i];
    if (!m_chunked[std::size_t(i)]) {
        slot = chunk;
        m_chunked[std::size_t(i)] = true;
    } else {
        // Taken out of the slot first, so that the bytes grow in place instead of being copied.
        QByteArray bytes = std::exchange(slot, QVariant()).toByteArray();
        bytes.append(chunk);
        slot = std::move(bytes);
    }
}

void Recordset::update()
{
    if (m_table.isEmpty())
        throw notUpdatable();
    if (!m_adding && eof())
        throw noCurrentRecord(Action::Write);
    if (!m_adding && m_pending.empty())
        return;

    QStringList columns;
    QVariantList binds;
    for (const auto& [i, value] : m_pending) {
        columns.append(Sql::identifier(m_names[i]));
        binds.append(value);
    }

    const int width = fieldCount();
    if (m_adding) {
        QString text;
        if (columns.isEmpty()) {
            text = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Sql::identifier(m_table));
        } else {
            const QString marks = QStringLiteral("?,").repeated(columns.size()).chopped(1);
            text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(Sql::identifier(m_table), columns.join(u','), marks);
        }
        // The new row joins the snapshot and becomes its current row. On a server its key is the
        // one it was given; its place is not known (asking PostgreSQL for the last row fails the
        // transaction).
        if (m_connection->onServer()) {
            m_connection->write(text, binds);
            m_keys.push_back(keyAssigned());
            m_rowIds.push_back(recordCount());
        } else {
            const QSqlQuery done = m_connection->write(text, binds);
            m_rowIds.push_back(done.lastInsertId().toLongLong());
        }
        for (int i = 0; i < width; ++i) {
            const auto it = m_pending.find(i);
            m_cells.push_back(it != m_pending.end() ? variantCell(it->second) : Cell());
        }
        m_position = recordCount() - 1;
        m_adding = false;
    } else {
        QStringList assignments;
        for (const QString& name : columns)
            assignments.append(name + QStringLiteral(" = ?"));
        if (m_connection->onServer()) {
            QVariant& key = m_keys[std::size_t(m_position)];
            if (key.isNull()) {
                throw RecordError(RecordError::NotUpdatable,
                    QStringLiteral("The row has been written since it was read; read it again to change it."),
                    Action::Write);
            }
            binds.append(key);
            // A place may be taken by another row once the one read was changed and its place
            // reclaimed: the row must still be one the recordset's query chose.
            const bool placed = m_key == QLatin1String("ctid");
            if (placed)
                binds += m_conditionBinds;
            QSqlQuery done
                = m_connection->write(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4 RETURNING CAST(ctid AS text)")
                                          .arg(Sql::identifier(m_table), assignments.join(u','), keyIs(),
                                              placed ? QStringLiteral(" AND (%1)").arg(m_condition) : QString()),
                    binds);
            // Another desk deleted the row, or changed it and so moved it, meanwhile.
            if (!done.next())
                throw RecordError(SqlError::ServerFailure,
                    QStringLiteral("another operator changed the row meanwhile; nothing was changed"), Action::Write);
            // A change moves the row to another place; the key follows a change of the key itself.
            key = placed ? QVariant(done.value(0).toString()) : keyAssigned(key);
        } else {
            binds.append(m_rowIds[std::size_t(m_position)]);
            m_connection->write(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                    .arg(Sql::identifier(m_table), assignments.join(u',')),
                binds);
        }
        for (const auto& [i, value] : m_pending)
            m_cells[std::size_t(m_position) * std::size_t(width) + std::size_t(i)] = variantCell(value);
    }
    clearPending();
}
