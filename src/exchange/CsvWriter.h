#pragma once

#include "exchange/BufferedOutput.h"
#include "exchange/ExportFields.h"

#include <QStringList>

namespace exchange {

// Records as RFC 4180 CSV for spreadsheets: a header row, comma-separated fields, CRLF line
// ends, UTF-8 with a byte order mark unless left out.
class CsvWriter {
public:
    // The header row's names, the Photo column last when there is one.
    static QStringList header(bool photoColumn);
    // One row as this writer writes it, its CR LF included: a field quoted when it must be, and
    // an apostrophe before one a spreadsheet would run as a formula.
    static QString row(const QStringList& fields);

    CsvWriter(QIODevice& device, bool byteOrderMark, bool photoColumn);
    // photoFile goes into the Photo column, when there is one.
    void write(const ExportedRecord& record, const QString& photoFile = {});
    void finish() { m_out.flush(); }

private:
    void writeRow(const QStringList& fields);

    BufferedOutput m_out;
    bool m_photoColumn;
    QString m_row;
};

} // namespace exchange
