/*
 * Joins a record's fields into the lines that labels and the list show, leaving out separators and
 * captions where a part is empty.
 */
#include "labels/Printed.h"

namespace Labels {

QString Printed::nameLine() const
{
    return salutation.isEmpty() ? name : salutation + u' ' + name;
}

QString Printed::cityLine() const
{
    // Letter case is ignored, so city "JAIPUR" with district "Jaipur" prints the city alone. A
    // district without a city prints as "DIST." or its Hindi form and the name.
    if (district.isEmpty() || district.compare(city, Qt::CaseInsensitive) == 0)
        return city;
    const QString label = devanagari ? QStringLiteral("ज़िला") : QStringLiteral("DIST.");
    return city.isEmpty() ? label + u' ' + district : city + QStringLiteral(", ") + label + u' ' + district;
}

QString Printed::stateLine() const
{
    if (pin.isEmpty())
        return state;
    return state.isEmpty() ? pin : state + QStringLiteral(" - ") + pin;
}

QString Printed::mobileLine() const
{
    if (mobile.isEmpty())
        return {};
    return (devanagari ? QStringLiteral("मोबाइल ") : QStringLiteral("MOBILE ")) + mobile;
}

QString Printed::addressText() const
{
    return addressLines.join(QStringLiteral(", "));
}

std::vector<LabelLine> Printed::labelLines(bool withMobile) const
{
    // The name's line is added even when it is empty, so the result has at least one line; the
    // empty city, state and mobile lines are left out.
    std::vector<LabelLine> lines{{nameLine(), true}};
    for (const QString& line : addressLines)
        lines.push_back({line});
    for (const QString& line : {cityLine(), stateLine()}) {
        if (!line.isEmpty())
            lines.push_back({line});
    }
    if (withMobile && !mobile.isEmpty())
        lines.push_back({mobileLine(), false, Recurrence::Never});
    return lines;
}

} // namespace Labels
