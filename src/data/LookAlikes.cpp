/*
 * Finds records that share a folded name and city or a mobile number, and keeps the table of keys
 * that makes this cheap. Triggers leave a record's key NULL when it is added or its texts change;
 * completeKeys and makeMissingKeys fill such gaps in batches, while setKey fills one after a save.
 * like and first look up one key and mobile, whereas groups walks both indexes from end to end and
 * joins equal neighbours. The helpers at the top run these reads through kept statements on the
 * SQLite file or through QSqlQuery on a server.
 */
#include "data/LookAlikes.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/KeptRows.h"
#include "data/Recordset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace LookAlikes {

namespace {

// Asked this often while a long walk reads.
constexpr qint64 CancelEvery = 4096;

// From this many keys to make, the index of keys is made anew after them, in one sorted pass,
// rather than kept up key by key.
constexpr qint64 ManyKeys = 50000;

// Shared by creation and makeMissingKeys, so that an index dropped for a large run comes back with
// the same definition.
const QString KeyIndex = QStringLiteral("CREATE INDEX MstRecoLooks_NameCity ON MstRecoLooks (NameCity, Id)");

// Steps a kept statement to its end, handing each row to take.
template <typename Take> void eachRow(Connection& connection, const QString& text, const QVariantList& binds, Take take)
{
    // The statement is used again by later calls, so the guard resets it on every way out, a throw
    // from take included; left in mid-read it would go on holding the file's read lock.
    sqlite3_stmt* statement = connection.runKept(text, binds);
    const auto reset = qScopeGuard([statement] { sqlite3_reset(statement); });
    int step = sqlite3_step(statement);
    for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
        if (!take(statement))
            return;
    }
    // Reached when the rows ran out or a step failed; a stop asked for by take has already
    // returned above.
    if (step != SQLITE_DONE)
        throw connection.sqliteError(step);
}

using Row = EngineRow;

// Steps a query's rows to their end on either engine, handing each to take until it says no:
// through a kept statement on the file, forward only on a server.
template <typename Take> void walk(Connection& connection, const QString& text, Take take)
{
    if (!connection.onServer()) {
        eachRow(connection, text, {}, [&take](sqlite3_stmt* statement) { return take(Row(statement)); });
        return;
    }
    QSqlQuery rows = connection.run(text);
    while (rows.next()) {
        if (!take(Row(rows)))
            return;
    }
}

// Runs a kept statement (prepared once: a save runs these each time) to its end; the whole
// number of its first column, of the last row, is the result.
qint64 runKept(Connection& connection, const QString& text, const QVariantList& binds, bool write = false)
{
    if (connection.onServer()) {
        QSqlQuery rows = write ? connection.write(text, binds) : connection.run(text, binds);
        qint64 last = 0;
        while (rows.next())
            last = rows.value(0).toLongLong();
        return last;
    }
    sqlite3_stmt* statement = connection.runKept(text, binds);
    const auto reset = qScopeGuard([statement] { sqlite3_reset(statement); });
    qint64 last = 0;
    int step = sqlite3_step(statement);
    for (; step == SQLITE_ROW; step = sqlite3_step(statement))
        last = sqlite3_column_int64(statement, 0);
    if (step != SQLITE_DONE) {
        const RecordError error = connection.sqliteError(step);
        throw write ? error.during(RecordError::Action::Write) : error;
    }
    return last;
}

struct Keyed {
    QString key;
    qint64 serialNumber;
};

// The texts the key is made of, of records whose key is missing, from after serial number on.
std::vector<Keyed> unkeyed(Connection& connection, KeyOf keyOf, qint64 after, qint64 limit)
{
    // Pages by serial number: the last number of one batch is passed as after for the next, so the
    // walk moves on even where no key is written, as in groups. The join passes over key rows that
    // have no record. The columns after Id follow the order of KeyOf's parameters, Dist before
    // State; swapping two would still compile and give wrong keys.
    QSqlQuery rows = connection.run(
        QStringLiteral("SELECT r.Id, r.Init, r.Nm, r.Addres, r.City, r.Dist, r.State FROM MstRecoLooks k"
                       " JOIN MstReco r ON r.Id = k.Id WHERE k.Id > ? AND k.NameCity IS NULL ORDER BY k.Id LIMIT ?"),
        {after, limit});
    std::vector<Keyed> keyed;
    while (rows.next()) {
        auto text = [&rows](int column) { return ValueText(rows.value(column)); };
        keyed.push_back({keyOf(text(1), text(2), text(3), text(4), text(5), text(6)), rows.value(0).toLongLong()});
    }
    return keyed;
}

