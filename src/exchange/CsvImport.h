#pragma once

#include "exchange/ColumnMapping.h"
#include "exchange/Csv.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

class Connection;

// Records from a CSV file into the directory: every row checked as the windows check a record,
// the valid ones added under the next serial numbers in one transaction, the others written to a
// rejects file with their line and the reason.
namespace CsvImport {

// A file that cannot be imported at all, and why.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& reason)
        : std::runtime_error(reason.toStdString())
        , m_reason(reason)
    {
    }
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The import was cancelled: nothing was written.
class Cancelled : public std::runtime_error {
public:
    Cancelled()
        : std::runtime_error("the import was cancelled")
    {
    }
};

// The first rows of a file and the mapping found for its header.
struct Preview {
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    QChar separator = u',';
    QStringList header;
    std::vector<QStringList> rows;
    std::vector<ColumnMapping::Target> mapping;
};

// Reads the header and up to rows rows; overrides as ColumnMapping::applyOverrides takes them.
// Throws Failure.
Preview preview(const QString& path, const QString& overrides = {}, int rows = 10);

struct Options {
    QString path;
    // Empty: beside the input, <input>.rejects.csv.
    QString rejectsPath;
    // The mapping to use; none: the header's, with the overrides applied.
    std::optional<std::vector<ColumnMapping::Target>> mapping;
    QString overrides;
    QString defaultSalutation;
    bool dryRun = false;
    // Rows that look the same as a stored record or an earlier row are imported too.
    bool allowLookAlikes = false;
};

QString defaultRejectsPath(const QString& path);

struct Summary {
    qint64 imported = 0;
    qint64 refused = 0;
    qint64 firstSerialNumber = 0;
    qint64 lastSerialNumber = 0;
    QString rejectsPath; // empty when nothing was refused
    bool dryRun = false;
};

// "19,998 imported (serial numbers 1,201-21,198), 2 refused, see FILE"
QString summaryText(const Summary& summary);

// A number as the summary writes it: 21,198.
QString grouped(qint64 number);

// Told what the import found and how far it is; may cancel it.
class Observer {
public:
    virtual ~Observer() = default;
    // The file's encoding, separator and mapping, before anything is written.
    virtual void mappingFound(const QString& description) { (void)description; }
    virtual void progress(qint64 rows, double fractionRead)
    {
        (void)rows;
        (void)fractionRead;
    }
    virtual bool cancelled() const { return false; }
};

// Imports the file into the open directory; a row that looks the same as a stored record or as an
// earlier row being imported is refused unless options allow it. Once records are written,
// RecordsWritten::notifier() tells it. Throws Failure, Cancelled or RecordError; then
// nothing is written and no rejects file is left.
Summary run(Connection& connection, const Options& options, Observer& observer);

} // namespace CsvImport
