/*
 * Prints the salutations and categories of the directory, or adds entries to them from a CSV file.
 * Printing copies the lists out of the directory first and formats them afterwards, as a listing
 * or as CSV with the columns the import reads. Importing goes in three steps: the file is read and
 * checked without touching the directory, the rows that pass go to Lists::addAll in one call, and
 * the answers are matched back to the file's lines. A refused row does not stop the others;
 * refusals from both steps end in one report.
 */
#include "commands/ListsCommand.h"

#include "commands/Csv.h"
#include "commands/DirectoryFile.h"
#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Lists.h"
#include "data/RecordError.h"
#include "hindi/Conversion.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

const QCommandLineOption Import(QStringList{QStringLiteral("import")},
    QStringLiteral("Adds the entries of a CSV file: type, Latin text, Hindi text"), QStringLiteral("FILE.csv"));
const QCommandLineOption AsCsv(QStringLiteral("csv"), QStringLiteral("Prints the lists as a file that --import reads"));

QString unicodeOf(const QString& kruti)
{
    return hindi::toUnicode(kruti).text;
}

// Trimming and lower case let Category or SUB-CATEGORY from a spreadsheet pass; nullopt makes the
// caller refuse the row.
std::optional<Lists::Kind> kindNamed(const QString& name)
{
    const QString type = name.trimmed().toLower();
    if (type == QStringLiteral("salutation"))
        return Lists::Kind::Salutation;
    if (type == QStringLiteral("category"))
        return Lists::Kind::Category;
    if (type == QStringLiteral("subcategory") || type == QStringLiteral("sub-category"))
        return Lists::Kind::SubCategory;
    return std::nullopt;
}

// A Hindi text of the file as the directory stores it; Unicode Devanagari converted.
QString krutiDevOf(const QString& text, QString& problem)
{
    // problem is written only when the conversion meets one and is never cleared, so one variable
    // can go through several calls; a later problem replaces an earlier one. describe gets the
    // same trimmed text that was converted.
    const hindi::Converted converted = hindi::asKrutiDev(text.trimmed());
    if (!converted.problems.isEmpty())
        problem = QStringLiteral("the Hindi text cannot be written in Kruti Dev 010: ")
            + hindi::describe(converted.problems.first(), text.trimmed());
    return converted.text;
}

struct Opened {
    Connection connection;
    QString failure;
};

} // namespace

ListsCommand::ListsCommand()
    : Command(QStringLiteral("lists"),
        QStringLiteral("Prints the salutations and categories, or adds some from a file"),
        QStringLiteral("[--csv | --import FILE.csv]"), {AsCsv, Import},
        QStringLiteral(
            "Prints the salutations (number, Latin text, Hindi text, the Hindi as Unicode) in the order the\n"
            "windows list them, then each category and its sub-categories (number, text, the text as\n"
            "Unicode). Hindi texts are Kruti Dev 010 text, as the directory stores them.\n\n"
            "--import adds the rows of a CSV file: type (salutation, category or subcategory), Latin text,\n"
            "Hindi text, and for a sub-category its category's Hindi text, else it belongs to the category\n"
            "of the nearest category row above it. Hindi may be Kruti Dev 010 text or Unicode Devanagari.\n"
            "A first row that begins with \"type\" is a heading. Each entry takes the next free number of\n"
            "its list; an entry whose text its list holds already, or a bad row, is named on standard\n"
            "error and left out, and the others are added, all in one transaction. Exit status 0 when\n"
            "every row was added, 2 when some were left out, 1 when the file could not be read.\n\n"
            "Example: kalvora lists --import lists.csv"))
{
}

int ListsCommand::execute(const QCommandLineParser& parser, Streams& streams) const
{
    if (parser.isSet(Import)) {
        if (parser.isSet(AsCsv))
            return fail(streams, QStringLiteral("--csv prints the lists; it goes without --import"));
        return import(streams, parser.value(Import));
    }
    return print(streams, parser.isSet(AsCsv));
}

