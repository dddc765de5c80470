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

CsvWriter::CsvWriter(QIODevice& device, bool byteOrderMark, bool photoColumn)
    : m_out(device)
    , m_photoColumn(photoColumn)
{
    if (byteOrderMark)
        m_out.append("\xEF\xBB\xBF", 3);
    writeRow(header(photoColumn));
}

void CsvWriter::write(const ExportedRecord& r, const QString& photoFile)
{
    QStringList fields{QString::number(r.serialNumber), r.salutation, r.name, r.address, r.city, r.district, r.state,
        r.pin, r.std, r.phone, r.mobile, r.category, r.subCategory, r.email, r.webSite};
    if (m_photoColumn)
        fields.append(photoFile);
    writeRow(fields);
}

QString CsvWriter::row(const QStringList& fields)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += u',';
        appendField(text, fields[i]);
    }
    return text + QStringLiteral("\r\n");
}

void CsvWriter::writeRow(const QStringList& fields)
{
    m_row = row(fields);
    m_out.append(m_row.toUtf8());
}

} // namespace exchange
