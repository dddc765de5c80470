#pragma once

#include <QString>

#include <functional>

// Copies of the directory file that can be trusted, and putting one back.
namespace Backup {

// Told how far a copy is (pages copied of the file's pages); true from cancelled stops it.
struct Progress {
    std::function<void(int done, int total)> copied;
    std::function<bool()> cancelled;
};

// Why the file is no sound directory (it cannot be opened, integrity_check finds damage, it lacks
// the directory's tables, or a newer version wrote it); empty when it is one. Reads it only.
QString problemWith(const QString& path);

// Writes a consistent copy of the directory at source to destination through SQLite's online
// backup, also while another program writes to it, then checks the copy. The copy is made beside
// destination and takes its name only once checked. Throws RecordError (Interrupt when
// cancelled); then destination is as it was.
// A server's directory (a postgresql:// source) is written as a directory file of the same
// tables, checked the same way.
void copy(const QString& source, const QString& destination, const Progress& progress = {});

// Removes a file and the journal SQLite may have left beside it.
void removeFile(const QString& path);

// Checks the directory file written at partial (problemWith) and gives it the name destination,
// synced on the disk; a copy that fails the check is removed. Throws RecordError.
void checkAndRename(const QString& partial, const QString& destination);

// Why backup may not be restored in place of the directory at current, in a sentence that says
// the directory was left as it was; empty when it may.
QString restoreRefusal(const QString& backup, const QString& current);

// Puts the backup in place of the directory file at current, after checking it, keeping the
// current file as <current>.before-restore-<date-time>; gives that name (empty when there was no
// current file). Refused (RecordError) while a window has the file open: holdsOwnWindows says
// that the caller's own windows hold it and have closed their connection.
// On a server (current is a postgresql:// address) the contents are replaced in one transaction
// that holds the writers' lock throughout, after a backup of them is written beside the default
// directory file as <database>.before-restore-<date-time>.db, whose name it gives.
QString restore(const QString& backup, const QString& current, bool holdsOwnWindows = false);

// While it lives, no window of any Kalvora program has the directory file at path open, nor
// opens it. Refused with RecordError (Busy) while one has it open: the message says so, and that
// the file was left as it was; again says what to do then ("restore again").
class SoleHold {
public:
    SoleHold(const QString& path, const QString& again, bool holdsOwnWindows = false);
    ~SoleHold();
    SoleHold(const SoleHold&) = delete;
    SoleHold& operator=(const SoleHold&) = delete;

private:
    int m_fd = -1;
};

// Where restore keeps the directory at current that a backup replaces, for a question before it:
// the kept file, <date-time> standing for the time of the restore, and where it is.
QString keptBeforeRestore(const QString& current);

// A copy's progress in words: a file is copied page by page, a server's directory row by row.
QString copyProgress(const QString& source, int done, int total);

// While it lives, the windows of this program have the directory file open: restore refuses to
// replace it. Any number of programs may hold it at once.
class WindowsHold {
public:
    explicit WindowsHold(const QString& databasePath);
    ~WindowsHold();
    WindowsHold(const WindowsHold&) = delete;
    WindowsHold& operator=(const WindowsHold&) = delete;

    // Lets go for a restore of the windows' own, and takes hold again.
    void release();
    void take();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace Backup
