#include "data/Transfer.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/RecordError.h"
#include "data/Schema.h"
#include "data/SqlError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>

namespace Transfer {

namespace {

struct Table {
    QString name;
    QStringList columns;
};

QStringList recordColumnNames()
{
    QStringList names;
    for (const QString& column : Schema::recordColumns().split(u',', Qt::SkipEmptyParts))
        names.append(column.trimmed().section(u' ', 0, 0));
    return names;
}

// Every table the program keeps, in the order they are copied. The look-alike keys come after the
// records, whose triggers make a key of their own for each record copied. The Find window's word
// index is the file's own, made by its triggers from the records.
const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {QStringLiteral("MstReco"), recordColumnNames()},
        {QStringLiteral("MstInit"),
            {QStringLiteral("InitId"), QStringLiteral("InitDesc"), QStringLiteral("InitDescH")}},
        {QStringLiteral("MstInitOrder"), {QStringLiteral("InitId"), QStringLiteral("Position")}},
        {QStringLiteral("CateDonetion"),
            {QStringLiteral("Id"), QStringLiteral("Descri"), QStringLiteral("Id2"), QStringLiteral("Descri2")}},
        {QStringLiteral("MstPic"), {QStringLiteral("Code"), QStringLiteral("Pic"), QStringLiteral("PicLen")}},
        {QStringLiteral("MstRecoTrash"), recordColumnNames() << QStringLiteral("Deleted")},
        {QStringLiteral("MstPicTrash"), {QStringLiteral("Code"), QStringLiteral("Pic"), QStringLiteral("PicLen")}},
        {QStringLiteral("MstRecoEmptied"), {QStringLiteral("Id")}},
        {QStringLiteral("MstDirectory"), {QStringLiteral("Uid")}},
        {QStringLiteral("MstRecoLooks"), {QStringLiteral("Id"), QStringLiteral("NameCity")}},
    };
    return all;
}

// What makes a directory one that holds something of its operators': the starter salutations,
// the order and the identity of a new directory do not count.
const QStringList& contentTables()
{
    static const QStringList names
        = {QStringLiteral("MstReco"), QStringLiteral("MstRecoTrash"), QStringLiteral("MstPic"),
            QStringLiteral("MstPicTrash"), QStringLiteral("CateDonetion"), QStringLiteral("MstRecoEmptied")};
    return names;
}

// Rows per INSERT: few statements for a million records, few photos in memory at once.
constexpr int RowsPerInsert = 64;

// Rows read at a time, so that a move's memory does not grow with the directory: fewer of the
// tables that hold photos.
int pageOf(const Table& table)
{
    return table.columns.contains(QStringLiteral("Pic")) ? RowsPerInsert : 1024;
}

qint64 countOf(Connection& connection, const QString& table)
{
    QSqlQuery count = connection.run(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return count.next() ? count.value(0).toLongLong() : 0;
}

QString selectAll(const Table& table)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(table.columns.join(QStringLiteral(", ")), table.name);
}

// A value as both engines give it the same bytes: its kind, then texts with their trailing spaces,
// numbers by value whatever type holds them, bytes as they are.
QByteArray canonical(const QVariant& value)
{
    if (value.isNull())
        return QByteArrayLiteral("N");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QByteArrayLiteral("B") + value.toByteArray();
    case QMetaType::QString:
        return QByteArrayLiteral("T") + value.toString().toUtf8();
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
            return QByteArrayLiteral("I") + QByteArray::number(qint64(number));
        return QByteArrayLiteral("R") + QByteArray::number(number, 'g', 17);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArrayLiteral("I") + value.toByteArray();
    default:
        return QByteArrayLiteral("T") + value.toString().toUtf8();
    }
}

// A table's checksums, taken in no particular order of its rows so that the engines' orders of
// equal keys do not matter: the sum of each column's value hashes, and of each row's.
struct Checksum {
    qint64 rows = 0;
    std::vector<quint64> columns;
    quint64 wholeRows = 0;
};

