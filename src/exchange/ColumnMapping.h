#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which column of a file fills which field of a record, found from the header's names.
namespace ColumnMapping {

// The fields a column can fill. A name in parts (first, middle, last) is joined with spaces, the
// address lines with line breaks.
enum class Target {
    None, // the column is not read
    Serial, // recognised, never read: imported records get the next serial numbers
    Salutation,
    Name,
    FirstName,
    MiddleName,
    LastName,
    Address,
    Address2,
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
    Web,
    Photo,
};

// Every target a column can be given, in the order the mapping is shown.
const std::vector<Target>& targets();

// The target's name as our export's header has it ("Mobile", "E-mail", "Sub-category").
QString targetName(Target target);

// The target a header name stands for: our export's names and the usual aliases ("Mobile Phone",
// "E-mail Address", "Postal Code", "ZIP", "First Name"), letter case, spaces and punctuation aside.
Target targetOf(const QString& headerName);

// Each column's target, one a column in the header's order. A target is taken by the first
// column that names it; later ones are not read.
std::vector<Target> fromHeader(const QStringList& header);

// Applies overrides written "Target=Column,Target=Column" (a column by its header name, letter
// case aside, or its number from 1; "Target=" leaves the target unread). Gives the reason an
// override cannot be applied, or nothing.
std::optional<QString> applyOverrides(
    std::vector<Target>& mapping, const QStringList& header, const QString& overrides);

// The mapping for a person: one line per target read, and the columns not read.
QString describe(const std::vector<Target>& mapping, const QStringList& header);

} // namespace ColumnMapping
