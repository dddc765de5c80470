#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Connection;

// Records that look the same: the same mobile number, or the same name and city once folded
// (hindi::lookAlikeKey). The folded name and city of each record lives in MstRecoLooks, made by
// the program; the file's triggers give every record a row there, empty (NULL) until the program
// makes its key, so a record written by another program is keyed the next time keys are completed.
namespace LookAlikes {

// Makes the key of a record from its texts as stored; the record layer knows no script.
using KeyOf = QString (*)(const QString& salutation, const QString& name, const QString& address, const QString& city,
    const QString& district, const QString& state);

// The table of keys, its index and triggers, the records there keyed NULL, and the index by mobile.
QStringList creation();

// How many records wait for their key, counted up to limit.
qint64 missingKeys(Connection& connection, qint64 limit);

// Makes every missing key in one transaction; cancelled, asked with the count done so far, may
// end it, rolled back: the result is then false. Throws RecordError.
bool completeKeys(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 done)>& cancelled = {});

// The same inside the caller's transaction, which is left open when cancelled.
bool makeMissingKeys(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 done)>& cancelled = {});

// Sets the key of a record just written, inside the caller's transaction.
void setKey(Connection& connection, qint64 serialNumber, const QString& key);

struct Record {
    qint64 serialNumber = 0;
    QString name;
    QString city;
    double mobile = 0;
};

// "1234 RAM KUMAR, JAIPUR": the serial number, the name and the city as stored, trimmed.
QString describe(const Record& record);

// The stored records other than except that look like a record of this key and mobile (0: none),
// by serial number: one indexed lookup per rule. Throws RecordError.
std::vector<Record> like(Connection& connection, const QString& key, double mobile, qint64 except = 0);

// The stored record with the lowest serial number below before (0: any) that looks like a record
// of this key and mobile, if one does: one indexed lookup per rule through kept statements, as an
// import asks for each of its rows. Throws RecordError.
std::optional<Record> first(Connection& connection, const QString& key, double mobile, qint64 before = 0);

// Every group of two or more records that look the same, the groups joined where a record is in
// two; largest groups first, then by their first serial number, each by serial number. One pass
// over each index; a record not keyed yet is keyed here in memory (a file that cannot be written).
// cancelled, asked with the count of index entries read, may end it: the result is then empty.
using Group = std::vector<Record>;
std::vector<Group> groups(Connection& connection, KeyOf keyOf, const std::function<bool(qint64 read)>& cancelled = {});

// "3 groups, 7 records", "1 group, 2 records".
QString countText(const std::vector<Group>& groups);

} // namespace LookAlikes
