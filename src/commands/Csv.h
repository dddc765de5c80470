#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Comma-separated rows as spreadsheets write them (RFC 4180): a field in double quotes may hold
// commas, line breaks and doubled quotes; lines end in LF or CR LF.
namespace Csv {

struct Row {
    int line = 0; // where the row begins, from 1
    QStringList fields;
};

struct Read {
    std::vector<Row> rows;
    // Empty unless a quoted field is not closed; the rows before it are read.
    QString error;
};

// Every row of text but the empty ones; a byte order mark at the start is skipped.
Read read(QStringView text);

// One row, each field quoted when it has to be, with its line end.
QString line(const QStringList& fields);

} // namespace Csv
