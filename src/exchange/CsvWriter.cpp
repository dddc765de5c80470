#include "exchange/CsvWriter.h"

#include <charconv>

namespace exchange {

namespace {

// A field's UTF-8 bytes: every character the rules look for is ASCII, and no byte of a longer
// UTF-8 sequence is.
void appendField(QByteArray& row, QByteArrayView value)
{
    // A spreadsheet runs a cell that begins with one of these as a formula.
    const char first = value.isEmpty() ? '\0' : value.front();
    const bool formula = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
    bool quoted = false;
    for (const char c : value) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        if (formula)
            row += '\'';
        row.append(value);
        return;
    }
    row += '"';
    if (formula)
        row += '\'';
    for (const char c : value) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

} // namespace

QStringList CsvWriter::header(bool photoColumn)
{
    QStringList names{QStringLiteral("Serial"), QStringLiteral("Salutation"), QStringLiteral("Name"),
        QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("District"), QStringLiteral("State"),
        QStringLiteral("PIN"), QStringLiteral("STD code"), QStringLiteral("Phone"), QStringLiteral("Mobile"),
        QStringLiteral("Category"), QStringLiteral("Sub-category"), QStringLiteral("E-mail"),
        QStringLiteral("Web site")};
    if (photoColumn)
        names.append(QStringLiteral("Photo"));
    return names;
}

CsvWriter::CsvWriter(bool photoColumn)
    : m_photoColumn(photoColumn)
{
}

QByteArray CsvWriter::headerRow(bool byteOrderMark)
{
    QByteArray out = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    out += row(header(m_photoColumn)).toUtf8();
    return out;
}

QString CsvWriter::row(const QStringList& fields)
{
    QByteArray text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        appendField(text, fields[i].toUtf8());
    }
    return QString::fromUtf8(text + "\r\n");
}

void CsvWriter::write(QByteArray& out, const ExportedBytes& r, QByteArrayView photoFile)
{
    char serial[24];
    out.append(serial, std::to_chars(serial, serial + sizeof serial, r.serialNumber).ptr - serial);
    for (const QByteArrayView field : r.fields) {
        out += ',';
        appendField(out, field);
    }
    if (m_photoColumn) {
        out += ',';
        appendField(out, photoFile);
    }
    out += "\r\n";
}

void CsvWriter::write(QByteArray& out, const ExportedRecord& record, const QString& photoFile)
{
    write(out, ExportedBytes::of(record), photoFile.toUtf8());
}

} // namespace exchange
