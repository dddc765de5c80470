#pragma once

#include <QByteArray>
#include <QString>

// Files a test writes and reads back whole.
namespace FileBytes {

// Writes the bytes as the whole file and gives its path; a file that cannot be written ends the test run.
QString write(const QString& path, const QByteArray& bytes);

// The file's bytes; none when it cannot be read.
QByteArray read(const QString& path);

// The SHA-256 of the file's bytes, to tell whether it changed.
QByteArray hash(const QString& path);

} // namespace FileBytes
