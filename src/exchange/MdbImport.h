#pragma once

#include <QString>

#include <functional>

class Connection;

// The old program's Access file through mdbtools' mdb-export: its tables MstInit, CateDonetion,
// MstReco and MstPic as they were, serial numbers, salutations, categories and photo bytes kept.
namespace MdbImport {

struct Options {
    QString path;
    // Adds the records after the directory's own, renumbered; without it the directory must hold none.
    bool append = false;
    // The mdb-export program; empty: $KALVORA_MDB_EXPORT, else mdb-export on the PATH.
    QString mdbExport;
    std::function<void(const QString&)> told;
    std::function<bool()> cancelled;
};

struct Summary {
    qint64 records = 0;
    qint64 photos = 0;
    qint64 salutations = 0;
    qint64 categories = 0;
    qint64 firstSerialNumber = 0;
    qint64 lastSerialNumber = 0;
};

QString summaryText(const Summary& summary);

// Imports the tables in one transaction. Throws CsvImport::Failure (the program or a table
// missing, a table that cannot be read, a directory already holding records), CsvImport::Cancelled
// or RecordError; then nothing is written.
Summary run(Connection& connection, const Options& options);

} // namespace MdbImport
