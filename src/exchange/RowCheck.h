#pragma once

#include "exchange/ColumnMapping.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

class Connection;

// A row of a file checked as the windows check a record before they save it, and made into the
// record they would save.
namespace RowCheck {

struct Salutation {
    qint32 id;
    QString latin;
    QString hindi; // Kruti Dev 010
};

struct Category {
    qint32 id;
    QString name;
    qint32 subId;
    QString subName;
};

// The directory's lists that a row's salutation and categories are looked up in.
struct Lists {
    std::vector<Salutation> salutations;
    std::vector<Category> categories;
    static Lists read(Connection& connection);
};

// A record as stored: texts in their stored form, numbers as the boxes read them.
struct Record {
    QString init;
    qint32 initId = 0;
    QString name;
    QString address;
    QString city;
    QString state;
    QString district;
    double pin = 0;
    double std = 0;
    double phone = 0;
    double mobile = 0;
    qint32 category = 0;
    qint32 subCategory = 0;
    QString email;
    QString web;
    QByteArray photo; // the picture file's bytes; empty for none
};

class Checker {
public:
    // defaultSalutation stands for an empty salutation; photos are found beside photoFolder
    // unless their names are absolute.
    Checker(Lists lists, std::vector<ColumnMapping::Target> mapping, QString defaultSalutation, QString photoFolder);

    // Whether the default salutation, when one is given, is one of the list.
    bool defaultSalutationKnown() const;

    // The record the row makes, or why it cannot be stored.
    std::variant<Record, QString> check(const QStringList& fields) const;

private:
    const Salutation* findSalutation(const QString& text, bool hindiFirst) const;

    Lists m_lists;
    std::vector<ColumnMapping::Target> m_mapping;
    QString m_defaultSalutation;
    QString m_photoFolder;
};

} // namespace RowCheck
