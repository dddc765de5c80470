/*
 * Turns one row of text cells into a Record ready to be stored, or into a sentence saying why the
 * row is refused. Lists::read() fetches the salutations and categories once; a Checker keeps them
 * beside the column mapping and the defaults, and check() works from those copies without a
 * connection. check() gathers the cells by target, converts Devanagari, finds the salutation and
 * then tests required texts, lengths, numbers, category and photo, returning at the first misfit.
 * The conversion must come before the lookups and the length tests, because both work on text in
 * its stored form.
 */
#include "exchange/RowCheck.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/RecordRules.h"
#include "data/Recordset.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace RowCheck {

using ColumnMapping::Target;

// Copies both lists into plain values, which do not follow later changes in the database.
Lists Lists::read(Connection& connection)
{
    Lists lists;
    for (Recordset rows = connection.execute(Queries::salutationList()); !rows.eof(); rows.moveNext()) {
        const std::optional<qint32> id = RoundToInt32(TextToNumber(ValueText(rows.value(0))));
        // An entry whose number is 0 or cannot be read is left out, so a salutation that is found
        // has a usable number.
        if (id && *id != 0)
            lists.salutations.push_back({*id, ValueText(rows.value(1)), ValueText(rows.value(2))});
    }
    for (Recordset rows = connection.execute(Queries::categoryList()); !rows.eof(); rows.moveNext()) {
        // One row is one pair of category and sub-category, so a category's name may repeat. A
        // number that cannot be read becomes 0 here and the row stays.
        lists.categories.push_back(
            {RoundToInt32(TextToNumber(ValueText(rows.value(0)))).value_or(0), ValueText(rows.value(1)),
                RoundToInt32(TextToNumber(ValueText(rows.value(2)))).value_or(0), ValueText(rows.value(3))});
    }
    return lists;
}

namespace {

// A Latin salutation as it is spelt in any letter case, with or without its full stop.
QString latinKey(const QString& text)
{
    QString key;
    for (const QChar c : text) {
        // "Smt.", "SMT" and "s mt" all give the key SMT.
        if (c != u'.' && c != u' ')
            key.append(c.toUpper());
    }
    return key;
}

// A box of one line takes no line break: it reads as the space it stands for.
QString oneLine(QString text)
{
    // The pair goes first: replaced one by one, its two characters would leave two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The address box breaks its lines with line feeds.
QString lines(QString text)
{
    // The pair first here too, or one line break would become two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Trims the parts and drops the blank ones, so "Ram", "" and "Lal" give "Ram Lal" without a double
// space.
QString joined(const QStringList& parts, QStringView separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!TrimSpaces(part).isEmpty())
            kept.append(TrimSpaces(part));
    }
    return kept.join(separator);
}

// A mobile number as phones write it, with India's country code or the trunk 0 before its ten
// digits (+91 98290 12345, 0091..., 098290 12345): the ten digits the mobile box takes.
QString withoutTrunkPrefix(const QString& digits)
{
    // Indian mobile numbers start with 6 to 9. The size is tested first, so front() is not called
    // on an empty rest.
    auto tenDigits = [](QStringView rest) {
        return rest.size() == 10 && std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); })
            && rest.front() >= u'6';
    };
    // A prefix goes if a full mobile number is left after it: 919829012345 loses its 91, while
    // 9198290123 keeps it, since eight digits would remain.
    for (const QLatin1String prefix :
        {QLatin1String("+91"), QLatin1String("0091"), QLatin1String("91"), QLatin1String("0")}) {
        if (digits.startsWith(prefix) && tenDigits(QStringView(digits).mid(prefix.size())))
            return digits.mid(prefix.size());
    }
    return digits;
}

// The number a cell holds, as its box reads it; the cell must be that number and nothing else,
// spaces, brackets and the hyphens between digits of a phone number aside.
std::variant<double, QString> number(const QString& cell, const RecordRules::NumberBox& box)
{
    // A hyphen is dropped after a digit, so 0141-2345678 becomes 01412345678; one at the front
    // stays and is judged with the number.
    QString kept;
    for (const QChar c : cell) {
        const bool separator = c == u' ' || c == u'\t' || c == u'(' || c == u')'
            || (c == u'-' && !kept.isEmpty() && kept.back().isDigit());
        if (!separator)
            kept.append(c);
    }
    // A blank cell, or one with separators alone, is the number 0 and not an error.
    if (kept.isEmpty())
        return 0.0;
    // Compared by address: the caller must pass the RecordRules::Mobile object itself, as check()
    // does, and not a copy of it.
    if (&box == &RecordRules::Mobile)
        kept = withoutTrunkPrefix(kept);
    const std::optional<double> value = WholeTextToNumber(kept);
    if (!value)
        return QStringLiteral("The %1 is no number: %2").arg(QLatin1String(box.caption), cell.trimmed());
    // The reading above serves to refuse stray text; this one gives the value that is measured
    // against the box and returned.
    const double read = TextToNumber(kept);
    const QString misfit = RecordRules::numberMisfit(QLatin1String(box.caption), read, box.maxLength);
    if (!misfit.isEmpty())
        return misfit;
    return read;
}

