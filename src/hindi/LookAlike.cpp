/*
 * Folds a record's name and city into one key, so that records differing only in spacing, dots or
 * case compare equal.
 */
#include "hindi/LookAlike.h"

#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

namespace hindi {

QString foldedForLooks(const QString& text, bool krutiDev)
{
    const QString unicode = krutiDev ? toUnicode(text).text : text;
    QString folded;
    folded.reserve(unicode.size());
    for (const QChar c : unicode) {
        if (!c.isSpace() && c != u'.')
            folded.append(c);
    }
    return folded.toUpper();
}

QString lookAlikeKey(const QString& salutation, const QString& name, const QString& address, const QString& city,
    const QString& district, const QString& state)
{
    // Decided once over all six texts, so the name and the city are folded alike.
    const bool krutiDev = recordScript({salutation, name, address, city, district, state}) == Script::KrutiDev;
    const QString folded = foldedForLooks(name, krutiDev);
    if (folded.isEmpty())
        return {};
    // Folding drops tabs as white space, so this one alone marks the boundary: AB with C differs
    // from A with BC.
    return folded + u'\t' + foldedForLooks(city, krutiDev);
}

} // namespace hindi
