#include "commands/BackupFile.h"

#include "commands/DirectoryFile.h"
#include "data/Backup.h"
#include "data/DatabaseLocation.h"
#include "data/RecordError.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdlib>

namespace {

const QCommandLineOption Overwrite(QStringLiteral("overwrite"), QStringLiteral("Replaces FILE when it exists already"));
const QCommandLineOption CheckOnly(
    QStringLiteral("check"), QStringLiteral("Only checks the backup and says whether it can be restored"));

} // namespace

BackupFile::BackupFile()
    : Command(QStringLiteral("backup"), QStringLiteral("Writes a checked copy of the directory file"),
        QStringLiteral("[--overwrite] FILE"), {Overwrite},
        QStringLiteral("The copy is made through SQLite's online backup, also while a window is saving, then\n"
                       "checked (integrity_check, its tables, its version) before it takes the name FILE.\n"
                       "A directory on a server is written as a directory file of the same tables, checked the same "
                       "way.\n\n"
                       "Example: kalvora backup /media/usb/kalvora-2026-12-22.db"))
{
}

int BackupFile::execute(const QCommandLineParser& parser, Streams& streams) const
{
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(streams, QStringLiteral("name the backup file: kalvora backup FILE"));
    const QString source = DatabaseLocation::database();
    if (QFileInfo(files.first()).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return fail(streams, QStringLiteral("the backup cannot take the place of the directory file itself"));
    if (QFileInfo::exists(files.first()) && !parser.isSet(Overwrite))
        return fail(streams, QStringLiteral("%1 exists already; --overwrite replaces it").arg(files.first()));
    try {
        Backup::copy(source, files.first());
    } catch (const RecordError& error) {
        return fail(streams, DirectoryFile::failure(error));
    }
    print(streams.out, QStringLiteral("The directory was copied to %1 and the copy checked.\n").arg(files.first()));
    return EXIT_SUCCESS;
}

RestoreFile::RestoreFile()
    : Command(QStringLiteral("restore"), QStringLiteral("Puts a backup in place of the directory file"),
        QStringLiteral("[--check] FILE"), {CheckOnly},
        QStringLiteral("The backup is checked first: a damaged file or one that is no Kalvora directory is refused\n"
                       "and nothing changes. The current file is kept as Kalvora.db.before-restore-<date-time>.\n"
                       "Refused while a Kalvora window has the directory open.\n"
                       "On a server, the contents are replaced in one transaction that keeps the other desks from\n"
                       "saving meanwhile, after a backup of them is written beside the directory file as\n"
                       "<database>.before-restore-<date-time>.db.\n\n"
                       "Example: kalvora restore /media/usb/kalvora-2026-12-22.db"))
{
}

int RestoreFile::execute(const QCommandLineParser& parser, Streams& streams) const
{
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(streams, QStringLiteral("name the backup file: kalvora restore FILE"));
    if (parser.isSet(CheckOnly)) {
        const QString problem = Backup::problemWith(files.first());
        if (!problem.isEmpty())
            return fail(streams, QStringLiteral("%1 cannot be restored: %2").arg(files.first(), problem));
        print(streams.out, QStringLiteral("%1 is a sound Kalvora directory and can be restored.\n").arg(files.first()));
        return EXIT_SUCCESS;
    }
    try {
        DatabaseLocation::ensureFolder();
        const QString kept = Backup::restore(files.first(), DatabaseLocation::database());
        print(streams.out, QStringLiteral("%1 was restored.\n").arg(files.first()));
        if (!kept.isEmpty())
            print(streams.out, QStringLiteral("The file it replaced was kept as %1\n").arg(kept));
    } catch (const RecordError& error) {
        return fail(streams, error.description());
    }
    return EXIT_SUCCESS;
}