// An empty result means that the text fits, which one of exactly TextLength characters still does.
// Spaces around it do not count.
QString tooLong(const char* caption, const QString& text)
{
    const qsizetype length = TrimSpaces(text).size();
    if (length <= RecordRules::TextLength)
        return {};
    return QStringLiteral("The %1 does not fit in its box: %2 characters, the box takes %3.")
        .arg(QLatin1String(caption))
        .arg(length)
        .arg(RecordRules::TextLength);
}

bool isPicture(const QByteArray& bytes);

std::variant<QByteArray, QString> photo(const QString& cell, const QString& folder)
{
    const QString name = cell.trimmed();
    // Beside the file first; then where the export that named it ran.
    QString path = QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name);
    // A relative name resolves against the current directory here. If it is not there either, the
    // path stays in the folder and the next check refuses it.
    if (!QFileInfo(path).isFile() && !QDir::isAbsolutePath(name) && QFileInfo(name).isFile())
        path = QFileInfo(name).absoluteFilePath();
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("The photo %1 was not found").arg(name);
    if (info.size() == 0)
        return QStringLiteral("The photo %1 is empty").arg(name);
    // Tested before the file is read, so an oversized one is not loaded into memory.
    if (info.size() > RecordRules::LargestPicture)
        return QStringLiteral("The photo %1 is larger than %2 bytes").arg(name).arg(RecordRules::LargestPicture);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The photo %1 cannot be read: %2").arg(name, file.errorString());
    QByteArray bytes = file.readAll();
    // The content decides and not the file's extension: a text file renamed to .jpg is refused.
    if (!isPicture(bytes))
        return QStringLiteral("The photo %1 is no picture (JPEG, PNG, GIF or BMP)").arg(name);
    return bytes;
}

// A spreadsheet keeps a text that would read as a formula from running by an apostrophe before it,
// as our export writes it: the text is what follows.
QString spreadsheetText(const QString& cell)
{
    // The apostrophe goes if a character that can start a formula follows: '+91 becomes +91, while
    // 'tis keeps its own. The size test allows for reading that second character.
    if (cell.size() >= 2 && cell[0] == u'\'') {
        const QChar next = cell[1];
        if (next == u'=' || next == u'+' || next == u'-' || next == u'@' || next == u'\t' || next == u'\r')
            return cell.mid(1);
    }
    return cell;
}

// The picture formats a photo can be shown from.
bool isPicture(const QByteArray& bytes)
{
    // The first bytes tell the format; GIF8 begins both GIF87a and GIF89a.
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("GIF8")
        || bytes.startsWith("BM");
}

} // namespace

// The mapping goes by position: entry i names the target of field i in each row given to check().
Checker::Checker(Lists lists, std::vector<Target> mapping, QString defaultSalutation, QString photoFolder)
    : m_lists(std::move(lists))
    , m_mapping(std::move(mapping))
    , m_defaultSalutation(std::move(defaultSalutation))
    , m_photoFolder(std::move(photoFolder))
{
}

// Lets a caller test the default before going through the rows. A blank default counts as known:
// rows must then bring their own salutation.
bool Checker::defaultSalutationKnown() const
{
    if (TrimSpaces(m_defaultSalutation).isEmpty())
        return true;
    QString text = m_defaultSalutation;
    // The same conversion check() makes, so the default is looked up in the form it will have
    // there.
    if (hindi::hasDevanagari(text))
        text = hindi::toKrutiDev(text).text;
    return findSalutation(text, false) != nullptr;
}