int ListsCommand::print(Streams& streams, bool csv) const
{
    // Printing never makes a directory that is not there.
    std::vector<Lists::Salutation> salutations;
    std::vector<Lists::Category> categories;
    if (!onDirectory(streams, [&](Connection& connection) {
            salutations = Lists::salutations(connection);
            categories = Lists::categories(connection);
        }))
        return ExitIncomplete;

    QString text;
    if (csv) {
        text += Csv::line(
            {QStringLiteral("type"), QStringLiteral("latin"), QStringLiteral("hindi"), QStringLiteral("category")});
        for (const Lists::Salutation& s : salutations)
            text += Csv::line({QStringLiteral("salutation"), s.latin, s.hindi});
        // Each sub-category repeats its category in the fourth column, so its row does not depend
        // on standing below the right category row when it is read back.
        for (const Lists::Category& c : categories) {
            text += Csv::line({QStringLiteral("category"), QString(), c.text});
            for (const Lists::SubCategory& sub : c.subCategories)
                text += Csv::line({QStringLiteral("subcategory"), QString(), sub.text, c.text});
        }
    } else {
        text += QStringLiteral("Salutations (number, Latin, Hindi, Hindi as Unicode):\n");
        for (const Lists::Salutation& s : salutations)
            text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(s.id).arg(s.latin, s.hindi, unicodeOf(s.hindi));
        text += QStringLiteral("\nCategories (number, Hindi, Hindi as Unicode), each with its sub-categories:\n");
        for (const Lists::Category& c : categories) {
            text += QStringLiteral("%1\t%2\t%3\n").arg(c.id).arg(c.text, unicodeOf(c.text));
            for (const Lists::SubCategory& sub : c.subCategories)
                text += QStringLiteral("\t%1\t%2\t%3\n").arg(sub.id).arg(sub.text, unicodeOf(sub.text));
        }
    }
    // The class has a print of its own, which hides the one of Command, so the base has to be
    // named.
    Command::print(streams.out, text);
    return EXIT_SUCCESS;
}

