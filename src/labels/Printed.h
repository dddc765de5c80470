#pragma once

#include <QString>
#include <QStringList>

namespace Labels {

// A record's texts as a label or a list prints them: a Hindi record's (as hindi::recordScript
// decides) in Unicode Devanagari, every text without the spaces stored around it, numbers as
// their digits and empty for none.
struct Printed {
    qint64 serialNumber = 0;
    bool devanagari = false;
    QString salutation;
    QString name;
    QStringList addressLines;
    QString city;
    QString district;
    QString state;
    QString pin;
    QString phone; // with its STD code before it
    QString mobile;
    double pinNumber = 0; // for sorting; 0 when none

    // "MR. RAM KUMAR"
    QString nameLine() const;
    // "JAIPUR, DIST. JAIPUR RURAL": the district when it is not the city.
    QString cityLine() const;
    // "RAJASTHAN - 302001"
    QString stateLine() const;
    QString mobileLine() const;
    // The address's lines as one text.
    QString addressText() const;
    // The lines of a label, the name first.
    QStringList labelLines(bool withMobile) const;
};

} // namespace Labels
