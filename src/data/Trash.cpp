/*
 * Moves records between the live tables and the trash tables by copying rows inside the database
 * and then deleting the originals. The row count of the first INSERT tells whether the record
 * exists, so nothing else is touched when it does not. moveIn relies on a transaction its caller
 * holds; remove, restore and empty each open their own and commit only after the last statement.
 */
#include "data/Trash.h"

#include "data/Connection.h"
#include "data/Schema.h"

#include <QSqlQuery>

namespace Trash {

namespace {

// Every column of MstReco, as the trash keeps them.
const QString Columns = QStringLiteral(
    "Id, Init, InitId, Nm, Addres, City, State, Dist, Pin, Std, Phone, Mob, CategoryId1, CategoryId2, email, webside");

} // namespace

// The list runs in order, as the index needs its table. Columns must name the same columns as
// Schema::recordColumns(): one missing there would be NULL in the trash and lost once the record
// is deleted.
QStringList creation()
{
    return {
        // The columns of MstReco, and when the record was deleted.
        QStringLiteral("CREATE TABLE MstRecoTrash (%1, Deleted TEXT)").arg(Schema::recordColumns()),
        QStringLiteral("CREATE TABLE MstPicTrash (Code INTEGER, Pic BLOB, PicLen INTEGER)"),
        QStringLiteral("CREATE INDEX MstPicTrash_Code ON MstPicTrash (Code)"),
        // The largest serial number emptied from the trash, so that it is never given again.
        QStringLiteral("CREATE TABLE MstRecoEmptied (Id INTEGER)"),
    };
}

bool moveIn(Connection& connection, qint64 serialNumber, const QDateTime& deleted)
{
    // Year first and zero-padded, so that these texts sort by time.
    const QString when = deleted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int moved = connection
                          .write(QStringLiteral("INSERT INTO MstRecoTrash (%1, Deleted) SELECT %1, ? FROM MstReco"
                                                " WHERE Id = ?")
                                     .arg(Columns),
                              {when, serialNumber})
                          .numRowsAffected();
    if (moved == 0)
        return false;
    // Copied before the DELETE below, which would leave nothing to select. A record without a
    // photo copies no row, which is no failure.
    connection.write(
        QStringLiteral(
            "INSERT INTO MstPicTrash (Code, Pic, PicLen) SELECT Code, Pic, PicLen FROM MstPic WHERE Code = ?"),
        {serialNumber});
    connection.write(QStringLiteral("DELETE FROM MstPic WHERE Code = ?"), {serialNumber});
    connection.write(QStringLiteral("DELETE FROM MstReco WHERE Id = ?"), {serialNumber});
    return true;
}

bool remove(Connection& connection, qint64 serialNumber, const QDateTime& deleted)
{
    Connection::Transaction write(connection);
    if (!moveIn(connection, serialNumber, deleted))
        return false;
    write.commit();
    return true;
}

bool restore(Connection& connection, qint64 serialNumber)
{
    Connection::Transaction write(connection);
    // Columns leaves out Deleted, so the time of deletion is dropped here.
    const int restored
        = connection
              .write(QStringLiteral("INSERT INTO MstReco (%1) SELECT %1 FROM MstRecoTrash WHERE Id = ?").arg(Columns),
                  {serialNumber})
              .numRowsAffected();
    if (restored == 0)
        return false;
    connection.write(
        QStringLiteral(
            "INSERT INTO MstPic (Code, Pic, PicLen) SELECT Code, Pic, PicLen FROM MstPicTrash WHERE Code = ?"),
        {serialNumber});
    connection.write(QStringLiteral("DELETE FROM MstPicTrash WHERE Code = ?"), {serialNumber});
    connection.write(QStringLiteral("DELETE FROM MstRecoTrash WHERE Id = ?"), {serialNumber});
    write.commit();
    return true;
}

void empty(Connection& connection)
{
    Connection::Transaction write(connection);
    // Must run before the trash is cleared. With 4 and 9 in the trash it adds a row of 9; for an
    // empty trash MAX gives one NULL row, which HAVING drops.
    connection.write(
        QStringLiteral("INSERT INTO MstRecoEmptied (Id) SELECT MAX(Id) FROM MstRecoTrash HAVING MAX(Id) IS NOT NULL"));
    connection.write(QStringLiteral("DELETE FROM MstPicTrash"));
    connection.write(QStringLiteral("DELETE FROM MstRecoTrash"));
    write.commit();
}

} // namespace Trash