quint64 hashOf(const QByteArray& bytes, std::size_t seed)
{
    return quint64(qHashBits(bytes.constData(), std::size_t(bytes.size()), seed));
}

Checksum checksumOf(Connection& connection, const Table& table)
{
    Checksum sum;
    sum.columns.assign(std::size_t(table.columns.size()), 0);
    connection.eachRow(selectAll(table), pageOf(table), [&](const QSqlQuery& rows) {
        ++sum.rows;
        QByteArray row;
        for (int i = 0; i < table.columns.size(); ++i) {
            const QByteArray value = canonical(rows.value(i));
            sum.columns[std::size_t(i)] += hashOf(value, std::size_t(i) + 1);
            row += QByteArray::number(value.size()) + ':' + value;
        }
        sum.wholeRows += hashOf(row, 0);
    });
    return sum;
}

void compare(Connection& from, Connection& to, const Table& table)
{
    const Checksum original = checksumOf(from, table);
    const Checksum copy = checksumOf(to, table);
    const auto mismatch = [&table](const QString& what) {
        return RecordError(SqlError::Corrupt,
            QStringLiteral("the copy does not match the directory it was made from: table %1, %2; nothing was written")
                .arg(table.name, what),
            RecordError::Action::Write);
    };
    if (original.rows != copy.rows)
        throw mismatch(QStringLiteral("%1 rows instead of %2").arg(copy.rows).arg(original.rows));
    for (std::size_t i = 0; i < original.columns.size(); ++i) {
        if (original.columns[i] != copy.columns[i])
            throw mismatch(QStringLiteral("column %1").arg(table.columns[qsizetype(i)]));
    }
    if (original.wholeRows != copy.wholeRows)
        throw mismatch(QStringLiteral("the values of a row"));
}

QString insertText(const Table& table, qsizetype rows)
{
    const QString row = u'(' + QStringList(table.columns.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table.name, table.columns.join(QStringLiteral(", ")), QStringList(rows, row).join(u','));
}

void insert(Connection& to, const Table& table, const QVariantList& values)
{
    const qsizetype rows = values.size() / table.columns.size();
    to.writeKept(Query::select(insertText(table, rows), values));
}

