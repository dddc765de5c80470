#include "data/SqlError.h"

#include <QSqlError>

RecordError SqlError::fromSqlite(qint64 code, const QString& message)
{
    if (message.startsWith(QLatin1String("no such table")))
        return RecordError(RecordError::MissingTable, message);
    return RecordError(code, message);
}

RecordError SqlError::fromQt(const QSqlError& error)
{
    QString description = error.databaseText();
    if (description.isEmpty())
        description = error.driverText();
    bool ok = false;
    const qint64 code = error.nativeErrorCode().toLongLong(&ok);
    return fromSqlite(ok ? code : 1, description);
}
