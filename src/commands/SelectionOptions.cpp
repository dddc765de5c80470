/*
 * Turns the selection options of a command line into a Selection made of the directory's own
 * values. check refuses what can be judged without a connection; read then looks each given value
 * up among the stored ones, by matching and, for categories and sub-categories, by number. The
 * search narrows as it goes: cities are sought within the states found, sub-categories within the
 * categories found. A value that finds nothing throws Refused, so a mistyped name is not taken for
 * an option left out.
 */
#include "commands/SelectionOptions.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "hindi/Conversion.h"
#include "hindi/RecordScript.h"

#include <QCommandLineParser>

#include <algorithm>
#include <set>

namespace {

const QCommandLineOption State(
    QStringLiteral("state"), QStringLiteral("Only the records of this state"), QStringLiteral("STATE"));
const QCommandLineOption City(
    QStringLiteral("city"), QStringLiteral("Only the records of this city of the state"), QStringLiteral("CITY"));
const QCommandLineOption Category(QStringLiteral("category"),
    QStringLiteral("Only the records of this category (its text or number)"), QStringLiteral("CATEGORY"));
const QCommandLineOption SubCategory(QStringLiteral("sub-category"),
    QStringLiteral("Only the records of this sub-category (its text or number)"), QStringLiteral("SUB-CATEGORY"));

bool hasDevanagari(const QString& text)
{
    // One character in the range is enough. Kruti Dev text such as mRrj izns'k has none, being
    // written with Latin characters.
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x900 && c.unicode() <= 0x97F; });
}

bool isLatin(const QString& value)
{
    // recordScript judges a whole record, so the value is set as the state of an otherwise empty
    // one.
    hindi::RecordTexts texts;
    texts.state = value;
    return hindi::recordScript(texts) == hindi::Script::Latin;
}

std::optional<qint64> numberOf(const QString& text)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" or a number too large
    // for 64 bits gives nothing.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QStringList namesOf(Connection& connection, const Query& query)
{
    QStringList names;
    // Only the first column is read, so the query must have the name there.
    for (Recordset rows = connection.execute(query); !rows.eof(); rows.moveNext())
        names.append(rows.value(0).toString());
    return names;
}

QString quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

} // namespace

QList<QCommandLineOption> SelectionOptions::options()
{
    return {State, City, Category, SubCategory};
}

QString SelectionOptions::details()
{
    return QStringLiteral(
        "A state, city, category or sub-category is named as the Search and Update window shows it\n"
        "(Kruti Dev 010 text, \"mRrj izns'k\"), as the same name in Unicode Devanagari, or, when Latin,\n"
        "in any letter case; a category or sub-category also by its number. Options together narrow the\n"
        "selection; none selects every record. --city needs --state.");
}

// Tries its readings from strict to loose and stops at the first that finds something, so an exact
// name is not joined by looser matches. The stored values are returned untrimmed, in their order
// and with any repeats; the list is empty when nothing matches.
QStringList SelectionOptions::matching(const QString& given, const QStringList& stored)
{
    const QString wanted = TrimSpaces(given);
    QStringList found;
    for (const QString& value : stored) {
        if (TrimSpaces(value) == wanted)
            found.append(value);
    }
    if (!found.isEmpty())
        return found;
    // Composes the given text, so that U+0928 with U+093C becomes U+0929. The converted stored
    // text is compared as toUnicode returns it.
    const QString unicode = wanted.normalized(QString::NormalizationForm_C);
    for (const QString& value : stored) {
        if (hindi::toUnicode(TrimSpaces(value)).text == unicode)
            found.append(value);
    }
    // Devanagari has no letter case, so the last reading could add nothing.
    if (!found.isEmpty() || hasDevanagari(wanted))
        return found;
    // In Kruti Dev text a capital is another letter.
    for (const QString& value : stored) {
        // Thus rajasthan finds a stored RAJASTHAN if recordScript takes that value for Latin.
        if (TrimSpaces(value).compare(wanted, Qt::CaseInsensitive) == 0 && isLatin(value))
            found.append(value);
    }
    return found;
}

