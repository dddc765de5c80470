/*
 * Checks the sentences that Messages makes of a RecordError for the user. Each data table pairs an
 * error number with the exact text expected, and the test beside it builds the error and compares
 * the whole string. One pair covers failure(), which joins what was being done, the reason and the
 * error's own description. The other covers refusedWrite(), which gives advice for some numbers
 * and no text for the rest. No database is opened: SQLite's header is there for its result codes.
 */
#include "data/Messages.h"
#include "data/RecordError.h"
#include "data/SqlError.h"

#include <QTest>

#include <sqlite3.h>

using Action = RecordError::Action;

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureSaysWhatFailedAndWhy_data();
    void failureSaysWhatFailedAndWhy();
    void refusedWriteSaysWhatToDo_data();
    void refusedWriteSaysWhatToDo();
};

// The expected text has up to three parts: what failed, worded by the action (opened, read or
// written), the reason chosen by the number, and after an empty line the description unchanged.
// Rows for the same code with another action show that the parts are chosen independently.
void TestMessages::failureSaysWhatFailedAndWhy_data()
{
    // The column's type has to be met exactly by each row, because QTest checks it when data is
    // added. SQLite's codes are plain int macros, hence the qint64() around them below.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    // SQLite's primary result codes, and extended ones that carry a primary code in their low byte.
    QTest::newRow("full disk") << qint64(SQLITE_FULL) << Action::Write << "database or disk is full"
                               << "The directory file could not be written: the disk is full.\n\n"
                                  "database or disk is full";
    QTest::newRow("read-only") << qint64(SQLITE_READONLY) << Action::Write << "attempt to write a readonly database"
                               << "The directory file could not be written: the file or its folder is read-only.\n\n"
                                  "attempt to write a readonly database";
    // The extended code is 1032, which is 4 * 256 + 8; its low byte 8 is SQLITE_READONLY, so the
    // reason is that of the row above.
    QTest::newRow("read-only, file moved")
        << qint64(SQLITE_READONLY_DBMOVED) << Action::Write << "attempt to write a readonly database"
        << "The directory file could not be written: the file or its folder is "
           "read-only.\n\nattempt to write a readonly database";
    QTest::newRow("busy") << qint64(SQLITE_BUSY) << Action::Write << "database is locked"
                          << "The directory file could not be written: another program is using it; try again.\n\n"
                             "database is locked";
    // 517 is 2 * 256 + 5, and 5 is SQLITE_BUSY. The action is Read here, so the verb changes while
    // the reason stays.
    QTest::newRow("busy, snapshot") << qint64(SQLITE_BUSY_SNAPSHOT) << Action::Read << "database is locked"
                                    << "The directory file could not be read: another program is using it; try "
                                       "again.\n\ndatabase is locked";
    // A lock within SQLite has its own code, 6, but the user gets the same reason as for a busy
    // file.
    QTest::newRow("locked") << qint64(SQLITE_LOCKED) << Action::Read << "database table is locked"
                            << "The directory file could not be read: another program is using it; try again.\n\n"
                               "database table is locked";
    QTest::newRow("damaged") << qint64(SQLITE_CORRUPT) << Action::Open << "database disk image is malformed"
                             << "The directory file could not be opened: the file is damaged.\n\n"
                                "database disk image is malformed";
    // 779 is 3 * 256 + 11, so a damaged index is reported like any other damage, SQLITE_CORRUPT
    // being 11.
    QTest::newRow("damaged index") << qint64(SQLITE_CORRUPT_INDEX) << Action::Read << "database disk image is malformed"
                                   << "The directory file could not be read: the file is damaged.\n\n"
                                      "database disk image is malformed";
    QTest::newRow("not a database") << qint64(SQLITE_NOTADB) << Action::Open << "file is not a database"
                                    << "The directory file could not be opened: it is not a directory file.\n\n"
                                       "file is not a database";
    QTest::newRow("cannot open") << qint64(SQLITE_CANTOPEN) << Action::Open << "unable to open database file"
                                 << "The directory file could not be opened: the file or its folder is missing or "
                                    "may not be used.\n\nunable to open database file";
    // 526 is 2 * 256 + 14, and 14 is SQLITE_CANTOPEN.
    QTest::newRow("cannot open, a folder")
        << qint64(SQLITE_CANTOPEN_ISDIR) << Action::Open << "unable to open database file"
        << "The directory file could not be opened: the file or its folder is "
           "missing or may not be used.\n\nunable to open database file";
    QTest::newRow("disk error") << qint64(SQLITE_IOERR) << Action::Read << "disk I/O error"
                                << "The directory file could not be read: the disk reported an error.\n\n"
                                   "disk I/O error";
    // 1034 is 4 * 256 + 10, and 10 is SQLITE_IOERR.
    QTest::newRow("disk error on sync") << qint64(SQLITE_IOERR_FSYNC) << Action::Write << "disk I/O error"
                                        << "The directory file could not be written: the disk reported an error.\n\n"
                                           "disk I/O error";
    QTest::newRow("no permission") << qint64(SQLITE_PERM) << Action::Write << "access permission denied"
                                   << "The directory file could not be written: permission denied.\n\n"
                                      "access permission denied";
    // SQLITE_AUTH shares its reason with SQLITE_PERM in the row above.
    QTest::newRow("not authorised") << qint64(SQLITE_AUTH) << Action::Read << "authorization denied"
                                    << "The directory file could not be read: permission denied.\n\n"
                                       "authorization denied";
    QTest::newRow("out of memory") << qint64(SQLITE_NOMEM) << Action::Read << "out of memory"
                                   << "The directory file could not be read: the computer ran out of memory.\n\n"
                                      "out of memory";
    // A code without a reason of its own falls back to a general one. The description still
    // follows, and here it is the part that tells which constraint failed.
    QTest::newRow("any other code") << qint64(SQLITE_CONSTRAINT) << Action::Write
                                    << "UNIQUE constraint failed: MstReco.Id"
                                    << "The directory file could not be written: an unexpected error occurred.\n\n"
                                       "UNIQUE constraint failed: MstReco.Id";
    // A file without the program's tables is no directory file; the number is no SQLite code.
    QTest::newRow("missing table") << RecordError::MissingTable << Action::Read << "no such table: MstInit"
                                   << "The directory file could not be read: it is not a directory file.\n\n"
                                      "no such table: MstInit";
    // The record layer's own failures say why in their description.
    QTest::newRow("no current record") << RecordError::NoCurrentRecord << Action::Read << Messages::noCurrentRecord()
                                       << "The directory file could not be read.\n\nThere is no current record.";
    // No reason follows the first sentence, which ends in a full stop instead of a colon, because
    // the description already gives it.
    QTest::newRow("unknown field") << RecordError::UnknownField << Action::Write << Messages::unknownField("Pic")
                                   << "The directory file could not be written.\n\nThe record has no field named Pic.";
    // With an empty description the text must end after the reason, without the empty line that
    // would otherwise lead to it.
    QTest::newRow("no message of its own") << qint64(SQLITE_FULL) << Action::Write << ""
                                           << "The directory file could not be written: the disk is full.";
    // The refusals of open itself.
    QTest::newRow("newer file") << SqlError::NewerFile << Action::Open << "the file was written by a newer version"
                                << "The directory file could not be opened: it was written by a newer version of "
                                   "Kalvora.\n\nthe file was written by a newer version";
    // Like the newer file, this number comes from SqlError and not from SQLite, so it needs its
    // own reason instead of the general one.
    QTest::newRow("another SQLite") << SqlError::OtherSqlite << Action::Open << "Qt's SQLite driver uses another"
                                    << "The directory file could not be opened: the program's SQLite libraries do "
                                       "not match.\n\nQt's SQLite driver uses another";
    // An upgrade that the user stops arrives as SQLite's own interrupt code and is worded as a
    // cancellation, not as an error of the file.
    QTest::newRow("upgrade cancelled") << qint64(SQLITE_INTERRUPT) << Action::Open << "the upgrade was cancelled"
                                       << "The directory file could not be opened: it was cancelled.\n\n"
                                          "the upgrade was cancelled";
    // A server's failures name the directory on the server, not a file.
    QTest::newRow("server gone") << SqlError::ServerUnreachable << Action::Read << "server closed the connection"
                                 << "The directory on the server could not be read: the database server could not be "
                                    "reached or refused the connection, or the connection to it was lost (the server "
                                    "restarted, or the network is down); the next action connects again.\n\n"
                                    "server closed the connection";
    // The error carries nothing but number, description and action, so the number alone has to
    // turn "The directory file" into "The directory on the server".
    QTest::newRow("server's other tables") << SqlError::OtherTables << Action::Open << "holds tables"
                                           << "The directory on the server could not be opened: the database holds "
                                              "the tables of another program.\n\nholds tables";
    // This number replaces the whole first sentence: the action is Write, but "could not be
    // written" does not appear.
    QTest::newRow("target not empty") << SqlError::NotEmpty << Action::Write << "holds 3 records"
                                      << "The directory was not copied: the directory it was to go to holds "
                                         "records already.\n\nholds 3 records";
}

