#pragma once

#include <QString>

// Importing a CSV file of our export's shape into an empty directory, against its floor: the
// same rows parsed and inserted through one prepared statement in one transaction with the bare
// SQLite C API, into a file of the same schema (its indexes and word-index triggers).
struct ImportFigures {
    int rows = 0;
    double oursSeconds = 0;
    double floorSeconds = 0;
    long oursPeakKb = 0;
    long floorPeakKb = 0;
    QString failure;
};

ImportFigures measureImport(const QString& base, int rows);

// The two sides, each in a child process of its own (for its peak memory): "CSV|DIRECTORY".
// Each prints its seconds and peak memory in kB.
int importOurs(const QString& argument);
int importFloor(const QString& argument);
