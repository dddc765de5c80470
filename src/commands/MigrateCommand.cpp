/*
 * Carries out the migrate command: it checks that one direction was named, works out which address
 * is the source and which the target, and hands both to Transfer::move. Progress goes to the error
 * stream during the copy, and the row count of each table to the output stream after it. A
 * RecordError on the way ends the run as a failure without that report.
 */
#include "commands/MigrateCommand.h"

#include "commands/DirectoryFile.h"
#include "data/DatabaseLocation.h"
#include "data/RecordError.h"
#include "data/Transfer.h"

#include <QCommandLineParser>

#include <cstdlib>

namespace {

const QCommandLineOption To(QStringLiteral("to"),
    QStringLiteral("Copies this run's directory into the empty one at ADDRESS"), QStringLiteral("ADDRESS"));
const QCommandLineOption From(QStringLiteral("from"),
    QStringLiteral("Copies the directory at ADDRESS into this run's directory, which must be new or empty"),
    QStringLiteral("ADDRESS"));

} // namespace

MigrateCommand::MigrateCommand()
    : Command(QStringLiteral("migrate"), QStringLiteral("Moves the directory between its file and a database server"),
        QStringLiteral("--to ADDRESS | --from ADDRESS"), {To, From},
        QStringLiteral(
            "Every table is copied (records, photos, salutations and their order, categories, the trash,\n"
            "the look-alike keys, the directory's identity) in one transaction on the target, then each\n"
            "column of each table is compared on both sides before it commits: a difference rolls\n"
            "everything back. A target that holds records is refused and left as it was; a file target\n"
            "is written beside its name and takes it when complete.\n\n"
            "Example: kalvora migrate --to postgresql://kalvora@dbserver:5432/directory\n"
            "         kalvora --database postgresql://kalvora@dbserver/directory migrate --from ~/Kalvora.db"))
{
}

int MigrateCommand::execute(const QCommandLineParser& parser, Streams& streams) const
{
    // Equal means both or neither were given; past this test one is set, so asking for To alone
    // settles the direction.
    if (parser.isSet(To) == parser.isSet(From))
        return fail(streams, QStringLiteral("give either --to ADDRESS or --from ADDRESS"));
    const QString here = DatabaseLocation::database();
    const QString source = parser.isSet(To) ? here : parser.value(From);
    const QString target = parser.isSet(To) ? parser.value(To) : here;
    Backup::Progress progress;
    int told = -1;
    // The callback refers to told and streams in this frame, so it must not be called after
    // execute has returned.
    progress.copied = [&](int done, int total) {
        // A line at each tenth: a log stays short for a million records.
        const int tenth = total > 0 ? int(qint64(done) * 10 / total) : 10;
        // With a total of 250, 24 rows give 0 and 25 give 1; told starts at -1 so that tenth 0 is
        // printed too.
        if (tenth == told)
            return;
        told = tenth;
        print(streams.err, QStringLiteral("kalvora %1: %L2 of %L3 rows copied\n").arg(name()).arg(done).arg(total));
    };
    std::vector<Transfer::TableRows> copied;
    try {
        // No folder is made here for a target other than the default directory file.
        if (target == DatabaseLocation::databasePath())
            DatabaseLocation::ensureFolder();
        copied = Transfer::move(source, target, progress);
    } catch (const RecordError& error) {
        return fail(streams, DirectoryFile::failure(error));
    }
    QString report = QStringLiteral("The directory was copied to %1:\n").arg(target);
    for (const Transfer::TableRows& table : copied)
        report += QStringLiteral("  %1  %L2 %3\n")
                      .arg(table.table.leftJustified(15))
                      .arg(table.rows)
                      .arg(table.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    // Fixed text: it holds only as long as Transfer::move throws, and does not return, when the
    // two sides differ.
    report += QStringLiteral("Every column of every table was compared with the original: they are the same.\n");
    print(streams.out, report);
    return EXIT_SUCCESS;
}