// Sets the keys of a batch, inside the caller's transaction: on a server in one statement, as a
// round trip for each would cost more than making the keys.
void setKeys(Connection& connection, const std::vector<Keyed>& batch)
{
    if (!connection.onServer()) {
        for (const Keyed& row : batch)
            setKey(connection, row.serialNumber, row.key);
        return;
    }
    // The batch travels as one JSON array in a single bind, which the server unpacks into rows and
    // matches to the table by Id.
    QJsonArray keys;
    for (const Keyed& row : batch)
        keys.append(QJsonObject{{QStringLiteral("i"), row.serialNumber}, {QStringLiteral("k"), row.key}});
    connection.write(QStringLiteral("UPDATE MstRecoLooks SET NameCity = Keys.k"
                                    " FROM json_to_recordset(CAST(? AS json)) AS Keys(i bigint, k text)"
                                    " WHERE MstRecoLooks.Id = Keys.i"),
        {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))});
}

// Expects the columns in the order Id, Nm, City, Mob, which the SELECTs of like and groups keep
// to.
Record recordOf(const Recordset& rows)
{
    return {rows.value(0).toLongLong(), ValueText(rows.value(1)), ValueText(rows.value(2)), rows.value(3).toDouble()};
}

// Serial numbers joined into groups: each number's parent, up to the group's root.
class Joined {
public:
    // Puts the larger root under the smaller, so a group's root is its lowest serial number. After
    // join(5, 9) and join(9, 2), 9 points to 5 and 5 to 2, so all three have the root 2.
    void join(qint64 a, qint64 b)
    {
        const qint64 rootA = root(a);
        const qint64 rootB = root(b);
        if (rootA != rootB)
            m_parent[std::max(rootA, rootB)] = std::min(rootA, rootB);
    }
    qint64 root(qint64 n)
    {
        // A number not seen before becomes its own root, so join needs no separate step to add it.
        auto found = m_parent.try_emplace(n, n).first;
        if (found->second == n)
            return n;
        const qint64 top = root(found->second);
        // Points n straight at the top to shorten later lookups: in the example at join, root(9)
        // changes the parent of 9 from 5 to 2.
        m_parent[n] = top;
        return top;
    }
    std::vector<qint64> members() const
    {
        std::vector<qint64> all;
        all.reserve(m_parent.size());
        for (const auto& [n, parent] : m_parent)
            all.push_back(n);
        return all;
    }

private:
    std::unordered_map<qint64, qint64> m_parent;
};

} // namespace

// The statements stand in the order they must run, the table first. The update trigger deletes and
// inserts, so a record given a new Id has its key row under that number. SQLite fires it when a
// listed column is named in the UPDATE, even if the value stays the same, so a key set before such
// a write is lost: setKey has to come after it.
QStringList creation()
{
    return {
        QStringLiteral("CREATE TABLE MstRecoLooks (Id INTEGER PRIMARY KEY, NameCity TEXT)"),
        KeyIndex,
        QStringLiteral("INSERT INTO MstRecoLooks (Id, NameCity) SELECT Id, NULL FROM MstReco"),
        QStringLiteral("CREATE TRIGGER MstRecoLooks_Insert AFTER INSERT ON MstReco BEGIN"
                       " INSERT INTO MstRecoLooks (Id, NameCity) VALUES (new.Id, NULL); END"),
        // A change to any text the key or the record's script is made of waits for a new key.
        QStringLiteral("CREATE TRIGGER MstRecoLooks_Update AFTER UPDATE OF Id, Init, Nm, Addres, City, State, Dist"
                       " ON MstReco BEGIN"
                       " DELETE FROM MstRecoLooks WHERE Id = old.Id;"
                       " INSERT INTO MstRecoLooks (Id, NameCity) VALUES (new.Id, NULL); END"),
        QStringLiteral("CREATE TRIGGER MstRecoLooks_Delete AFTER DELETE ON MstReco BEGIN"
                       " DELETE FROM MstRecoLooks WHERE Id = old.Id; END"),
        QStringLiteral("CREATE INDEX MstReco_Mob ON MstReco (Mob, Id)"),
    };
}

