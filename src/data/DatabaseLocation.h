#pragma once

#include <QString>

namespace DatabaseLocation {

// $XDG_DATA_HOME/kalvora/Kalvora.db, or ~/.local/share/kalvora/Kalvora.db when the variable
// is unset or not an absolute path. Never relative to the working directory.
QString databasePath();

// The directory the program works on: the one chosen by chooseDatabase(), else the setting
// database= of $XDG_CONFIG_HOME/kalvora/kalvora.conf (~/.config when unset), else the file above.
// A postgresql:// address names a database on a server.
QString database();

// Chooses the directory for this run, as the option --database does.
void chooseDatabase(const QString& database);

// Whether database names a database on a server rather than a file.
bool isServerAddress(const QString& database);

// Whether there is a directory to open at database, without making one: a file that is there, or
// a server's database (whose server says at opening whether it can be reached).
bool exists(const QString& database);

// Creates the folder of the database file when it is missing (readable by its owner only).
void ensureFolder();

} // namespace DatabaseLocation
