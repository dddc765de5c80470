/*
 * Turns failures of SQLite and of PostgreSQL into one RecordError, so that callers tell them apart
 * by a single set of codes. fromQt unpacks Qt's error and leaves the choice to fromSqlite, while
 * fromServer sorts by SQLSTATE and, where a refused connection has none, by the message. The
 * database's own message is kept, with the driver's used when it is empty.
 */
#include "data/SqlError.h"

#include <QSqlError>

RecordError SqlError::fromSqlite(qint64 code, const QString& message)
{
    // SQLite reports an absent table under its general error code, so only the message tells it
    // apart.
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
    // A code that is not a number, an empty one included, becomes 1, SQLite's general error; "5"
    // stays 5, which is Busy.
    const qint64 code = error.nativeErrorCode().toLongLong(&ok);
    return fromSqlite(ok ? code : 1, description);
}

RecordError SqlError::fromServer(const QSqlError& error)
{
    QString description = error.databaseText().trimmed();
    if (description.isEmpty())
        description = error.driverText();
    const QString state = error.nativeErrorCode();
    // lock_not_available: the wait for another operator's save ran out (lock_timeout).
    if (state == QLatin1String("55P03"))
        return RecordError(ServerBusy, description);
    // query_canceled: a Cancel asked the server to stop the statement (ServerCancel).
    if (state == QLatin1String("57014"))
        return RecordError(Interrupt, description);
    if (state == QLatin1String("42P01"))
        return RecordError(RecordError::MissingTable, description);
    // libpq gives no SQLSTATE for a connection the server turned away at its start, only its
    // message: invalid_authorization_specification (28...) and invalid_catalog_name (3D000).
    if (state.startsWith(QLatin1String("28")) || state == QLatin1String("3D000")
        || (error.type() == QSqlError::ConnectionError
            && (description.contains(QLatin1String("authentication failed"))
                || description.contains(QLatin1String("no password supplied"))
                || description.contains(QLatin1String("no pg_hba.conf entry"))
                || (description.contains(QLatin1String("does not exist"))
                    && (description.contains(QLatin1String("role \""))
                        || description.contains(QLatin1String("database \"")))))))
        return RecordError(ServerRefused, description);
    // Must follow the refusals, which can be of type ConnectionError too. 57P01, a server shutting
    // down, matches here, but 57014 does not.
    if (error.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08"))
        || state.startsWith(QLatin1String("57P")))
        return RecordError(ServerUnreachable, description);
    return RecordError(ServerFailure, description);
}
