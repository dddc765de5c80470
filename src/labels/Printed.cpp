#include "labels/Printed.h"

namespace Labels {

QString Printed::nameLine() const
{
    return salutation.isEmpty() ? name : salutation + u' ' + name;
}

QString Printed::cityLine() const
{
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

QStringList Printed::labelLines(bool withMobile) const
{
    QStringList lines{nameLine()};
    lines += addressLines;
    for (const QString& line : {cityLine(), stateLine(), withMobile ? mobileLine() : QString()}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace Labels
