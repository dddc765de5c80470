#include "commands/DirectoryFile.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/RecordError.h"

void DirectoryFile::open(Connection& connection, bool create)
{
    try {
        if (create)
            DatabaseLocation::ensureFolder();
        connection.open(DatabaseLocation::databasePath());
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
}

QString DirectoryFile::failureLine(const RecordError& error)
{
    return Messages::failure(error).replace(u'\n', u' ').simplified();
}