// Tells the rows copied so far of all, and stops when cancelled.
class Told {
public:
    Told(const Backup::Progress& progress, qint64 total)
        : m_progress(progress)
        , m_total(total)
    {
    }
    void add(qint64 rows)
    {
        m_done += rows;
        if (m_progress.copied)
            m_progress.copied(int(m_done), int(m_total));
        if (m_progress.cancelled && m_progress.cancelled())
            throw RecordError(SqlError::Interrupt, QStringLiteral("the copy was cancelled; nothing was written"));
    }

private:
    const Backup::Progress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

void copyTable(Connection& from, Connection& to, const Table& table, Told& told)
{
    to.write(QStringLiteral("DELETE FROM %1").arg(table.name));
    QVariantList values;
    qint64 pending = 0;
    from.eachRow(selectAll(table), pageOf(table), [&](const QSqlQuery& rows) {
        for (int i = 0; i < table.columns.size(); ++i)
            values.append(rows.value(i));
        if (++pending == RowsPerInsert) {
            insert(to, table, values);
            values.clear();
            told.add(pending);
            pending = 0;
        }
    });
    if (pending > 0) {
        insert(to, table, values);
        told.add(pending);
    }
}

QString shown(const QString& directory)
{
    return DatabaseLocation::isServerAddress(directory) ? QStringLiteral("the database %1").arg(directory)
                                                        : QStringLiteral("the directory file %1").arg(directory);
}

// Refuses a target that holds records or anything else an operator made.
void requireEmpty(Connection& target, const QString& name)
{
    QStringList held;
    for (const QString& table : contentTables()) {
        if (const qint64 rows = countOf(target, table); rows > 0)
            held.append(QStringLiteral("%L1 rows in %2").arg(rows).arg(table));
    }
    if (held.isEmpty())
        return;
    const QString advice = DatabaseLocation::isServerAddress(name)
        ? QStringLiteral("name a new, empty database (createdb) instead")
        : QStringLiteral("to keep it, move it aside first (mv %1 %1.kept) or copy it (kalvora backup FILE), then "
                         "move again")
              .arg(name);
    throw RecordError(SqlError::NotEmpty,
        QStringLiteral("%1 is not empty (%2): a move never writes over a directory that holds records; %3. It was "
                       "left as it was.")
            .arg(shown(name), held.join(QStringLiteral(", ")), advice));
}

void openExisting(Connection& connection, const QString& directory)
{
    if (!DatabaseLocation::exists(directory))
        throw RecordError(SqlError::CantOpen, QStringLiteral("there is no directory file at %1").arg(directory),
            RecordError::Action::Open);
    try {
        connection.open(directory);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
}

} // namespace

std::vector<TableRows> replace(Connection& from, Connection& target, const Backup::Progress& progress)
{
    const Connection::Snapshot snapshot(from);
    std::vector<TableRows> counts;
    qint64 total = 0;
    for (const Table& table : tables()) {
        counts.push_back({table.name, countOf(from, table.name)});
        total += counts.back().rows;
    }
    Told told(progress, total);
    for (const Table& table : tables())
        copyTable(from, target, table, told);
    for (const Table& table : tables())
        compare(from, target, table);
    return counts;
}

void countOnServer(Connection& target)
{
    if (!target.onServer())
        return;
    // The word index's tables too, which the records' triggers filled.
    QStringList names = {QStringLiteral("MstRecoWords"), QStringLiteral("MstRecoWordsTail")};
    for (const Table& table : tables())
        names.append(table.name);
    try {
        target.write(QStringLiteral("ANALYZE %1").arg(names.join(QStringLiteral(", "))));
    } catch (const RecordError&) {
        // The copy is committed whole; autovacuum counts the tables soon enough.
    }
}

std::vector<TableRows> writeFile(Connection& from, const QString& destination, const Backup::Progress& progress)
{
    const QString partial = destination + QStringLiteral(".partial");
    Backup::removeFile(partial);
    std::vector<TableRows> counts;
    try {
        Connection to;
        to.open(partial);
        // Enough that the pages are written about once, yet a bound on a million records' move.
        const Connection::LargeCache cache(to, 32);
        Connection::Transaction transaction(to);
        counts = replace(from, to, progress);
        transaction.commit();
    } catch (const RecordError&) {
        Backup::removeFile(partial);
        throw;
    }
    Backup::checkAndRename(partial, destination);
    return counts;
}

std::vector<TableRows> move(const QString& source, const QString& target, const Backup::Progress& progress)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        throw RecordError(SqlError::Misuse, QStringLiteral("the directory cannot be moved onto itself"));
    Connection from;
    openExisting(from, source);
    if (!DatabaseLocation::isServerAddress(target)) {
        // As a restore does: no window has the file open while the copy takes its place.
        std::optional<Backup::SoleHold> alone;
        if (QFileInfo::exists(target)) {
            alone.emplace(target, QStringLiteral("move again"));
            if (const QString problem = Backup::problemWith(target); !problem.isEmpty())
                throw RecordError(SqlError::NotEmpty,
                    QStringLiteral("%1 is there already and is no empty directory (%2); it was left as it was")
                        .arg(shown(target), problem));
            Connection existing;
            openExisting(existing, target);
            requireEmpty(existing, target);
        }
        return writeFile(from, target, progress);
    }
    Connection to;
    try {
        to.open(target);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
    Connection::Transaction transaction(to);
    requireEmpty(to, target);
    std::vector<TableRows> counts = replace(from, to, progress);
    transaction.commit();
    countOnServer(to);
    return counts;
}

} // namespace Transfer
