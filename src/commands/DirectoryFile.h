#pragma once

#include <QString>

class Connection;
class RecordError;

// The directory file as the commands open it.
namespace DirectoryFile {

// Opens the operator's directory file, upgrading it as the windows do; create makes it (and its
// folder) when it is not there. Throws RecordError, as a failure to open.
void open(Connection& connection, bool create);

// A failure of the file in one line, for standard error.
QString failureLine(const RecordError& error);

} // namespace DirectoryFile
