/*
 * Turns a failure's number, action and description into sentences for the operator. failure()
 * joins what was being done, worded by whatFailed(), to the cause, worded by reason().
 * refusedWrite() takes a narrower set of failures, adds advice, and returns nothing for the rest
 * so that its caller can tell them apart. Both end in withDetail(), which puts the description
 * underneath. Nothing is kept between calls, and the remaining functions give one fixed sentence
 * or fill in one value.
 */
#include "data/Messages.h"

#include "data/DatabaseLocation.h"
#include "data/SqlError.h"

#include <sqlite3.h>

namespace {

// The failures that only a database server gives.
bool serverFailure(qint64 number)
{
    // These numbers make whatFailed() speak of the server instead of the file. NotEmpty is left
    // out because whatFailed() answers it before asking here.
    return number == SqlError::ServerBusy || number == SqlError::ServerUnreachable
        || number == SqlError::PasswordInAddress || number == SqlError::OtherTables || number == SqlError::ServerFailure
        || number == SqlError::BadAddress || number == SqlError::ServerRefused;
}

// The result is a clause without closing punctuation: failure() adds either a full stop or a colon
// and the reason. NotEmpty is tested first and overrides the action.
QString whatFailed(RecordError::Action action, qint64 number)
{
    // A move's target, a file or a server's database.
    if (number == SqlError::NotEmpty)
        return QStringLiteral("The directory was not copied");
    const QString directory
        = serverFailure(number) ? QStringLiteral("The directory on the server") : QStringLiteral("The directory file");
    switch (action) {
    case RecordError::Action::Open:
        return directory + QStringLiteral(" could not be opened");
    case RecordError::Action::Read:
        return directory + QStringLiteral(" could not be read");
    case RecordError::Action::Write:
        return directory + QStringLiteral(" could not be written");
    }
    // Reached when the action matches no case. With no default in the switch, a compiler can warn
    // about an enumerator added later but not handled here.
    return directory + QStringLiteral(" could not be used");
}

// A headline with the message it came from underneath, when there is one.
QString withDetail(const QString& headline, const QString& detail)
{
    // Both texts go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, a "%2" inside the headline would be taken for the place of the detail.
    return detail.isEmpty() ? headline : QStringLiteral("%1\n\n%2").arg(headline, detail);
}

// The record layer's own numbers carry a description in plain words already, and no SQLite code.
bool ownFailure(qint64 number)
{
    // MissingTable is not among these, so it gets its words from reason().
    return number == RecordError::NoCurrentRecord || number == RecordError::UnknownField
        || number == RecordError::NotUpdatable;
}

} // namespace

namespace Messages {

QString noCurrentRecord()
{
    return QStringLiteral("There is no current record.");
}

QString unknownField(const QString& name)
{
    return QStringLiteral("The record has no field named %1.").arg(name);
}

QString unknownField(int position)
{
    // The position is shown as passed, with nothing added: 0 reads "field number 0".
    return QStringLiteral("The record has no field number %1.").arg(position);
}

QString notUpdatable()
{
    return QStringLiteral("These records were read for showing only and cannot be changed.");
}

// Each reason is a clause in small letters without a full stop, because failure() sets it after a
// colon and closes the sentence. The program's own numbers are compared whole, before the mask
// below could cut them down to some SQLite code.
QString reason(qint64 code)
{
    // A file without the program's tables is some other file.
    if (code == RecordError::MissingTable)
        return QStringLiteral("it is not a directory file");
    if (code == SqlError::NewerFile)
        return QStringLiteral("it was written by a newer version of Kalvora");
    if (code == SqlError::OtherSqlite)
        return QStringLiteral("the program's SQLite libraries do not match");
    if (code == SqlError::ServerBusy)
        return QStringLiteral("the directory is busy: another operator is saving; try again");
    if (code == SqlError::ServerUnreachable)
        return QStringLiteral("the database server could not be reached or refused the connection, or the "
                              "connection to it was lost (the server restarted, or the network is down); the next "
                              "action connects again");
    if (code == SqlError::PasswordInAddress)
        return QStringLiteral("the database address holds a password");
    if (code == SqlError::BadAddress)
        return QStringLiteral("the address is not of the form postgresql://user@host:port/dbname");
    if (code == SqlError::ServerRefused)
        return QStringLiteral("the database server turned the user or the database away: check the user and the "
                              "database named in the address, and the user's password in ~/.pgpass or PGPASSWORD");
    if (code == SqlError::OtherTables)
        return QStringLiteral("the database holds the tables of another program");
    if (code == SqlError::NotEmpty)
        return QStringLiteral("the directory it was to go to holds records already");
    if (code == SqlError::ServerFailure)
        return QStringLiteral("the database server reported an error");
    // Must stay ahead of the mask: a negative number also has a low byte that can look like a
    // result code. For example, -251 & 0xff is 5, which is SQLITE_BUSY.
    if (code < 0)
        return QStringLiteral("an unexpected error occurred");
    // An extended result code holds its primary code in its low byte.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_READONLY:
        return QStringLiteral("the file or its folder is read-only");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using it; try again");
    case SQLITE_CORRUPT:
        return QStringLiteral("the file is damaged");
    // Same words as for MissingTable: there the file lacks the tables, here it is no SQLite
    // database at all.
    case SQLITE_NOTADB:
        return QStringLiteral("it is not a directory file");
    case SQLITE_CANTOPEN:
        return QStringLiteral("the file or its folder is missing or may not be used");
    // SQLITE_IOERR_WRITE, for instance, is 778, and 778 & 0xff is 10, SQLITE_IOERR.
    case SQLITE_IOERR:
        return QStringLiteral("the disk reported an error");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("permission denied");
    case SQLITE_INTERRUPT:
        return QStringLiteral("it was cancelled");
    case SQLITE_NOMEM:
        return QStringLiteral("the computer ran out of memory");
    default:
        return QStringLiteral("an unexpected error occurred");
    }
}