// Tries both scripts in either case; hindiFirst decides which match wins when a text fits entries
// in both. The result points into m_lists and so lives no longer than the Checker; nullptr means
// no match.
const Salutation* Checker::findSalutation(const QString& text, bool hindiFirst) const
{
    const QString trimmed = TrimSpaces(text);
    auto find = [&](auto matches) -> const Salutation* {
        const auto found = std::find_if(m_lists.salutations.cbegin(), m_lists.salutations.cend(), matches);
        return found == m_lists.salutations.cend() ? nullptr : &*found;
    };
    auto hindi = [&] {
        // Compared exactly, because in Kruti Dev upper and lower case are different characters. A
        // blank text must not match an entry that has no Hindi spelling.
        return find([&](const Salutation& s) { return !trimmed.isEmpty() && TrimSpaces(s.hindi) == trimmed; });
    };
    auto latin = [&] {
        const QString key = latinKey(trimmed);
        // A text of full stops alone has an empty key, which would otherwise match an entry
        // without a Latin spelling.
        return find([&](const Salutation& s) { return !key.isEmpty() && latinKey(s.latin) == key; });
    };
    if (hindiFirst) {
        if (const Salutation* found = hindi())
            return found;
        return latin();
    }
    if (const Salutation* found = latin())
        return found;
    return hindi();
}

