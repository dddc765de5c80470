#pragma once

#include "exchange/ExportFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace exchange {

// Records as RFC 4180 CSV for spreadsheets: a header row, comma-separated fields, CRLF line
// ends, UTF-8 with a byte order mark unless left out.
class CsvWriter {
public:
    // The header row's names, the Photo column last when there is one.
    static QStringList header(bool photoColumn);

    explicit CsvWriter(bool photoColumn);
    // The byte order mark, when asked for, and the header row.
    QByteArray headerRow(bool byteOrderMark);
    // Appends the record's row to out; photoFile (UTF-8) goes into the Photo column, when there is one.
    void write(QByteArray& out, const ExportedBytes& record, QByteArrayView photoFile = {});
    void write(QByteArray& out, const ExportedRecord& record, const QString& photoFile = {});

    // Any row of fields, quoted by the same rules, with its line end.
    static QString row(const QStringList& fields);

private:
    bool m_photoColumn;
};

} // namespace exchange
