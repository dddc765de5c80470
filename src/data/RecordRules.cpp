/*
 * Finds the first required part a record lacks and words it, and tells why a number does not fit
 * its box. An empty text means no complaint.
 */
#include "data/RecordRules.h"

#include "data/Conversions.h"

#include <algorithm>
#include <cmath>

RecordRules::Missing RecordRules::firstMissing(
    bool salutationChosen, const QString& name, const QString& address, const QString& city)
{
    if (!salutationChosen)
        return Missing::Salutation;
    // Trimmed before the test, so a name of spaces alone counts as blank.
    if (TrimSpaces(name).isEmpty())
        return Missing::Name;
    if (TrimSpaces(address).isEmpty())
        return Missing::Address;
    if (TrimSpaces(city).isEmpty())
        return Missing::City;
    return Missing::Nothing;
}

QString RecordRules::missingText(Missing missing)
{
    switch (missing) {
    case Missing::Nothing:
        break;
    case Missing::Salutation:
        return QStringLiteral("Select Initial");
    case Missing::Name:
        return QStringLiteral("Name Blank");
    case Missing::Address:
        return QStringLiteral("Address Blank");
    case Missing::City:
        return QStringLiteral("City Blank");
    }
    return {};
}

QString RecordRules::numberMisfit(const QString& caption, double value, int maxLength)
{
    const QString shown = ValueText(value);
    // Tested before the length, which a short text such as inf could pass.
    if (!std::isfinite(value))
        return QStringLiteral("The %1 does not fit in its box: %2 is no finite number.").arg(caption, shown);
    // Signs and decimal points count too: 12345678 shows 8 characters, one too many for Pin's 7.
    if (shown.size() <= maxLength)
        return {};
    const bool digits = std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); });
    // One arg call fills every place, so a % in the caption is never taken for a placeholder.
    return QStringLiteral("The %1 does not fit in its box: %2 has %3 %4, the box shows %5.")
        .arg(caption, shown, QString::number(shown.size()),
            digits ? QStringLiteral("digits") : QStringLiteral("characters"), QString::number(maxLength));
}
