/*
 * Folds other records into one that is kept. offers lists, for fields empty in the kept record, a
 * value that another record can give; the offers chosen are then handed to merge. In one
 * transaction, merge copies those fields, moves a photo over if the kept record has none and sends
 * the others to the trash. It reads the values from the rows again, so an offer counts for its
 * column and source, not for the value it showed.
 */
#include "data/Merge.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "data/Trash.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>

namespace Merge {

namespace {

struct Mergeable {
    const char* column;
    const char* caption;
    // Taken together with the field: the sub-category belongs to its category.
    const char* with = nullptr;
};

// The fields a merge fills in, in the order the windows show them; the salutation is never empty.
constexpr std::array Fields = {
    Mergeable{"Nm", "Name"},
    Mergeable{"Addres", "Address"},
    Mergeable{"City", "City"},
    Mergeable{"Dist", "Dist"},
    Mergeable{"State", "State"},
    Mergeable{"Pin", "PinCode"},
    Mergeable{"Std", "STD Code"},
    Mergeable{"Phone", "Phone"},
    Mergeable{"Mob", "Mobile"},
    Mergeable{"CategoryId1", "Category", "CategoryId2"},
    Mergeable{"email", "Email Id"},
    Mergeable{"webside", "WebSide"},
};

// Gives null for a column outside Fields. merge relies on this, since a column name goes into the
// SQL text and cannot be a bind.
const Mergeable* mergeable(const QString& column)
{
    const auto found = std::find_if(
        Fields.cbegin(), Fields.cend(), [&](const Mergeable& f) { return column == QLatin1String(f.column); });
    return found == Fields.cend() ? nullptr : &*found;
}

// Returns the query already standing on its row, so callers read values without calling next.
QSqlQuery rowOf(Connection& connection, qint64 serialNumber)
{
    QSqlQuery row = connection.run(QStringLiteral("SELECT * FROM MstReco WHERE Id = ?"), {serialNumber});
    if (!row.next())
        throw RecordError(
            RecordError::NoCurrentRecord, QStringLiteral("no record has the serial number %1").arg(serialNumber));
    return row;
}

bool hasPhoto(Connection& connection, qint64 serialNumber)
{
    return connection.run(QStringLiteral("SELECT Code FROM MstPic WHERE Code = ? LIMIT 1"), {serialNumber}).next();
}

} // namespace

// Only the blank test trims: "0" counts as empty, " 0" does not.
bool isEmpty(const QVariant& value)
{
    if (value.isNull())
        return true;
    const QString text = ValueText(value);
    return TrimSpaces(text).isEmpty() || text == QStringLiteral("0");
}

std::vector<Offer> offers(Connection& connection, qint64 keep, const std::vector<qint64>& others)
{
    const QSqlQuery kept = rowOf(connection, keep);
    std::vector<QSqlQuery> rows;
    for (qint64 other : others)
        rows.push_back(rowOf(connection, other));
    std::vector<Offer> result;
    for (const Mergeable& field : Fields) {
        const QString column = QLatin1String(field.column);
        const QVariant keptValue = kept.value(column);
        if (!isEmpty(keptValue))
            continue;
        // The order of others decides: if 12 has a blank city while 40 and 51 have one, the offer
        // comes from 40.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QVariant value = rows[i].value(column);
            if (!isEmpty(value)) {
                result.push_back({column, QLatin1String(field.caption), keptValue, value, others[i]});
                break;
            }
        }
    }
    return result;
}

// 0 means there is nothing to move: the kept record has its own photo, or no other record has one.
qint64 photoDonor(Connection& connection, qint64 keep, const std::vector<qint64>& others)
{
    if (hasPhoto(connection, keep))
        return 0;
    for (qint64 other : others) {
        if (hasPhoto(connection, other))
            return other;
    }
    return 0;
}

void merge(Connection& connection, qint64 keep, const std::vector<qint64>& others, const std::vector<Offer>& taken,
    const QDateTime& deleted)
{
    Connection::Transaction write(connection);
    // Called for its throw alone: updating a missing record would change no row, and the others
    // would still go to the trash.
    rowOf(connection, keep);
    for (const Offer& offer : taken) {
        const Mergeable* field = mergeable(offer.column);
        if (!field || std::find(others.cbegin(), others.cend(), offer.from) == others.cend())
            throw RecordError(SqlError::Misuse, QStringLiteral("%1 cannot be merged").arg(offer.column));
        // A category brings the sub-category of the same record, even an empty one, so that the
        // pair stays matched.
        QStringList columns = {QLatin1String(field->column)};
        if (field->with)
            columns.append(QLatin1String(field->with));
        for (QString column : columns) {
            // The server keeps the unquoted names its tables were made with in lower case.
            if (connection.onServer())
                column = column.toLower();
            connection.write(
                QStringLiteral("UPDATE MstReco SET %1 = (SELECT %1 FROM MstReco WHERE Id = ?) WHERE Id = ?")
                    .arg(Sql::identifier(column)),
                {offer.from, keep});
        }
    }
    if (const qint64 donor = photoDonor(connection, keep, others))
        connection.write(QStringLiteral("UPDATE MstPic SET Code = ? WHERE Code = ?"), {keep, donor});
    // Comes last, because the copies above read from these records' rows. keep is passed over, so
    // naming it among the others does not send it to the trash.
    for (qint64 other : others) {
        if (other != keep)
            Trash::moveIn(connection, other, deleted);
    }
    write.commit();
}

} // namespace Merge
