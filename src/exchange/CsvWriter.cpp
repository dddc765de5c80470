#include "exchange/CsvWriter.h"

#include "exchange/ByteScan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace exchange {

namespace {

// The most bytes a field takes in a row: every byte a doubled quote, the formula guard, the quotes
// around it and the comma.
qsizetype mostFor(QByteArrayView value)
{
    return 2 * value.size() + 4;
}

// Writes a field's UTF-8 bytes at to, which has room for mostFor(value), and returns its end:
// every character the rules look for is ASCII, and no byte of a longer UTF-8 sequence is.
char* writeField(char* to, QByteArrayView value)
{
    // A spreadsheet runs a cell that begins with one of these as a formula.
    const char first = value.isEmpty() ? '\0' : value.front();
    const bool formula = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
    const char* const end = value.data() + value.size();
    const char* asks = firstOf<',', '\n', '\r', '"'>(value.data(), end);
    const bool quoted = asks != end;
    const bool quotes = quoted && (*asks == '"' || std::memchr(asks, '"', std::size_t(end - asks)));
    if (quoted)
        *to++ = '"';
    if (formula)
        *to++ = '\'';
    if (!quotes) {
        if (!value.isEmpty())
            std::memcpy(to, value.data(), std::size_t(value.size()));
        to += value.size();
    } else {
        for (const char c : value) {
            if (c == '"')
                *to++ = '"';
            *to++ = c;
        }
    }
    if (quoted)
        *to++ = '"';
    return to;
}

// Appends a row of fields, after the serial number when there is one, with its line end: the row
// is sized once and written in place.
void appendRow(QByteArray& out, const QByteArrayView* serial, const QByteArrayView* fields, const QByteArrayView* end)
{
    qsizetype most = (serial ? serial->size() : 0) + 2;
    for (const QByteArrayView* field = fields; field != end; ++field)
        most += mostFor(*field);
    const qsizetype at = out.size();
    out.resize(at + most);
    char* to = out.data() + at;
    if (serial) {
        std::memcpy(to, serial->data(), std::size_t(serial->size()));
        to += serial->size();
    }
    for (const QByteArrayView* field = fields; field != end; ++field) {
        if (field != fields || serial)
            *to++ = ',';
        to = writeField(to, *field);
    }
    *to++ = '\r';
    *to++ = '\n';
    out.resize(to - out.data());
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
    std::vector<QByteArray> bytes;
    for (const QString& field : fields)
        bytes.push_back(field.toUtf8());
    const std::vector<QByteArrayView> views(bytes.begin(), bytes.end());
    QByteArray text;
    appendRow(text, nullptr, views.data(), views.data() + views.size());
    return QString::fromUtf8(text);
}

void CsvWriter::write(QByteArray& out, const ExportedBytes& r, QByteArrayView photoFile)
{
    char serial[24];
    const QByteArrayView number(serial, std::to_chars(serial, serial + sizeof serial, r.serialNumber).ptr - serial);
    std::array<QByteArrayView, ExportedBytes::FieldCount + 1> fields;
    std::copy(r.fields.begin(), r.fields.end(), fields.begin());
    fields.back() = photoFile;
    appendRow(out, &number, fields.data(), fields.data() + r.fields.size() + (m_photoColumn ? 1 : 0));
}

void CsvWriter::write(QByteArray& out, const ExportedRecord& record, const QString& photoFile)
{
    write(out, ExportedBytes::of(record), photoFile.toUtf8());
}

} // namespace exchange
