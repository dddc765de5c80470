#pragma once

#include "data/Selection.h"
#include "exchange/BufferedOutput.h"
#include "exchange/ExportFields.h"

#include <QString>

#include <vector>

class Connection;
class QIODevice;

// The directory out, for `kalvora export` and the Export window alike.
namespace exchange {

enum class ExportFormat { Csv, VCard3, VCard4 };

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    // Every text as stored, Kruti Dev 010 included.
    bool keepAsStored = false;
    // CSV only.
    bool byteOrderMark = true;
    // Each record's photo also as <folder>/<serial>.jpg; a CSV then has a Photo column with that name.
    QString photoFolder;
    // Cards carry their photos.
    bool cardPhotos = true;
};

struct ExportSummary {
    qint64 records = 0;
    qint64 photos = 0;
    std::vector<ConversionProblem> problems;
    bool cancelled = false;
};

// Told how the export goes, from the thread it runs on.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void started(qint64 total) { (void)total; }
    virtual void advanced(qint64 done) { (void)done; }
    // Asked after each record: true ends the export with nothing left behind.
    virtual bool cancelled() const { return false; }
};

// Writes the selected records to the device in serial-number order. Photo files are written to a
// temporary folder inside the photo folder and moved into it when all are written. Throws
// ExportError and RecordError; on a cancel returns with cancelled set and no photo moved.
ExportSummary exportRecords(Connection& connection, const Selection& selection, const ExportOptions& options,
    QIODevice& device, ExportProgress* progress = nullptr);

// The same to a file: written under a temporary name beside it and renamed when complete, so that
// a failed or cancelled export leaves nothing under the file's name.
ExportSummary exportRecords(Connection& connection, const Selection& selection, const ExportOptions& options,
    const QString& path, ExportProgress* progress = nullptr);

// "12,345 records exported to FILE".
QString exportedText(qint64 records, const QString& path);

// The summary for standard error: records and photos written, and each text that could not be
// converted in full.
QString summaryText(const ExportSummary& summary);

} // namespace exchange
