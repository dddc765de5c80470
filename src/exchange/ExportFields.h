#pragma once

#include "data/Selection.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <tuple>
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

// A record's values as an export writes them, as UTF-8 bytes: each a view into the stored bytes,
// into a conversion kept for texts that repeat, or into the record's own bytes here.
struct ExportedBytes {
    enum Field {
        Salutation,
        Name,
        Address,
        City,
        District,
        State,
        Pin,
        Std,
        Phone,
        Mobile,
        Category,
        SubCategory,
        Email,
        WebSite,
        FieldCount
    };
    qint64 serialNumber = 0;
    std::array<QByteArrayView, FieldCount> fields;

    QByteArrayView operator[](Field field) const { return fields[field]; }
    // The field set to bytes of the record's own, in a buffer kept from record to record.
    QByteArray& own(Field field) { return m_own[field]; }
    void useOwn(Field field) { fields[field] = m_own[field]; }
    // Room for a number's digits.
    std::array<char, 24>& digits(Field number) { return m_digits[number - Pin]; }

    // The same values from their texts.
    static ExportedBytes of(const ExportedRecord& record);

private:
    std::array<QByteArray, FieldCount> m_own;
    std::array<std::array<char, 24>, Mobile - Pin + 1> m_digits{};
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
    // The same by the same rules, from a record as stored straight to bytes: a Latin record's texts
    // are never decoded, and only Kruti Dev texts are converted. The views stay valid until the
    // next call.
    void convert(const SelectionReader& reader, const StoredChunk& chunk, const StoredChunk::Record& record,
        ExportedBytes& out, std::vector<ConversionProblem>& problems) const;

private:
    // A text as exported, with what could not be converted, kept for texts that repeat.
    struct Prepared {
        QByteArray bytes;
        QList<hindi::Problem> problems;
        QString source;
    };
    const Prepared& prepared(QHash<QByteArray, Prepared>& cache, QByteArrayView stored, bool convert) const;
    static void report(
        const Prepared& text, qint64 serialNumber, const char* field, std::vector<ConversionProblem>& problems);

    // The converted texts of the places, salutations and categories, which repeat from record to
    // record; names and addresses seldom do.
    const hindi::Converted& converted(const QString& text) const;
    bool isKruti(const hindi::RecordTexts& texts) const;
    // The salutation of the record's own script for one of the other's with the same number.
    QString ownSalutation(qint64 number, QString salutation, bool kruti) const;
    // Whether a category text is converted, on a record of that script.
    bool convertsCategory(const QString& text, bool kruti) const { return kruti || categoryIsKruti(text); }

    bool m_keepAsStored;
    mutable QHash<QString, hindi::Converted> m_converted;
    mutable hindi::RecordScripts m_scripts;
    // Whether each category text reads as Kruti Dev text.
    bool categoryIsKruti(const QString& text) const;
    mutable std::unordered_map<QString, bool> m_krutiCategories;
    // By salutation number, the Latin and the Kruti Dev text, trailing spaces dropped.
    std::unordered_map<qint64, QString> m_latinSalutations;
    std::unordered_map<qint64, QString> m_hindiSalutations;

    // For the stored bytes: the places converted, by their stored bytes; the salutations and
    // the categories as exported, by their numbers and the record's script.
    mutable QHash<QByteArray, Prepared> m_places;
    mutable std::map<std::tuple<qint64, bool, QByteArray>, Prepared> m_salutations;
    mutable std::map<std::tuple<qint64, qint64, bool>, std::pair<Prepared, Prepared>> m_categories;
};

} // namespace exchange
