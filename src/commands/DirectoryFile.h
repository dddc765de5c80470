#pragma once

#include <QString>

class Connection;
class RecordError;

// The directory file as the commands open it and tell its failures.
namespace DirectoryFile {

// Opens the file at path, upgrading an older one; a failure is one to open it. Throws RecordError.
void open(Connection& connection, const QString& path);

// What failed and why, in one line for standard error.
QString failure(const RecordError& error);

} // namespace DirectoryFile
