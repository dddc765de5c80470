/*
 * Splits comma-separated text into rows of fields and writes such rows back. Reading is one pass
 * over the characters that switches between two states, inside and outside double quotes, and a
 * shared lambda closes each row. An unclosed quote ends the read with an error beside the rows
 * already complete.
 */
#include "commands/Csv.h"

namespace Csv {

Read read(QStringView text)
{
    if (text.startsWith(u'\xFEFF'))
        text = text.mid(1);
    Read result;
    Row row;
    QString field;
    bool quoted = false;
    bool anything = false; // the row has a character, so that an empty line is no row
    int line = 1;
    row.line = 1;
    auto endRow = [&] {
        if (anything) {
            row.fields.append(field);
            result.rows.push_back(row);
        }
        // At a line feed the count has already gone up, so line is where the next row begins.
        row = Row{line, {}};
        field.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one: "a""b" reads as a"b. This look ahead has to come
            // before the test for a closing quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; ab"c keeps its quote as text.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            anything = true;
        } else if (c == u',') {
            row.fields.append(field);
            field.clear();
            anything = true;
        } else if (c == u'\n') {
            ++line;
            endRow();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        } else {
            field += c;
            anything = true;
        }
    }
    if (quoted) {
        result.error = QStringLiteral("line %1: a quoted field is not closed").arg(row.line);
        return result;
    }
    endRow();
    return result;
}

QString line(const QStringList& fields)
{
    QStringList written;
    for (const QString& field : fields) {
        const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n')
            || field.contains(u'\r') || field.startsWith(u' ') || field.endsWith(u' ');
        written.append(quote ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"' : field);
    }
    return written.join(u',') + u'\n';
}

} // namespace Csv
