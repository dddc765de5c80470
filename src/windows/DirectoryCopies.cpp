#include "windows/DirectoryCopies.h"

#include "data/Backup.h"
#include "data/DatabaseLocation.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "data/RecordsWritten.h"
#include "data/SqlError.h"
#include "module1/Module1.h"

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/Progress.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

const QString BackupFilter = QStringLiteral("Kalvora backups (*.db);;All files (*)");

void showFailure(const RecordError& error)
{
    ui::showMessage({.text = error.description(), .icon = ui::Icon::Exclamation});
}

} // namespace

void DirectoryCopies::BackupToChosenFile()
{
    const QString source = DatabaseLocation::database();
    const QString suggested
        = QDir::home().filePath(QStringLiteral("Kalvora-backup-%1.db").arg(QDate::currentDate().toString(Qt::ISODate)));
    const QString destination = ui::saveFileName(BackupFilter, suggested);
    if (destination.isEmpty())
        return;
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) {
        ui::showMessage({.text = QStringLiteral("The backup cannot take the place of the directory file itself."),
            .icon = ui::Icon::Exclamation});
        return;
    }
    try {
        ui::runWithProgress(QStringLiteral("Backup"), [&](ui::Progress& progress) {
            Backup::copy(source, destination,
                {.copied = [&progress, &source](
                               int done, int total) { progress.setText(Backup::copyProgress(source, done, total)); },
                    .cancelled = [&progress] { return progress.cancelled(); }});
        });
    } catch (const RecordError& error) {
        showFailure(error);
        return;
    }
    ui::showMessage({.text = QStringLiteral("The directory was copied to %1 and the copy checked.").arg(destination),
        .icon = ui::Icon::Information});
}

void DirectoryCopies::RestoreChosenFile()
{
    const QString backup = ui::openFileName(BackupFilter);
    if (backup.isEmpty())
        return;
    // A backup that would be refused is refused before the windows let go of the file.
    if (const QString refusal = Backup::restoreRefusal(backup, DatabaseLocation::database()); !refusal.isEmpty()) {
        ui::showMessage({.text = refusal, .icon = ui::Icon::Exclamation});
        return;
    }
    const ui::Answer answer = ui::showMessage(
        {.text = QStringLiteral("Put %1 in place of the directory? The records there now are kept in %2.")
                     .arg(backup, Backup::keptBeforeRestore(DatabaseLocation::database())),
            .icon = ui::Icon::Question,
            .buttons = ui::Buttons::YesNo,
            .secondButtonDefault = true});
    if (answer != ui::Answer::Yes)
        return;
    QString kept;
    std::optional<RecordError> failure;
    Module1::CloseDatabase();
    try {
        ui::runWithProgress(QStringLiteral("Restore"),
            [&](ui::Progress&) { kept = Backup::restore(backup, DatabaseLocation::database(), true); });
    } catch (const RecordError& error) {
        failure = error;
    }
    Module1::OpenDatabase();
    if (failure) {
        showFailure(*failure);
        return;
    }
    Q_EMIT RecordsWritten::notifier().written();
    ui::showMessage({.text = QStringLiteral("%1 was restored; what it replaced was kept as %2.").arg(backup, kept),
        .icon = ui::Icon::Information});
}
