#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Labels {

// Whether a text may come again from label to label: a serial number never, a name, an address
// (a family shares one), a city or a state may.
enum class Recurrence { Never, Sometimes };

// A line of a label: the name's is bold.
struct LabelLine {
    QString text;
    bool bold = false;
    Recurrence recurs = Recurrence::Sometimes;
};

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
    std::vector<LabelLine> labelLines(bool withMobile) const;
};

} // namespace Labels