std::variant<Record, QString> Checker::check(const QStringList& fields) const
{
    // Indexed by target and sized by Photo, which must therefore stay the largest Target used in a
    // mapping.
    std::array<QStringList, std::size_t(Target::Photo) + 1> cells;
    // A row shorter than the mapping gives empty cells, as value() returns an empty string past
    // the end. If two columns share a target, both are kept here but cell() below reads the first.
    for (std::size_t i = 0; i < m_mapping.size(); ++i)
        cells[std::size_t(m_mapping[i])].append(fields.value(qsizetype(i)));
    auto cell = [&cells](Target target) { return spreadsheetText(cells[std::size_t(target)].value(0)); };

    QString salutation = cell(Target::Salutation);
    if (TrimSpaces(salutation).isEmpty())
        salutation = m_defaultSalutation;
    QString name = oneLine(cell(Target::Name));
    // The parts of a name count when the full name is blank; otherwise they are ignored.
    if (TrimSpaces(name).isEmpty())
        name = joined(
            {oneLine(cell(Target::FirstName)), oneLine(cell(Target::MiddleName)), oneLine(cell(Target::LastName))},
            u" ");
    // Both address cells become one text with a line break between them, or without one if either
    // is blank.
    QString address = lines(joined({cell(Target::Address), cell(Target::Address2)}, u"\n"));
    QString city = oneLine(cell(Target::City));
    QString state = oneLine(cell(Target::State));
    QString district = oneLine(cell(Target::District));
    QString category = oneLine(cell(Target::Category));
    QString subCategory = oneLine(cell(Target::SubCategory));

    // Unicode Devanagari is stored as the Search and Update window stores Hindi: in Kruti Dev 010.
    const bool devanagari = std::any_of(cells.cbegin(), cells.cend(),
        [](const QStringList& values) { return std::any_of(values.cbegin(), values.cend(), hindi::hasDevanagari); });
    // The test covers all cells, so a single one in Devanagari sends each text below through the
    // conversion, apart from the looked-up ones that have none.
    if (devanagari) {
        const std::pair<const char*, QString*> texts[]
            = {{"Salutation", &salutation}, {"Name", &name}, {"Address", &address}, {"City", &city}, {"State", &state},
                {"District", &district}, {"Category", &category}, {"Sub-category", &subCategory}};
        // The pointers let the loop replace the texts in place, so the steps after it see Kruti
        // Dev.
        for (const auto& [caption, text] : texts) {
            // The salutation and categories are looked up in lists that hold both scripts: only
            // Devanagari among them is converted.
            const bool looked = text == &salutation || text == &category || text == &subCategory;
            if (looked && !hindi::hasDevanagari(*text))
                continue;
            const hindi::Converted converted = hindi::toKrutiDev(*text);
            if (!converted.problems.isEmpty())
                return QStringLiteral("The %1 cannot be written in Kruti Dev 010: %2")
                    .arg(QLatin1String(caption), hindi::describe(converted.problems.first(), *text));
            *text = converted.text;
        }
    }
    // Kruti Dev text is made of Latin character codes, so a row already written in it shows no
    // Devanagari; recordScript() judges that case from the texts together.
    const bool hindiRecord = devanagari
        || hindi::recordScript({salutation, name, address, city, district, state}) == hindi::Script::KrutiDev;

    Record record;
    const Salutation* found = findSalutation(salutation, hindiRecord);
    using RecordRules::Missing;
    const Missing missing = RecordRules::firstMissing(found != nullptr, name, address, city);
    if (missing == Missing::Salutation) {
        // A blank salutation and an unknown one are the same misfit to firstMissing(); the user is
        // told which it was.
        if (TrimSpaces(salutation).isEmpty())
            return RecordRules::missingText(missing) + QStringLiteral(": the row has no salutation");
        return RecordRules::missingText(missing)
            + QStringLiteral(": %1 is not in the list of salutations").arg(TrimSpaces(salutation));
    }
    if (missing != Missing::Nothing)
        return RecordRules::missingText(missing);
    // Comes after the returns above because a row without a match has left there and found can be
    // read.
    record.initId = found->id;
    // The spelling comes from the list, not from the row: "smt" is stored as "Smt." if the list
    // has it so. A row with Devanagari takes the Hindi spelling even when the Latin one matched;
    // otherwise the spelling the row used decides.
    if (devanagari && !TrimSpaces(found->hindi).isEmpty())
        record.init = found->hindi;
    else
        record.init = TrimSpaces(found->hindi) == TrimSpaces(salutation) ? found->hindi : found->latin;

    const std::pair<const char*, const QString*> oneLineTexts[]
        = {{"Name", &name}, {"City", &city}, {"State", &state}, {"District", &district}};
    // Measured after the conversion, since a text in Kruti Dev may differ in length from its
    // Devanagari.
    for (const auto& [caption, text] : oneLineTexts) {
        if (QString why = tooLong(caption, *text); !why.isEmpty())
            return why;
    }
    const QString email = oneLine(cell(Target::Email));
    const QString web = oneLine(cell(Target::Web));
    for (const auto& [caption, text] : {std::pair{"E-mail", &email}, std::pair{"Web site", &web}}) {
        if (QString why = tooLong(caption, *text); !why.isEmpty())
            return why;
    }

    const std::pair<const RecordRules::NumberBox*, double*> numbers[] = {{&RecordRules::Pin, &record.pin},
        {&RecordRules::Std, &record.std}, {&RecordRules::Phone, &record.phone}, {&RecordRules::Mobile, &record.mobile}};
    const Target numberTargets[] = {Target::Pin, Target::Std, Target::Phone, Target::Mobile};
    // The two arrays run in step: a box added to one needs its target at the same place in the
    // other.
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        std::variant<double, QString> read = number(cell(numberTargets[i]), *numbers[i].first);
        if (auto* why = std::get_if<QString>(&read))
            return *why;
        *numbers[i].second = std::get<double>(read);
    }

    if (!TrimSpaces(category).isEmpty()) {
        // The first row with the name gives the category's number. The sub-category needs a search
        // of its own over both names, as that first row may belong to another one.
        const auto match = std::find_if(m_lists.categories.cbegin(), m_lists.categories.cend(),
            [&](const Category& c) { return TrimSpaces(c.name) == TrimSpaces(category); });
        if (match == m_lists.categories.cend())
            return QStringLiteral("The category %1 is not in the list of categories").arg(TrimSpaces(category));
        record.category = match->id;
        if (!TrimSpaces(subCategory).isEmpty()) {
            const auto sub
                = std::find_if(m_lists.categories.cbegin(), m_lists.categories.cend(), [&](const Category& c) {
                      return TrimSpaces(c.name) == TrimSpaces(category)
                          && TrimSpaces(c.subName) == TrimSpaces(subCategory);
                  });
            if (sub == m_lists.categories.cend())
                return QStringLiteral("The sub-category %1 is not in the list of %2")
                    .arg(TrimSpaces(subCategory), TrimSpaces(category));
            record.subCategory = sub->subId;
        }
    } else if (!TrimSpaces(subCategory).isEmpty()) {
        // Sub-categories are looked up within their category, so a name alone cannot be resolved.
        return QStringLiteral("The sub-category %1 has no category").arg(TrimSpaces(subCategory));
    }

    // Comes last, so a row refused for its texts or numbers costs no reading of a file.
    if (!TrimSpaces(cell(Target::Photo)).isEmpty()) {
        std::variant<QByteArray, QString> picture = photo(cell(Target::Photo), m_photoFolder);
        if (auto* why = std::get_if<QString>(&picture))
            return *why;
        record.photo = std::get<QByteArray>(std::move(picture));
    }

    record.name = StoredText(name);
    record.address = StoredText(address);
    record.city = StoredText(city);
    record.state = StoredText(state);
    record.district = StoredText(district);
    // An empty cell is the table's empty default; spaces are the space the Search window stores.
    record.email = email.isEmpty() ? QString() : StoredText(email);
    // Tested with isEmpty() and without trimming, as a cell of spaces has to reach StoredText().
    record.web = web.isEmpty() ? QString() : StoredText(web);
    return record;
}

} // namespace RowCheck
