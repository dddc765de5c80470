#pragma once

#include "Actions.h"

#include <QString>

#include <optional>
#include <vector>

// The Find window's refreshes against their floor (the same rows from the same index through the
// bare SQLite C API), and a save with the word index against one into a copy of the file without it.
std::vector<NamedAction> findActions(const QString& base);

// The upgrade of a file without the word index to one with it, by the program and by the bare C
// API building the same index; and the index's share of the file.
struct WordIndexFigures {
    double oursSeconds = 0;
    double floorSeconds = 0;
    qint64 indexBytes = 0;
    qint64 fileBytes = 0;
    QString failure;
};
// Made on the directory of records records, which must be there.
WordIndexFigures measureWordIndex(const QString& base, int records);