QString failure(const RecordError& error)
{
    const QString what = whatFailed(error.action(), error.number());
    // The description already is the explanation here, so reason() is not asked.
    if (ownFailure(error.number()))
        return withDetail(what + u'.', error.description());
    // A write that fails with SQLITE_FULL gives "The directory file could not be written: the disk
    // is full." with any description below it.
    return withDetail(QStringLiteral("%1: %2.").arg(what, reason(error.number())), error.description());
}

QString unexpected(const QString& message)
{
    return withDetail(QStringLiteral("The program met an unexpected error."), message);
}

std::optional<QString> refusedWrite(const QString& what, const RecordError& error)
{
    // The two server cases come before the test for negative numbers and the mask, so they are
    // recognised whatever their values are.
    if (error.number() == SqlError::ServerBusy)
        return withDetail(QStringLiteral("%1: the directory is busy, another operator is saving. Wait a moment, then "
                                         "try again.\nWhat you typed is still in the window.")
                              .arg(what),
            error.description());
    if (error.number() == SqlError::ServerUnreachable)
        return withDetail(QStringLiteral("%1: the connection to the database server was lost (the server restarted, "
                                         "or the network is down), and nothing of it was saved. Check the network, "
                                         "then try again: the next action connects again.\nWhat you typed is still "
                                         "in the window.")
                              .arg(what),
            error.description());
    // Record layer numbers are turned away before the mask, which could otherwise match one to a
    // disk failure and give wrong advice.
    if (error.number() < 0 || ownFailure(error.number()))
        return std::nullopt;
    QString advice;
    switch (error.number() & 0xff) {
    case SQLITE_FULL:
        advice = QStringLiteral("the disk is full. Make room on the disk, then try again.");
        break;
    case SQLITE_READONLY:
        advice = QStringLiteral("the directory file or its folder is read-only. Make them writable, then try again.");
        break;
    case SQLITE_CANTOPEN:
        advice
            = QStringLiteral("the folder of the directory file may not be written. Make it writable, then try again.");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        advice = QStringLiteral("another program is writing to the directory file. Wait a moment, then try again.");
        break;
    case SQLITE_IOERR:
        advice = QStringLiteral("the disk reported an error. Check the disk, then try again.");
        break;
    // Codes that reason() can explain may still end here: SQLITE_CORRUPT and SQLITE_NOMEM have no
    // advice, so the caller gets nothing.
    default:
        return std::nullopt;
    }
    // Each advice ends its own sentence, so the pattern adds no full stop after it.
    return withDetail(
        QStringLiteral("%1: %2\nWhat you typed is still in the window.").arg(what, advice), error.description());
}

QString readOnlyFile()
{
    return QStringLiteral("The directory file is read-only: records can be found and shown, but not saved.");
}

QString suggestionsUnread()
{
    // The database is looked up at each call, so the wording follows the location in force at that
    // moment.
    if (DatabaseLocation::isServerAddress(DatabaseLocation::database()))
        return QStringLiteral("The suggestions could not be read from the directory on the server.");
    return QStringLiteral("The suggestions could not be read from the directory file.");
}

QString pictureNotFound()
{
    return QStringLiteral("The picture file was not found.");
}

QString pictureIsAFolder()
{
    return QStringLiteral("The picture path names a folder, not a file.");
}

QString pictureNotPermitted()
{
    return QStringLiteral("The picture file may not be read: permission denied.");
}

QString pictureNotOpened(const QString& reason)
{
    // The reason stands inside the sentence, so it should come without a full stop of its own.
    return QStringLiteral("The picture file could not be opened: %1.").arg(reason);
}

QString pictureCutShort()
{
    return QStringLiteral("The picture file could not be read to its end.");
}

} // namespace Messages