// The inner LIMIT ends the count early: with 200,000 keys missing and a limit of 50,000, the
// result is 50,000.
qint64 missingKeys(Connection& connection, qint64 limit)
{
    return runKept(connection,
        QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT 1 AS One FROM MstRecoLooks WHERE NameCity IS NULL LIMIT ?) AS Missing"),
        {limit});
}

bool completeKeys(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 done)>& cancelled)
{
    Connection::Transaction write(connection);
    // Leaving without a commit undoes the batches written so far and brings back an index dropped
    // on the way.
    if (!makeMissingKeys(connection, keyOf, cancelled))
        return false;
    write.commit();
    return true;
}

// Orphaned key rows go first, since unkeyed passes over them and they would otherwise count as
// missing on each run. When the result is false, earlier batches are written and the index may
// still be dropped, so the caller has to roll back rather than commit.
bool makeMissingKeys(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 done)>& cancelled)
{
    // A key row left without its record by a writer that bypassed the triggers.
    connection.write(QStringLiteral("DELETE FROM MstRecoLooks WHERE NameCity IS NULL AND NOT EXISTS (SELECT 1 FROM "
                                    "MstReco WHERE MstReco.Id = MstRecoLooks.Id)"));
    const bool many = missingKeys(connection, ManyKeys) >= ManyKeys;
    if (many) {
        connection.write(QStringLiteral("DROP INDEX MstRecoLooks_NameCity"));
        // A server's planner counts the missing keys anew, so that it walks them by serial number
        // rather than reading the whole table for each batch.
        if (connection.onServer())
            connection.write(QStringLiteral("ANALYZE MstRecoLooks"));
    }
    qint64 done = 0;
    qint64 after = 0;
    for (;;) {
        const std::vector<Keyed> batch = unkeyed(connection, keyOf, after, CancelEvery);
        if (batch.empty())
            break;
        setKeys(connection, batch);
        // With 10,000 keys missing, the batches hold 4096, 4096 and 1808 rows and cancelled is
        // asked with 4096, 8192 and 10000; the fourth read is empty and ends the loop.
        after = batch.back().serialNumber;
        done += qint64(batch.size());
        if (cancelled && cancelled(done))
            return false;
    }
    if (many)
        connection.write(KeyIndex);
    return true;
}

// Updates and does not insert: the key row comes from the insert trigger, so the record has to be
// written first. A number without a key row changes nothing and raises no error.
void setKey(Connection& connection, qint64 serialNumber, const QString& key)
{
    runKept(connection, QStringLiteral("UPDATE MstRecoLooks SET NameCity = ? WHERE Id = ?"), {key, serialNumber}, true);
}

QString describe(const Record& record)
{
    // Name and city go in through one arg call, which replaces both at once; with separate calls,
    // a "%3" inside a name would be filled with the city.
    return QStringLiteral("%1 %2, %3").arg(record.serialNumber).arg(TrimSpaces(record.name), TrimSpaces(record.city));
}

std::vector<Record> like(Connection& connection, const QString& key, double mobile, qint64 except)
{
    std::vector<Record> found;
    // A record that matches by key and by mobile comes back from both lookups, so the second copy
    // is dropped by its serial number.
    auto add = [&](Recordset rows) {
        for (; !rows.eof(); rows.moveNext()) {
            Record record = recordOf(rows);
            if (std::none_of(found.cbegin(), found.cend(),
                    [&](const Record& r) { return r.serialNumber == record.serialNumber; }))
                found.push_back(std::move(record));
        }
    };
    // An empty key or a mobile of 0 gives nothing to compare, so that lookup is left out;
    // otherwise records lacking these details would count as alike.
    if (!key.isEmpty()) {
        add(connection.execute(
            Query::select(QStringLiteral("SELECT r.Id, r.Nm, r.City, r.Mob FROM MstRecoLooks k JOIN MstReco r"
                                         " ON r.Id = k.Id WHERE k.NameCity = ? AND k.Id <> ?"),
                {key, except})));
    }
    if (mobile != 0) {
        add(connection.execute(Query::select(
            QStringLiteral("SELECT Id, Nm, City, Mob FROM MstReco WHERE Mob = ? AND Id <> ?"), {mobile, except})));
    }
    std::sort(
        found.begin(), found.end(), [](const Record& a, const Record& b) { return a.serialNumber < b.serialNumber; });
    return found;
}