void SelectionOptions::check(const QCommandLineParser& parser)
{
    if (parser.isSet(City) && !parser.isSet(State))
        throw Refused(QStringLiteral("--city needs --state: a city is chosen within its state"));
    for (const QCommandLineOption& option : options()) {
        // A blank value would otherwise match a blank stored one.
        if (parser.isSet(option) && TrimSpaces(parser.value(option)).isEmpty())
            throw Refused(QStringLiteral("--%1 needs a value").arg(option.names().first()));
    }
}

Selection SelectionOptions::read(const QCommandLineParser& parser, Connection& connection)
{
    // Makes read usable without an earlier check; the city search below relies on --city coming
    // with --state.
    check(parser);
    Selection selection;
    if (parser.isSet(State)) {
        selection.states = matching(parser.value(State), namesOf(connection, Queries::states()));
        if (selection.states.isEmpty())
            throw Refused(QStringLiteral("the directory has no state %1").arg(quoted(parser.value(State))));
    }
    if (parser.isSet(City)) {
        QStringList cities;
        for (const QString& state : selection.states)
            cities += namesOf(connection, Queries::citiesOfState(state));
        selection.cities = matching(parser.value(City), cities);
        // Several stored states can match one name, and the same city may stand under more than
        // one of them.
        selection.cities.removeDuplicates();
        if (selection.cities.isEmpty())
            throw Refused(QStringLiteral("the state %1 has no city %2")
                              .arg(quoted(parser.value(State)), quoted(parser.value(City))));
    }
    if (!parser.isSet(Category) && !parser.isSet(SubCategory))
        return selection;

    const std::vector<CategoryRow> rows = SelectionReader::categoryRows(connection);
    std::set<qint64> categories;
    if (parser.isSet(Category)) {
        const QString given = parser.value(Category);
        QStringList texts;
        for (const CategoryRow& row : rows)
            texts.append(row.categoryText);
        const QStringList found = matching(given, texts);
        const std::optional<qint64> number = numberOf(given);
        for (const CategoryRow& row : rows) {
            // The number counts only when no text matched: given 12, a category whose text is 12
            // wins over the one numbered 12.
            if (found.contains(row.categoryText) || (found.isEmpty() && number == row.category))
                categories.insert(row.category);
        }
        if (categories.empty())
            throw Refused(QStringLiteral("the directory has no category %1").arg(quoted(given)));
        selection.categories = QList<qint64>(categories.begin(), categories.end());
    }
    if (parser.isSet(SubCategory)) {
        const QString given = parser.value(SubCategory);
        QStringList texts;
        for (const CategoryRow& row : rows) {
            // An empty set here means that --category was not given, since one that found nothing
            // has already thrown.
            if (categories.empty() || categories.count(row.category))
                texts.append(row.subCategoryText);
        }
        const QStringList found = matching(given, texts);
        const std::optional<qint64> number = numberOf(given);
        std::set<std::pair<qint64, qint64>> pairs;
        for (const CategoryRow& row : rows) {
            // found holds only texts, and the same text or number may also occur under a category
            // that was not chosen.
            if (!categories.empty() && !categories.count(row.category))
                continue;
            // The category is kept with the number: without --category, a 3 that matches no text
            // can give both (1, 3) and (2, 3).
            if (found.contains(row.subCategoryText) || (found.isEmpty() && number == row.subCategory))
                pairs.insert({row.category, row.subCategory});
        }
        if (pairs.empty())
            throw Refused(QStringLiteral("the directory has no sub-category %1").arg(quoted(given)));
        selection.subCategories = QList<std::pair<qint64, qint64>>(pairs.begin(), pairs.end());
    }
    return selection;
}
