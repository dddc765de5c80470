/*
 * Prints the groups of records that look the same. The reading happens inside the onDirectory
 * callback, which fills a local vector; printing starts only when that has succeeded, so a failed
 * read prints no group. Record lines go to standard output and the count to standard error, which
 * keeps the listing fit for a pipe.
 */
#include "commands/Duplicates.h"

#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/DatabaseLocation.h"
#include "data/LookAlikes.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "hindi/Conversion.h"
#include "hindi/LookAlike.h"
#include "hindi/RecordScript.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Kept apart from ExitIncomplete, so that a script can tell an empty answer from a failed read.
constexpr int NoneFound = 1;

const QCommandLineOption Unicode(QStringLiteral("unicode"),
    QStringLiteral("Prints the names and cities of Kruti Dev 010 records in Unicode Devanagari"));

// A Kruti Dev text as a terminal can show it.
QString shown(const QString& text, bool krutiDev, bool unicode)
{
    const QString trimmed = TrimSpaces(text);
    // Other text passes through unconverted even with --unicode, since reading it as Kruti Dev
    // would turn its letters into Devanagari.
    return krutiDev && unicode ? hindi::toUnicode(trimmed).text : trimmed;
}

} // namespace

Duplicates::Duplicates()
    : Command(QStringLiteral("duplicates"), QStringLiteral("Lists the groups of records that look the same"),
        QStringLiteral("[--unicode]"), {Unicode},
        QStringLiteral("Records look the same when they have the same mobile number, or the same name and city\n"
                       "compared without spaces, dots and letter case (Kruti Dev 010 text as Unicode). Prints\n"
                       "each group, largest first, under a line with its size: one record a line, tab-separated:\n"
                       "serial number, name, city, mobile; a blank line after each group, the count on standard\n"
                       "error. Exit status 0 when some records look the same, 1 when none, 2 when the directory\n"
                       "file could not be read. --unicode prints Kruti Dev 010 texts in Unicode Devanagari.\n\n"
                       "Example: kalvora duplicates"))
{
}

int Duplicates::execute(const QCommandLineParser& parser, Streams& streams) const
{
    std::vector<LookAlikes::Group> groups;
    const bool read = onDirectory(streams, [&](Connection& connection) {
        // Keys made now serve the windows too; a file that cannot be written is keyed in memory.
        if (!connection.isReadOnly())
            LookAlikes::completeKeys(connection, &hindi::lookAlikeKey);
        groups = LookAlikes::groups(connection, &hindi::lookAlikeKey);
    });
    if (!read)
        return ExitIncomplete;
    for (const LookAlikes::Group& group : groups) {
        print(streams.out, QStringLiteral("%1 records look the same:\n").arg(group.size()));
        for (const LookAlikes::Record& record : group) {
            // The script is judged from name and city together, the other fields left empty, so
            // both columns of a record are converted or neither is.
            const bool krutiDev
                = hindi::recordScript({{}, record.name, {}, record.city, {}, {}}) == hindi::Script::KrutiDev;
            // The three texts go in by one arg call: filled in one after another, a name holding
            // %3 would have the city put into it. A mobile number of 0 prints as an empty column.
            print(streams.out,
                QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(record.serialNumber)
                    .arg(shown(record.name, krutiDev, parser.isSet(Unicode)),
                        shown(record.city, krutiDev, parser.isSet(Unicode)),
                        record.mobile == 0 ? QString() : NumberText(record.mobile)));
        }
        print(streams.out, QStringLiteral("\n"));
    }
    print(streams.err, LookAlikes::countText(groups) + u'\n');
    return groups.empty() ? NoneFound : EXIT_SUCCESS;
}