// Asks each rule for its lowest match and keeps the lower of the two: with 812 found by key and
// 340 by mobile, the result is 340.
std::optional<Record> first(Connection& connection, const QString& key, double mobile, qint64 before)
{
    // The largest qint64 stands for "no bound", so one statement text serves both cases.
    const qint64 below = before > 0 ? before : std::numeric_limits<qint64>::max();
    std::optional<Record> found;
    auto lowest = [&](const QString& text, const QVariant& value) {
        if (connection.onServer()) {
            QSqlQuery row = connection.run(text, {value, below});
            if (row.next() && (!found || row.value(0).toLongLong() < found->serialNumber))
                found = Record{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                    row.value(3).toDouble()};
            return;
        }
        eachRow(connection, text, {value, below}, [&](sqlite3_stmt* row) {
            const qint64 number = sqlite3_column_int64(row, 0);
            if (!found || number < found->serialNumber) {
                // Copies the text, as SQLite's buffer does not outlast the next step or reset of
                // the statement.
                auto textAt = [row](int column) {
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                        sqlite3_column_bytes(row, column));
                };
                found = Record{number, textAt(1), textAt(2), sqlite3_column_double(row, 3)};
            }
            return false;
        });
    };
    if (!key.isEmpty()) {
        lowest(QStringLiteral("SELECT r.Id, r.Nm, r.City, r.Mob FROM MstRecoLooks k JOIN MstReco r ON r.Id = k.Id"
                              " WHERE k.NameCity = ? AND k.Id < ? ORDER BY k.Id LIMIT 1"),
            key);
    }
    if (mobile != 0) {
        lowest(QStringLiteral("SELECT Id, Nm, City, Mob FROM MstReco WHERE Mob = ? AND Id < ? ORDER BY Id LIMIT 1"),
            mobile);
    }
    return found;
}

