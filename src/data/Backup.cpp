#include "data/Backup.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Migrations.h"
#include "data/RecordError.h"
#include "data/SqlError.h"
#include "data/Transfer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Backup {

namespace {

// How many pages a step copies: small enough for Cancel and for a window saving meanwhile.
constexpr int PagesPerStep = 256;
constexpr int BusyWaitMs = 10000;
constexpr int MostRestarts = 3;

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Close>;

RecordError failureOf(sqlite3* db, int code, const QString& what)
{
    return SqlError::fromSqlite(
        code, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code))));
}

Handle openFile(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    Handle handle(db);
    if (code != SQLITE_OK)
        throw failureOf(db, code, QStringLiteral("cannot open %1").arg(path));
    sqlite3_busy_timeout(db, BusyWaitMs);
    sqlite3_extended_result_codes(db, 1);
    return handle;
}

// The first column of the first row, as text; nothing when the statement fails.
std::optional<QString> single(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<QString> value;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

// Makes sure what is written is on the disk before the name points to it.
void sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void renameOver(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw RecordError(SqlError::CantOpen,
            QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno))),
            RecordError::Action::Write);
    sync(QFileInfo(to).absolutePath());
}

// The windows' hold is a flock on the directory file itself: it leaves the folder as it is, and
// SQLite's own locks (fcntl) never meet it.
int openForHold(const QString& databasePath)
{
    return ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

QString problemWith(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("there is no file %1").arg(path);
    Handle db;
    try {
        db = openFile(path, SQLITE_OPEN_READONLY);
    } catch (const RecordError& error) {
        return error.description();
    }
    const std::optional<QString> integrity = single(db.get(), "PRAGMA integrity_check");
    if (!integrity)
        return QStringLiteral("it is no SQLite database, or it is damaged (%1)")
            .arg(QString::fromUtf8(sqlite3_errmsg(db.get())));
    if (*integrity != QStringLiteral("ok"))
        return QStringLiteral("it is damaged (integrity_check: %1)").arg(integrity->section(u'\n', 0, 0));
    const std::optional<QString> tables = single(db.get(),
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('MstReco', 'MstInit', 'CateDonetion', "
        "'MstPic')");
    if (!tables || tables->toInt() != 4)
        return QStringLiteral(
            "it is no Kalvora directory: it lacks the tables MstReco, MstInit, CateDonetion and MstPic");
    const int version = single(db.get(), "PRAGMA user_version").value_or(QString()).toInt();
    if (version > Migrations::latest())
        return QStringLiteral("a newer version of Kalvora wrote it (file version %1, this version knows up to %2)")
            .arg(version)
            .arg(Migrations::latest());
    return {};
}

void copy(const QString& source, const QString& destination, const Progress& progress)
{
    if (DatabaseLocation::isServerAddress(source)) {
        Connection from;
        try {
            from.open(source);
        } catch (const RecordError& error) {
            throw error.during(RecordError::Action::Open);
        }
        Transfer::writeFile(from, destination, progress);
        return;
    }
    if (!QFileInfo(source).isFile())
        throw RecordError(SqlError::CantOpen, QStringLiteral("there is no directory file at %1").arg(source));
    const QString partial = destination + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        Handle from = openFile(source, SQLITE_OPEN_READONLY);
        Handle to = openFile(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw failureOf(to.get(), sqlite3_errcode(to.get()), QStringLiteral("cannot copy %1").arg(source));
        int code = SQLITE_OK;
        int restarts = 0;
        int remaining = -1;
        for (;;) {
            // A program that writes again and again makes each write start the copy anew: after a
            // few such starts the rest is copied in one step, which holds its writes off meanwhile.
            code = sqlite3_backup_step(backup, restarts < MostRestarts ? PagesPerStep : -1);
            const int left = sqlite3_backup_remaining(backup);
            if (remaining >= 0 && left > remaining)
                ++restarts;
            remaining = left;
            if (progress.copied)
                progress.copied(sqlite3_backup_pagecount(backup) - left, sqlite3_backup_pagecount(backup));
            if (code == SQLITE_DONE)
                break;
            if (progress.cancelled && progress.cancelled()) {
                code = SQLITE_INTERRUPT;
                break;
            }
            // A program writing to the file holds it a moment: wait and go on.
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
                QThread::msleep(20);
                continue;
            }
            if (code != SQLITE_OK)
                break;
        }
        sqlite3_backup_finish(backup);
        if (code != SQLITE_DONE) {
            to.reset();
            QFile::remove(partial);
            if (code == SQLITE_INTERRUPT)
                throw RecordError(SqlError::Interrupt, QStringLiteral("the backup was cancelled; nothing was written"));
            throw failureOf(nullptr, code, QStringLiteral("cannot copy %1").arg(source))
                .during(RecordError::Action::Write);
        }
    }
    checkAndRename(partial, destination);
}

void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void checkAndRename(const QString& partial, const QString& destination)
{
    sync(partial);
    if (const QString problem = problemWith(partial); !problem.isEmpty()) {
        removeFile(partial);
        throw RecordError(SqlError::Corrupt, QStringLiteral("the copy did not pass its check: %1").arg(problem),
            RecordError::Action::Write);
    }
    renameOver(partial, destination);
}

namespace {

// The name a server's contents are kept under before a restore, without its time and suffix:
// beside the default directory file, named after the server's database.
QString serverKeptBase(const QString& address)
{
    return QFileInfo(DatabaseLocation::databasePath()).absolutePath() + u'/' + QUrl(address).path().mid(1);
}

QString keptName(const QString& base, const QString& suffix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString kept = base + QStringLiteral(".before-restore-") + stamp + suffix;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = base + QStringLiteral(".before-restore-%1-%2").arg(stamp).arg(n) + suffix;
    return kept;
}

// A server's contents are replaced in one transaction that holds the writers' lock throughout:
// no desk saves between the copy kept of them and their replacement, and every desk reads either
// the old contents or the new ones.
QString restoreOnServer(const QString& backup, const QString& address)
{
    // Opening an older backup upgrades the file opened: a copy of it, never the backup itself.
    const QTemporaryDir scratch;
    const QString readable = scratch.path() + QStringLiteral("/backup.db");
    if (!scratch.isValid() || !QFile::copy(backup, readable))
        throw RecordError(SqlError::CantOpen, QStringLiteral("cannot read %1").arg(backup));
    Connection from;
    from.open(readable);
    Connection to;
    try {
        to.open(address);
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
    DatabaseLocation::ensureFolder();
    const QString kept = keptName(serverKeptBase(address), QStringLiteral(".db"));
    Connection::Transaction transaction(to);
    Transfer::writeFile(to, kept);
    Transfer::replace(from, to);
    transaction.commit();
    Transfer::countOnServer(to);
    return kept;
}

} // namespace

QString restoreRefusal(const QString& backup, const QString& current)
{
    const QString problem = problemWith(backup);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("%1 cannot be restored: %2. The directory %3 was left as it was.")
        .arg(backup, problem,
            DatabaseLocation::isServerAddress(current) ? QStringLiteral("on the server") : QStringLiteral("file"));
}

QString restore(const QString& backup, const QString& current, bool holdsOwnWindows)
{
    if (const QString refusal = restoreRefusal(backup, current); !refusal.isEmpty())
        throw RecordError(SqlError::Corrupt, refusal);
    if (DatabaseLocation::isServerAddress(current))
        return restoreOnServer(backup, current);

    const SoleHold alone(current, QStringLiteral("restore again"), holdsOwnWindows);

    QString kept;
    if (QFileInfo::exists(current)) {
        // A write cut short leaves its journal beside the file: reading the file once rolls it
        // back, so that the kept file is whole and the journal never meets the backup.
        {
            Handle db = openFile(current, SQLITE_OPEN_READWRITE);
            if (!single(db.get(), "SELECT count(*) FROM sqlite_master"))
                throw failureOf(db.get(), sqlite3_errcode(db.get()), QStringLiteral("cannot read %1").arg(current));
        }
        if (QFileInfo::exists(current + QStringLiteral("-journal")))
            throw RecordError(SqlError::Busy,
                QStringLiteral("another program is writing to the directory file; try again when it is done"));
        kept = keptName(current, {});
    }
    const QString partial = current + QStringLiteral(".restoring");
    QFile::remove(partial);
    if (!QFile::copy(backup, partial))
        throw RecordError(SqlError::CantOpen, QStringLiteral("cannot copy %1 beside the directory file").arg(backup),
            RecordError::Action::Write);
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sync(partial);
    if (!kept.isEmpty()) {
        if (::link(QFile::encodeName(current).constData(), QFile::encodeName(kept).constData()) != 0) {
            QFile::remove(partial);
            throw RecordError(SqlError::CantOpen,
                QStringLiteral("cannot keep the directory file as %1: %2")
                    .arg(kept, QString::fromLocal8Bit(strerror(errno))),
                RecordError::Action::Write);
        }
    }
    // The current name points to the old file or to the backup, never to neither.
    renameOver(partial, current);
    return kept;
}

SoleHold::SoleHold(const QString& path, const QString& again, bool holdsOwnWindows)
    : m_fd(openForHold(path))
{
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        throw RecordError(SqlError::Busy,
            QStringLiteral("a Kalvora window has the directory file open: close the windows%1, then %2. "
                           "The directory file was left as it was.")
                .arg(holdsOwnWindows ? QStringLiteral(" of the other Kalvora programs") : QString(), again));
    }
}

SoleHold::~SoleHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString keptBeforeRestore(const QString& current)
{
    if (DatabaseLocation::isServerAddress(current))
        return QStringLiteral("the file %1.before-restore-<date-time>.db on this computer")
            .arg(serverKeptBase(current));
    return QStringLiteral("the file %1.before-restore-<date-time> beside it").arg(QFileInfo(current).fileName());
}

QString copyProgress(const QString& source, int done, int total)
{
    if (DatabaseLocation::isServerAddress(source))
        return QStringLiteral("Copying the directory: row %L1 of %L2").arg(done).arg(total);
    return QStringLiteral("Copying the directory: page %1 of %2").arg(done).arg(total);
}

WindowsHold::WindowsHold(const QString& databasePath)
    : m_path(databasePath)
{
    take();
}

WindowsHold::~WindowsHold()
{
    release();
}

void WindowsHold::take()
{
    // A server's contents are replaced in a transaction: nothing of a desk's to hold.
    if (m_fd >= 0 || DatabaseLocation::isServerAddress(m_path))
        return;
    m_fd = openForHold(m_path);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_SH | LOCK_NB);
}

void WindowsHold::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace Backup
