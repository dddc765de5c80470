/*
 * Turns the header row of a file into a list of targets, one for each column, by looking each
 * folded header name up in a fixed table of names and aliases. That table also gives the name and
 * the order of each target, so a field added there is recognised, named and listed at once. A
 * mapping starts from the header, may then be changed in place by the user's overrides, and is
 * last written out as text. Its positions are those of the header, so both must have the same
 * length throughout.
 */
#include "exchange/ColumnMapping.h"

#include <QHash>

#include <algorithm>

namespace ColumnMapping {

namespace {

// Letters and digits only, in small letters: "E-mail Address" and "email address" are one name.
QString key(const QString& name)
{
    QString folded;
    folded.reserve(name.size());
    for (const QChar c : name) {
        // Spaces and punctuation are dropped, so "S. No." becomes "sno". A name with neither
        // letters nor digits folds to an empty key, which no entry of the table has, and so finds
        // no target.
        if (c.isLetterOrNumber())
            folded.append(c.toLower());
    }
    return folded;
}

struct Names {
    Target target;
    const char* name; // as our export writes it
    // Spelling here is free in case, spaces and punctuation, since byKey() folds each alias with
    // key().
    std::vector<const char*> aliases;
};

// Our export's names, the old program's columns, and the names of spreadsheets, Outlook,
// Thunderbird, Google Contacts and phone exports.
const std::vector<Names>& table()
{
    // The order of the rows is the order of targets() and so of the lines in describe(). None has
    // no row, which is why targetName() falls through to "(not read)" for it.
    static const std::vector<Names> names = {
        {Target::Serial, "Serial", {"serial no", "serial number", "sno", "s no", "id", "sr no"}},
        {Target::Salutation, "Salutation", {"title", "prefix", "name prefix", "honorific", "init", "initial"}},
        {Target::Name, "Name", {"full name", "display name", "contact name", "nm", "person"}},
        {Target::FirstName, "First name", {"given name", "forename", "first"}},
        {Target::MiddleName, "Middle name", {"additional name", "middle"}},
        {Target::LastName, "Last name", {"surname", "family name", "last"}},
        {Target::Address, "Address",
            {"addres", "street", "street address", "address 1", "address line 1", "home street", "home address",
                "address 1 street", "mailing address", "postal address", "business street", "work address"}},
        {Target::Address2, "Address 2",
            {"address line 2", "street 2", "home street 2", "home address 2", "address 1 extended address",
                "business street 2", "work address 2"}},
        {Target::City, "City",
            {"town", "village", "home city", "address 1 city", "business city", "work city", "locality"}},
        {Target::District, "District", {"dist", "county"}},
        {Target::State, "State",
            {"province", "region", "state province", "home state", "address 1 region", "business state", "work state"}},
        {Target::Pin, "PIN",
            {"pin code", "pincode", "postal code", "postcode", "post code", "zip", "zip code", "zipcode",
                "home postal code", "home zip code", "home zipcode", "address 1 postal code", "business postal code",
                "work zipcode"}},
        {Target::Std, "STD code", {"std", "area code"}},
        {Target::Phone, "Phone",
            {"telephone", "tel", "phone number", "home phone", "phone 2 value", "business phone", "work phone",
                "landline", "primary phone", "phone no"}},
        {Target::Mobile, "Mobile",
            {"mobile phone", "mobile number", "mobile no", "cell", "cell phone", "cellular", "mob", "phone 1 value"}},
        {Target::Category, "Category", {"category 1"}},
        {Target::SubCategory, "Sub-category", {"sub category", "category 2", "subcategory"}},
        {Target::Email, "E-mail",
            {"email address", "e mail address", "email 1 value", "e mail 1 value", "primary email", "mail", "email id",
                "emailid"}},
        {Target::Web, "Web site",
            {"web", "web page", "webpage", "url", "home page", "homepage", "webside", "website 1 value",
                "personal web page"}},
        {Target::Photo, "Photo", {"picture", "photo file", "image"}},
    };
    return names;
}

const QHash<QString, Target>& byKey()
{
    static const QHash<QString, Target> keys = [] {
        QHash<QString, Target> made;
        for (const Names& names : table()) {
            // insert() replaces an equal key, so an alias that folds alike under two targets would
            // go to the later row. Repeats within one row, such as "sno" and "s no", do no harm.
            made.insert(key(QString::fromUtf8(names.name)), names.target);
            for (const char* alias : names.aliases)
                made.insert(key(QString::fromUtf8(alias)), names.target);
        }
        return made;
    }();
    return keys;
}

std::optional<qsizetype> columnOf(const QStringList& header, const QString& name)
{
    const QString wanted = name.trimmed();
    // Names are tried before numbers: in a file whose fifth column is headed "2", the text "2"
    // means the fifth column. Only case and outer spaces are ignored here, so "Email" does not
    // find "E-mail". Of equal names the first wins.
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    bool number = false;
    const int position = wanted.toInt(&number);
    // Numbers count from 1: "3" gives index 2, while "0" or a number past the last column gives
    // nothing.
    if (number && position >= 1 && position <= header.size())
        return position - 1;
    return std::nullopt;
}

QString quotedName(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

const std::vector<Target>& targets()
{
    static const std::vector<Target> all = [] {
        std::vector<Target> made;
        for (const Names& names : table())
            made.push_back(names.target);
        return made;
    }();
    return all;
}

QString targetName(Target target)
{
    for (const Names& names : table()) {
        if (names.target == target)
            return QString::fromUtf8(names.name);
    }
    return QStringLiteral("(not read)");
}

Target targetOf(const QString& headerName)
{
    return byKey().value(key(headerName), Target::None);
}

std::vector<Target> fromHeader(const QStringList& header)
{
    std::vector<Target> mapping;
    for (const QString& name : header) {
        const Target target = targetOf(name);
        // With "Mobile, Cell" the second column finds Mobile taken and becomes None. A second None
        // also counts as taken, which changes nothing.
        const bool taken = std::find(mapping.cbegin(), mapping.cend(), target) != mapping.cend();
        mapping.push_back(taken ? Target::None : target);
    }
    return mapping;
}

std::optional<QString> applyOverrides(std::vector<Target>& mapping, const QStringList& header, const QString& overrides)
{
    // Pairs are applied in turn, so when one is refused those before it have already changed the
    // mapping.
    for (const QString& pair : overrides.split(u',', Qt::SkipEmptyParts)) {
        // The pair is parted at its first equals sign, so a column name may hold another one. A
        // name with a comma is cut by the split above and has to be given by its number.
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            return QStringLiteral("'%1' is no Target=Column pair").arg(pair.trimmed());
        const QString targetText = pair.left(equals).trimmed();
        const Target target = targetOf(targetText);
        // An unknown name comes back as None. Serial is refused because imported records get new
        // numbers.
        if (target == Target::None || target == Target::Serial)
            return QStringLiteral("'%1' is no field a column can fill").arg(targetText);
        const QString columnText = pair.mid(equals + 1).trimmed();
        std::optional<qsizetype> column;
        // With nothing after the equals sign, column stays unset and the target is only cleared
        // below.
        if (!columnText.isEmpty()) {
            column = columnOf(header, columnText);
            if (!column)
                return QStringLiteral("the file has no column '%1'").arg(columnText);
        }
        // The old column is released first, so that the target never fills from two. If column 1
        // is Mobile and column 3 is Phone, "Mobile=3" leaves column 1 unread, makes column 3
        // Mobile, and no column gives Phone any more.
        std::replace(mapping.begin(), mapping.end(), target, Target::None);
        if (column)
            mapping[std::size_t(*column)] = target;
    }
    return std::nullopt;
}

QString describe(const std::vector<Target>& mapping, const QStringList& header)
{
    QString text;
    QStringList unread;
    for (const Target target : targets()) {
        QStringList columns;
        for (std::size_t i = 0; i < mapping.size(); ++i) {
            if (mapping[i] == target)
                columns.append(quotedName(header.value(qsizetype(i))));
        }
        if (columns.isEmpty())
            continue;
        // Serial is recognised but not imported, so its column is listed with the unread ones,
        // ahead of those mapped to None.
        if (target == Target::Serial) {
            unread.append(columns.first() + QStringLiteral(" (the records get new serial numbers)"));
            continue;
        }
        // Twelve is the length of "Sub-category", the longest name, so the arrows line up. Both
        // values go in with one arg() call, so a "%1" in a column's name is left as it is.
        text += QStringLiteral("  %1 <- %2\n").arg(targetName(target).leftJustified(12), columns.join(u' '));
    }
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        if (mapping[i] == Target::None)
            unread.append(quotedName(header.value(qsizetype(i))));
    }
    if (!unread.isEmpty())
        text += QStringLiteral("  not read: %1\n").arg(unread.join(QStringLiteral(", ")));
    return text;
}

} // namespace ColumnMapping