int ListsCommand::import(Streams& streams, const QString& file) const
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return fail(streams, QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString content = utf8.decode(input.readAll());
    if (utf8.hasError())
        return fail(streams, QStringLiteral("%1 is not UTF-8 text").arg(file));
    const Csv::Read read = Csv::read(content);
    // Csv::read gives the rows before an unclosed quote as well, but here the whole file is
    // refused: the open quote has swallowed whatever rows came after it.
    if (!read.error.isEmpty())
        return fail(streams, QStringLiteral("%1, %2").arg(file, read.error));

    // The rows that make entries, and for each row why it is left out before it reaches the file.
    std::vector<Lists::NewEntry> entries;
    // Runs beside entries: lines[i] is the file's line of entries[i], so both grow together at the
    // end of the loop. The answers of addAll are taken by the same index.
    std::vector<int> lines;
    std::vector<std::pair<int, QString>> refusals;
    std::vector<std::pair<int, QString>> notes; // of rows added all the same
    QString category; // of the nearest category row above
    for (const Csv::Row& row : read.rows) {
        const QStringList& f = row.fields;
        // Only the first row may be a heading, and it is told by its address, so the loop has to
        // go by reference. value gives an empty text for a missing column, so short rows need no
        // test of their own.
        if (&row == &read.rows.front()
            && f.value(0).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) == 0)
            continue;
        auto refuse = [&](const QString& why) { refusals.emplace_back(row.line, why); };
        const std::optional<Lists::Kind> kind = kindNamed(f.value(0));
        if (!kind) {
            refuse(QStringLiteral("'%1' is no type: salutation, category or subcategory").arg(f.value(0).trimmed()));
            continue;
        }
        if (f.size() > 4) {
            refuse(QStringLiteral("%1 columns, where a row has at most 4").arg(f.size()));
            continue;
        }
        QString problem;
        Lists::NewEntry entry{*kind, f.value(1), krutiDevOf(f.value(2), problem), {}};
        if (*kind == Lists::Kind::Salutation && f.size() > 3 && !f[3].trimmed().isEmpty())
            problem = QStringLiteral("a salutation has no category");
        // A problem found earlier is kept, since a failed conversion says more than an empty text.
        if (*kind != Lists::Kind::Salutation && entry.hindi.isEmpty() && problem.isEmpty())
            problem = QStringLiteral("categories are kept in Hindi, and the Hindi text is empty");
        // Set before the row is judged: after a category whose text is empty, the sub-categories
        // below that name none are refused, rather than landing under the category before it.
        if (*kind == Lists::Kind::Category)
            category = entry.hindi;
        if (*kind == Lists::Kind::SubCategory) {
            // Three columns take the category remembered from above; a fourth is used instead.
            // After category,,A the row subcategory,,B gets A, while subcategory,,B,C gets C.
            entry.category = f.size() > 3 ? krutiDevOf(f[3], problem) : category;
            if (entry.category.isEmpty() && problem.isEmpty())
                problem = QStringLiteral("the sub-category names no category, and no category row comes before it");
        }
        if (!problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        // The row still goes on to be added; the note only tells that its Latin text has no place
        // in these lists.
        if (*kind != Lists::Kind::Salutation && !entry.latin.trimmed().isEmpty())
            notes.emplace_back(row.line,
                QStringLiteral("the Latin text %1 is not kept: categories are kept in Hindi")
                    .arg(entry.latin.trimmed()));
        entries.push_back(entry);
        lines.push_back(row.line);
    }

    std::vector<Lists::Added> added;
    try {
        // The folder is made only now, so a CSV file that could not be read leaves no new folder
        // behind. An error from the folder, the opening or addAll lands in the same handler,
        // before any entry is reported as added.
        DatabaseLocation::ensureFolder();
        Connection connection;
        DirectoryFile::open(connection, DatabaseLocation::database());
        added = Lists::addAll(connection, entries);
    } catch (const RecordError& error) {
        Command::print(
            streams.err, QStringLiteral("kalvora lists: nothing was added: %1\n").arg(DirectoryFile::failure(error)));
        return EXIT_FAILURE;
    }

    qsizetype count = 0;
    for (std::size_t i = 0; i < added.size(); ++i) {
        const Lists::NewEntry& entry = entries[i];
        // An entry can pass the checks above and still be refused by addAll, say for a text its
        // list holds already; it joins the refusals under its own line.
        if (!added[i].id) {
            refusals.emplace_back(lines[i], added[i].refusal);
            continue;
        }
        ++count;
        const QString text = entry.kind == Lists::Kind::Salutation
            ? QStringLiteral("salutation %1\t%2\t%3")
                  .arg(*added[i].id)
                  .arg(entry.latin.trimmed().toUpper(), entry.hindi)
            : entry.kind == Lists::Kind::Category
            ? QStringLiteral("category %1\t%2").arg(*added[i].id).arg(entry.hindi)
            : QStringLiteral("sub-category %1\t%2\tof %3").arg(*added[i].id).arg(entry.hindi, entry.category);
        Command::print(streams.out, QStringLiteral("added %1\n").arg(text));
    }
    // What was left out, and the notes, in the order of the file's lines.
    const qsizetype leftOut = qsizetype(refusals.size());
    // leftOut is counted before the notes join, so a note alone neither raises the number nor
    // changes the exit status: 3 rows, 1 refused and 1 added with a note, give 2 added, 1 left
    // out.
    refusals.insert(refusals.end(), notes.begin(), notes.end());
    // Stable, so that for one line its refusal stays ahead of its note.
    std::stable_sort(refusals.begin(), refusals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, why] : refusals)
        Command::print(streams.err,
            QStringLiteral("kalvora lists: %1, line %2: %3\n").arg(QFileInfo(file).fileName()).arg(line).arg(why));
    Command::print(streams.err, QStringLiteral("%1 added, %2 left out\n").arg(count).arg(leftOut));
    return leftOut == 0 ? EXIT_SUCCESS : ExitIncomplete;
}
