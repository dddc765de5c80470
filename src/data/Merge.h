#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

class Connection;

// Merging records that look the same into the one the operator keeps.
namespace Merge {

// A field the kept record lacks and another record of the group has: what it would take.
struct Offer {
    QString column;
    QString caption;
    QVariant kept; // empty as stored
    QVariant taken;
    qint64 from = 0;
};

// What merging others into keep would fill in: for each field empty in keep, the value of the
// first of others (in their order) that has one. Throws RecordError.
std::vector<Offer> offers(Connection& connection, qint64 keep, const std::vector<qint64>& others);

// Whether a stored value is empty: none, spaces alone, or the number 0.
bool isEmpty(const QVariant& value);

// The record of others whose photo the kept record would take: the first with one, when keep has
// none; 0 otherwise.
qint64 photoDonor(Connection& connection, qint64 keep, const std::vector<qint64>& others);

// In one transaction: keep takes each offer's field (the sub-category with the category) and the
// photo donor's photo, then the others go to the trash. Throws RecordError.
void merge(Connection& connection, qint64 keep, const std::vector<qint64>& others, const std::vector<Offer>& taken,
    const QDateTime& deleted);

} // namespace Merge
