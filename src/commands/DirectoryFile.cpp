/*
 * Opens the directory file for the commands, turning a RecordError met on the way, the folder's
 * included, into one about opening, and flattens such errors to one line.
 */
#include "commands/DirectoryFile.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/RecordError.h"

void DirectoryFile::open(Connection& connection, const QString& path)
{
    try {
        connection.open(path);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
}

void DirectoryFile::open(Connection& connection, bool create)
{
    if (create) {
        try {
            DatabaseLocation::ensureFolder();
        } catch (const RecordError& error) {
            throw error.during(RecordError::Action::Open);
        }
    }
    open(connection, DatabaseLocation::database());
}

QString DirectoryFile::failure(const RecordError& error)
{
    // simplified also folds runs of spaces and tabs and trims the ends.
    return Messages::failure(error).replace(u'\n', u' ').simplified();
}