// Gathers pairs from three sources into one Joined: records without a stored key, the key index
// and the mobile index. Sharing it is what merges overlapping groups: 3 and 8 with the same key, 8
// and 20 with the same mobile, give the one group 3, 8, 20. Names and cities are read at the end,
// for joined numbers only, and nothing is written.
std::vector<Group> groups(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 read)>& cancelled)
{
    qint64 read = 0;
    // Counts an index entry and asks cancelled when the count reaches a multiple of 4096; without
    // a cancelled it lets the walk run on.
    auto goOn = [&] { return !cancelled || ++read % CancelEvery != 0 || !cancelled(read); };
    Joined joined;

    // Records not keyed yet, keyed here.
    std::vector<Keyed> unkeyedRows;
    for (qint64 after = 0;;) {
        std::vector<Keyed> batch = unkeyed(connection, keyOf, after, CancelEvery);
        if (batch.empty())
            break;
        after = batch.back().serialNumber;
        for (Keyed& row : batch) {
            if (!row.key.isEmpty())
                unkeyedRows.push_back(std::move(row));
        }
        read += qint64(batch.size());
        if (cancelled && cancelled(read))
            return {};
    }
    // Among themselves, and each key once against the index.
    std::sort(unkeyedRows.begin(), unkeyedRows.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < unkeyedRows.size(); ++i) {
        if (i > 0 && unkeyedRows[i].key == unkeyedRows[i - 1].key) {
            joined.join(unkeyedRows[i - 1].serialNumber, unkeyedRows[i].serialNumber);
            continue;
        }
        // One indexed record is enough here, as the walk below joins the others of the same key to
        // it.
        QSqlQuery keyed = connection.run(
            QStringLiteral("SELECT Id FROM MstRecoLooks WHERE NameCity = ? LIMIT 1"), {unkeyedRows[i].key});
        if (keyed.next())
            joined.join(keyed.value(0).toLongLong(), unkeyedRows[i].serialNumber);
    }

    // One walk of the key index in key order: equal keys stand side by side.
    {
        QByteArray previous;
        qint64 previousNumber = 0;
        // walk does not tell an early stop from the last row, so this flag does; a half-read index
        // must not pass for a full result.
        bool stopped = false;
        walk(connection,
            QStringLiteral("SELECT NameCity, Id FROM MstRecoLooks WHERE NameCity IS NOT NULL AND NameCity <> ''"
                           " ORDER BY NameCity, Id"),
            [&](const Row& row) {
                QByteArray key = row.text(0);
                const qint64 number = row.number(1);
                // Joining neighbours covers a whole run: 3, 8 and 15 under one key give join(3, 8)
                // and join(8, 15). A previousNumber of 0 means that no row came before.
                if (previousNumber != 0 && key == previous)
                    joined.join(previousNumber, number);
                previous = std::move(key);
                previousNumber = number;
                stopped = !goOn();
                return !stopped;
            });
        if (stopped)
            return {};
    }
    // One walk of the mobile index in number order.
    {
        double previous = 0;
        qint64 previousNumber = 0;
        bool stopped = false;
        // The condition leaves out NULL as well as 0, since comparing NULL with anything is not
        // true in SQL.
        walk(connection, QStringLiteral("SELECT Mob, Id FROM MstReco WHERE Mob <> 0 ORDER BY Mob, Id"),
            [&](const Row& row) {
                const double mobile = row.real(0);
                const qint64 number = row.number(1);
                if (previousNumber != 0 && mobile == previous)
                    joined.join(previousNumber, number);
                previous = mobile;
                previousNumber = number;
                stopped = !goOn();
                return !stopped;
            });
        if (stopped)
            return {};
    }

    // The records of the groups, read by serial number.
    const std::vector<qint64> members = joined.members();
    // One JSON array in one bind keeps the query clear of the limit on bound parameters, however
    // many records are joined.
    QJsonArray numbers;
    for (qint64 n : members)
        numbers.append(n);
    Recordset rows = connection.execute(
        Query::select(
            QStringLiteral(
                "SELECT Id, Nm, City, Mob FROM MstReco WHERE Id IN (SELECT value FROM json_each(?)) ORDER BY Id"),
            {QString::fromUtf8(QJsonDocument(numbers).toJson(QJsonDocument::Compact))})
            .onServer(QStringLiteral("SELECT Id, Nm, City, Mob FROM MstReco WHERE Id IN"
                                     " (SELECT CAST(value AS bigint) FROM json_array_elements_text(CAST(? AS json)))"
                                     " ORDER BY Id")));
    std::unordered_map<qint64, std::size_t> groupOf;
    std::vector<Group> result;
    for (; !rows.eof(); rows.moveNext()) {
        Record record = recordOf(rows);
        const qint64 root = joined.root(record.serialNumber);
        // result.size() is the place the new group is about to get, so it is taken before
        // emplace_back. As the rows come by Id, a group's first record is its lowest, which the
        // sort below relies on.
        auto [place, added] = groupOf.try_emplace(root, result.size());
        if (added)
            result.emplace_back();
        result[place->second].push_back(std::move(record));
    }
    // A key row can be left without its record; its number is joined above but brings no row here,
    // which may leave a group of one.
    std::erase_if(result, [](const Group& group) { return group.size() < 2; });
    // Groups of 2, 3 and 2 records that begin with 4, 90 and 1 come out in the order 90, 1, 4.
    std::stable_sort(result.begin(), result.end(), [](const Group& a, const Group& b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return a.front().serialNumber < b.front().serialNumber;
    });
    return result;
}

QString countText(const std::vector<Group>& groups)
{
    std::size_t records = 0;
    for (const Group& group : groups)
        records += group.size();
    // The records need no singular form, as groups returns no group of fewer than two.
    return (groups.size() == 1 ? QStringLiteral("1 group") : QStringLiteral("%L1 groups").arg(groups.size()))
        + QStringLiteral(", %L1 records").arg(records);
}

} // namespace LookAlikes
