#include "exchange/CsvWriter.h"

namespace exchange {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

bool needsQuotes(const QString& text)
{
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void appendField(QString& row, const QString& value)
{
    if (!looksLikeFormula(value) && !needsQuotes(value)) {
        row += value;
        return;
    }
    const QString text = looksLikeFormula(value) ? u'\'' + value : value;
    if (!needsQuotes(text)) {
        row += text;
        return;
    }
    row += u'"';
    for (QChar c : text) {
        if (c == u'"')
            row += u'"';
        row += c;
    }
    row += u'"';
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
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u',';
        appendField(text, fields[i]);
    }
    return text + QLatin1String("\r\n");
}

void CsvWriter::write(QByteArray& out, const ExportedRecord& r, const QString& photoFile)
{
    m_row.clear();
    m_row += QString::number(r.serialNumber);
    for (const QString* field : {&r.salutation, &r.name, &r.address, &r.city, &r.district, &r.state, &r.pin, &r.std,
             &r.phone, &r.mobile, &r.category, &r.subCategory, &r.email, &r.webSite}) {
        m_row += u',';
        appendField(m_row, *field);
    }
    if (m_photoColumn) {
        m_row += u',';
        appendField(m_row, photoFile);
    }
    endRow(out);
}

void CsvWriter::endRow(QByteArray& out)
{
    m_row += QLatin1String("\r\n");
    out += m_row.toUtf8();
}

} // namespace exchange
