#pragma once

#include <QString>
#include <QStringList>

// The benchmark's directory: a deterministic database of a given number of records, with
// Latin and Kruti Dev 010 names, 36 states, 5,000 cities, every column filled and a photo for
// one record in a hundred. The same count always gives the same file.
namespace Directory {

constexpr int StateCount = 36;
constexpr int CityCount = 5000;

// The state that holds 3 in a hundred records: about 30,000 at a million.
QString busyState();
// Beginnings the operator types into the City and State boxes.
QString cityLetter();
QString cityThreeLetters();
QString stateLetter();

// The folder to point XDG_DATA_HOME at for a directory of records records, under base.
QString dataHome(const QString& base, int records);

// Makes the database of records records under base unless it is there already, and returns
// its data home. The file is built under another name and moved into place whole; one already
// there takes the program's upgrades.
QString ensure(const QString& base, int records);

} // namespace Directory
