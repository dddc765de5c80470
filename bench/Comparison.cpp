/*
 * Turns rows into lists of texts and words the first difference between two such lists, with an
 * empty string meaning that they agree.
 */
#include "Comparison.h"

#include "data/Conversions.h"

QStringList column(const Rows& rows, int c, const QString& first)
{
    QStringList result;
    // Tests for null, not empty: a prompt that is an empty string still takes its place.
    if (!first.isNull())
        result.append(first);
    for (const QStringList& row : rows)
        result.append(row.value(c));
    return result;
}

QStringList trimmed(QStringList values)
{
    for (QString& value : values)
        value = TrimSpaces(value);
    return values;
}

QString differs(const char* what, const QStringList& shown, const QStringList& expected)
{
    if (shown == expected)
        return {};
    qsizetype i = 0;
    // Stops at the shorter list's end, where value(i) gives an empty text.
    while (i < shown.size() && i < expected.size() && shown[i] == expected[i])
        ++i;
    return QStringLiteral("%1: %2 shown, %3 expected; first difference at %4: \"%5\" against \"%6\"")
        .arg(QString::fromLatin1(what))
        .arg(shown.size())
        .arg(expected.size())
        .arg(i)
        .arg(shown.value(i), expected.value(i));
}

QString firstOf(std::initializer_list<QString> failures)
{
    for (const QString& failure : failures) {
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}
