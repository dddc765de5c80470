#pragma once

#include "data/Selection.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

class Connection;

namespace exchange {

// A text that could not be converted in full: the record, the field and what went wrong.
struct ConversionProblem {
    qint64 serialNumber = 0;
    QString field;
    QString description;
};

// A record's values as an export writes them.
struct ExportedRecord {
    qint64 serialNumber = 0;
    QString salutation;
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
    QString pin;
    QString std;
    QString phone;
    QString mobile;
    QString category;
    QString subCategory;
    QString email;
    QString webSite;
};

// A stored number as its digits: no ".0", no exponent; none and 0 (an empty box) give the empty text.
QString numberDigits(std::optional<double> value);

// The rules that turn a stored record into what is exported: the spaces the windows store after a
// text dropped, and a Hindi record's texts (salutation, name, address, city, district, state,
// category and sub-category) in Unicode unless kept as stored; e-mail and web site as stored.
class ExportFields {
public:
    // Reads the salutations, whose Latin and Kruti Dev texts stand for each other. Throws RecordError.
    ExportFields(Connection& connection, bool keepAsStored);

    // Appends each text that could not be converted in full to problems.
    ExportedRecord convert(SelectedRecord record, std::vector<ConversionProblem>& problems) const;

private:
    // The converted texts of the places, salutations and categories, which repeat from record to
    // record; names and addresses seldom do.
    const hindi::Converted& converted(const QString& text) const;

    bool m_keepAsStored;
    mutable QHash<QString, hindi::Converted> m_converted;
    mutable hindi::RecordScripts m_scripts;
    // Whether each category text reads as Kruti Dev text.
    bool categoryIsKruti(const QString& text) const;
    mutable std::unordered_map<QString, bool> m_krutiCategories;
    // By salutation number, the Latin and the Kruti Dev text, trailing spaces dropped.
    std::unordered_map<qint64, QString> m_latinSalutations;
    std::unordered_map<qint64, QString> m_hindiSalutations;
};

} // namespace exchange
