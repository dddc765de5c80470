#pragma once

#include <QDateTime>
#include <QStringList>

class Connection;

// Deleted records, each with its photo, kept in tables of their own (MstRecoTrash, MstPicTrash)
// until restored under their own serial numbers or the trash is emptied. Nothing that reads
// MstReco sees them; the next serial number counts them, and those emptied (MstRecoEmptied).
namespace Trash {

// The tables of the trash.
QStringList creation();

// Moves the record and its photo to the trash, inside the caller's transaction. False when no
// record has the number. Throws RecordError.
bool moveIn(Connection& connection, qint64 serialNumber, const QDateTime& deleted);

// The same in a transaction of its own.
bool remove(Connection& connection, qint64 serialNumber, const QDateTime& deleted);

// Puts the record and its photo back under its own serial number, in one transaction. False
// when the trash has no record of that number.
bool restore(Connection& connection, qint64 serialNumber);

// Deletes every record and photo of the trash for good, in one transaction; their serial
// numbers are still never given again.
void empty(Connection& connection);

} // namespace Trash
