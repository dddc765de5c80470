#pragma once

#include <QString>

class Connection;
class RecordError;

// The directory file as the commands open it and tell its failures.
namespace DirectoryFile {

// Opens the file at path, upgrading an older one as the windows do; a failure is one to open it.
// Throws RecordError.
void open(Connection& connection, const QString& path);

// Opens the operator's directory file; create makes it (and its folder) when it is not there.
void open(Connection& connection, bool create);

// What failed and why, in one line for standard error.
QString failure(const RecordError& error);

} // namespace DirectoryFile