void TestMessages::failureSaysWhatFailedAndWhy()
{
    QFETCH(qint64, number);
    QFETCH(Action, action);
    QFETCH(QString, description);
    QFETCH(QString, text);
    // The strings are compared whole, so a changed full stop or line break fails the test just as
    // a wrong reason does.
    QCOMPARE(Messages::failure(RecordError(number, description, action)), text);
}

// An empty advice means that refusedWrite() must return no text for that number. Where there is
// advice, it names the cause and then what to do before trying again.
void TestMessages::refusedWriteSaysWhatToDo_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("advice");
    QTest::newRow("full disk") << qint64(SQLITE_FULL) << "the disk is full. Make room on the disk, then try again.";
    QTest::newRow("read-only") << qint64(SQLITE_READONLY)
                               << "the directory file or its folder is read-only. Make them writable, then try again.";
    // The same code reads differently here than in failure(): while a record is being written, the
    // advice speaks of the folder, which must be writable for SQLite to make its journal.
    QTest::newRow("journal not made") << qint64(SQLITE_CANTOPEN)
                                      << "the folder of the directory file may not be written. Make it writable, "
                                         "then try again.";
    QTest::newRow("another program") << qint64(SQLITE_BUSY)
                                     << "another program is writing to the directory file. Wait a moment, then try "
                                        "again.";
    // 778 is 3 * 256 + 10, an extended form of SQLITE_IOERR, so extended codes have to be reduced
    // to their low byte here too.
    QTest::newRow("disk error") << qint64(SQLITE_IOERR_WRITE)
                                << "the disk reported an error. Check the disk, then try again.";
    // The advice also has to say that nothing was saved and that the next action connects again by
    // itself.
    QTest::newRow("server gone") << SqlError::ServerUnreachable
                                 << "the connection to the database server was lost (the server restarted, or the "
                                    "network is down), and nothing of it was saved. Check the network, then try "
                                    "again: the next action connects again.";
    // Another failure of the server gets no advice, unlike a lost connection.
    QTest::newRow("server's failure") << SqlError::ServerFailure << "";
    // Not the disk's refusal: the program's usual way with an unexpected error.
    QTest::newRow("constraint") << qint64(SQLITE_CONSTRAINT) << "";
    // For this row and the two after it there is no advice to give, though failure() does have a
    // text for each of these numbers.
    QTest::newRow("damaged") << qint64(SQLITE_CORRUPT) << "";
    QTest::newRow("missing table") << RecordError::MissingTable << "";
    QTest::newRow("no current record") << RecordError::NoCurrentRecord << "";
}

void TestMessages::refusedWriteSaysWhatToDo()
{
    QFETCH(qint64, number);
    QFETCH(QString, advice);
    // The first argument is the beginning of the sentence and is put in front of the advice. The
    // error is made without an action, as the text for a refused write does not depend on one
    // here.
    const std::optional<QString> text
        = Messages::refusedWrite(QStringLiteral("The record was not saved"), RecordError(number, "SQLite's words"));
    // No text and an empty text are different answers, so the optional itself is tested;
    // value_or() merely lets the failure show what came back. The return keeps these rows from the
    // comparison below, which expects a full sentence.
    if (advice.isEmpty()) {
        QVERIFY2(!text, qPrintable(text.value_or(QString())));
        return;
    }
    // The advice stands between the given beginning and the assurance about the typed text, and
    // SQLite's words follow after an empty line. If no text came back, value_or() makes the
    // comparison fail with both strings shown instead of reading an empty optional.
    QCOMPARE(text.value_or(QString()),
        QStringLiteral("The record was not saved: %1\nWhat you typed is still in the window.\n\nSQLite's words")
            .arg(advice));
}

// These tests show no window, so an application object without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
