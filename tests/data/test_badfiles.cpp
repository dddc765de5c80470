#include "module1/Module1.h"
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"
#include "ui/ComboBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// The read-only file, and the read-only folder with its file in place, still open for reading. The
// other kinds end the program.
enum class Damage {
    NotADatabase,
    Truncated,
    CutInItsLastPage,
    Empty,
    NoTables,
    ReadOnlyFile,
    FolderInItsPlace,
    ReadOnlyFolder,
    ReadOnlyFolderNoFile
};

// Every name and byte under the data folder, to show that nothing was changed.
QByteArray folderPrint(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries.append(it.next());
    // QDirIterator promises no order, and the hash depends on it, so two prints of an unchanged
    // folder could differ without this.
    entries.sort();
    for (const QString& entry : entries) {
        // With the names hashed, a journal file left behind shows even when it is empty. Full
        // paths go in, so prints can be compared only for the same folder.
        hash.addData(entry.toUtf8());
        QFile file(entry);
        // A folder cannot be opened as a file and counts by its name alone.
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

// An address of many pages, more than the file has room for. In words, as addresses are: the box
// lays out one unbroken line of this length in a time that grows with its square.
QString longAddress()
{
    // 20000 words of nine letters with the blanks between them make 199999 characters.
    return QStringList(20000, QStringLiteral("AAAAAAAAA")).join(u' ');
}

void damage(TestDatabase& db, Damage kind)
{
    const QString folder = QFileInfo(db.path()).absolutePath();
    auto writeFile = [&](const QByteArray& bytes) {
        QFile file(db.path());
        // On failure QVERIFY returns from the lambda only, and damage() goes on after the call.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    switch (kind) {
    case Damage::NotADatabase:
        // 21 bytes repeated 50 times are 1050, more than SQLite's header of 100 bytes, so the file
        // is judged by wrong content and not by being too short.
        writeFile(QByteArray("Name,Phone\nRAM,12345\n").repeated(50));
        break;
    case Damage::Truncated: {
        // 300 addresses of 300 letters are at least 90000 bytes, so halving the file takes away
        // whole pages and not just the end of one.
        for (int i = 1; i <= 300; ++i)
            db.addRecord({{"Id", i}, {"Nm", QStringLiteral("N%1 ").arg(i)}, {"Addres", QString(300, u'x')}});
        const qint64 size = QFileInfo(db.path()).size();
        QVERIFY(QFile::resize(db.path(), size / 2));
        break;
    }
    case Damage::CutInItsLastPage: {
        db.addRecord({{"Id", 1}, {"Nm", "KEPT "}});
        // Written last, the photo fills the file's last pages, which neither the opening nor the
        // Entry window's start reads.
        db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (1, randomblob(20000), 20000)"));
        // Less than a page lost: SQLite itself takes the file and reads the lost bytes as zeros.
        const qint64 size = QFileInfo(db.path()).size();
        QVERIFY(QFile::resize(db.path(), size - 512));
        break;
    }
    case Damage::Empty:
        // SQLite takes a file of no bytes for a new, empty database. Opening therefore works, and
        // it is a query that fails on the missing table, with the same message as for NoTables.
        writeFile({});
        break;
    case Damage::NoTables:
        db.exec(QStringLiteral("DROP TABLE MstReco"));
        break;
    case Damage::ReadOnlyFile:
        db.addRecord({{"Id", 1}, {"Nm", "KEPT "}});
        // Permission bits do not hold root back, so the read-only kinds need the tests to run as
        // an ordinary user.
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadUser));
        break;
    case Damage::FolderInItsPlace:
        QVERIFY(QFile::remove(db.path()));
        QVERIFY(QDir().mkdir(db.path()));
        break;
    case Damage::ReadOnlyFolder:
        db.addRecord({{"Id", 1}, {"Nm", "KEPT "}});
        // The file itself may still be written, but SQLite cannot create its journal beside it.
        // The execute bit stays, because without it the file could not be reached even for
        // reading.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Damage::ReadOnlyFolderNoFile:
        // The file goes first: once the folder is read-only, nothing can be removed from it.
        QVERIFY(QFile::remove(db.path()));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        break;
    }
}

// FullDisk is brought about by a page limit on the window's connection, AnotherProgram by a write
// lock held on the test's connection.
enum class Refusal { FullDisk, AnotherProgram };

} // namespace

class TestBadFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leavesABadFileAlone_data();
    void leavesABadFileAlone();
    void aRefusedSaveKeepsWhatWasTyped_data();
    void aRefusedSaveKeepsWhatWasTyped();
    void readOnlyFileOffersNoSavingInEitherWindow();
    void aRefusedUpdateKeepsWhatWasTyped();
};

void TestBadFiles::leavesABadFileAlone_data()
{
    QTest::addColumn<Damage>("kind");
    QTest::addColumn<bool>("opens");
    // The box's text begins with this; an empty title is the application's.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("not a database")
        << Damage::NotADatabase << false
        << "The directory file could not be opened: it is not a directory file.\n\nfile is not a database"
        << "";
    QTest::newRow("truncated")
        << Damage::Truncated << false
        << "The directory file could not be opened: the file is damaged.\n\ndatabase disk image is malformed"
        << "";
    // SQLite raises no error for this file, so the refusal has to come from comparing the file's
    // size with the page count in its header.
    QTest::newRow("cut inside its last page") << Damage::CutInItsLastPage << false
                                              << "The directory file could not be opened: the file is damaged.\n\nthe "
                                                 "database file is shorter than its header says"
                                              << "";
    QTest::newRow("empty file") << Damage::Empty << false << "no such table: MstReco DataBase Not Attached"
                                << "System Close";
    QTest::newRow("no tables") << Damage::NoTables << false << "no such table: MstReco DataBase Not Attached"
                               << "System Close";
    QTest::newRow("folder in its place") << Damage::FolderInItsPlace << false
                                         << "The directory file could not be opened: the file or its folder is "
                                            "missing or may not be used.\n\nunable to open database file"
                                         << "";
    QTest::newRow("read-only folder, no file")
        << Damage::ReadOnlyFolderNoFile << false
        << "The directory file could not be opened: the file or its folder is read-only.\n\nunable to create "
           "database file "
        << "";
    // These open and show their records; a save is refused and ends the program.
    // These open, say once that they can only be read, and offer no Save.
    const QString readOnly
        = QStringLiteral("The directory file is read-only: records can be found and shown, but not saved.");
    QTest::newRow("read-only file") << Damage::ReadOnlyFile << true << readOnly << "";
    QTest::newRow("read-only folder") << Damage::ReadOnlyFolder << true << readOnly << "";
}

void TestBadFiles::leavesABadFileAlone()
{
    QFETCH(Damage, kind);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QByteArray before;
    QString folder;
    {
        // The set-up function runs before the window loads, so the print is taken after the damage
        // and before the program meets the file.
        EntryWindow w([&](TestDatabase& db) {
            damage(db, kind);
            folder = QFileInfo(db.path()).absolutePath();
            before = folderPrint(folder);
        });
        QCOMPARE(w.loaded, opens);
        QCOMPARE(w.dialogs.shown().size(), 1);
        QVERIFY2(w.dialogs.last().text.startsWith(message), qPrintable(w.dialogs.last().text));
        if (opens) {
            QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("1  KEPT "));
            QVERIFY(!w.control<QPushButton>("CmdSave")->isEnabled());
            QVERIFY(!w.dialogs.ended());
            QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);
        } else {
            QVERIFY(w.dialogs.ended());
            QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
        }
        QCOMPARE(w.dialogs.last().buttons, ui::Buttons::Ok);
        QCOMPARE(w.dialogs.last().title, title.isEmpty() ? QCoreApplication::applicationName() : title);
        // Closed before the second print, so that whatever closing does to the folder is part of
        // the comparison.
        Module1::CloseDatabase();
        QCOMPARE(folderPrint(folder), before);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestBadFiles::aRefusedSaveKeepsWhatWasTyped_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("message");
    // The text after the blank line is SQLite's own; what stands before it is the program's
    // explanation.
    QTest::newRow("full disk") << Refusal::FullDisk
                               << "The record was not saved: the disk is full. Make room on the disk, then try "
                                  "again.\nWhat you typed is still in the window.\n\ndatabase or disk is full";
    QTest::newRow("another program holds the file")
        << Refusal::AnotherProgram
        << "The record was not saved: another program is writing to the directory file. Wait a moment, then try "
           "again.\nWhat you typed is still in the window.\n\ndatabase is locked";
}

void TestBadFiles::aRefusedSaveKeepsWhatWasTyped()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, message);
    EntryWindow w([](TestDatabase& db) {
        for (int i = 1; i <= 3; ++i)
            db.addRecord({{"Id", i}, {"Nm", QStringLiteral("OLD%1 ").arg(i)}, {"Addres", "A "}});
    });
    if (refusal == Refusal::FullDisk) {
        // The file may not grow: the next page written fails as a full disk does.
        QSqlQuery pages = Module1::DbConnection().run(QStringLiteral("PRAGMA page_count"));
        QVERIFY(pages.next());
        // SQLite keeps this limit per connection, so it has to be set on the one the window saves
        // through. The limit is the present size, and a short record could still fit into pages
        // that have room, which is why the address is so long.
        Module1::DbConnection().run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));
    } else {
        // The save waits this many milliseconds for the lock before it gives up, which keeps the
        // test short.
        Module1::DbConnection().run(QStringLiteral("PRAGMA busy_timeout = 200"));
        // Takes the write lock at once and holds it until the ROLLBACK below. Other connections
        // can still read, but not write.
        w.db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }

    const QString address = longAddress();
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("NEW"));
    w.control<ui::MultiLineTextBox>("TxtAdd")->setText(address);
    w.type("TxtCity", QStringLiteral("C"));
    w.save();
    QVERIFY(!w.dialogs.ended());
    QCOMPARE(w.dialogs.texts(), QStringList{message});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Exclamation);
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->listIndex(), 1);
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("NEW"));
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), address);
    QCOMPARE(w.box("TxtCity")->text(), QStringLiteral("C"));
    // The lock has to go before the second save, which would otherwise be refused like the first.
    if (refusal == Refusal::AnotherProgram)
        w.db.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(w.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The three old names and no fourth: nothing of the refused record was left in the table.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT group_concat(Nm, '|') FROM MstReco ORDER BY Id")).toString(),
        QStringLiteral("OLD1 |OLD2 |OLD3 "));

    // Once the disk takes it, the same window saves the record.
    Module1::DbConnection().run(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    // Takes the refusal off the list, so that the next comparison sees the boxes of the second
    // save alone.
    w.dialogs.clear();
    w.save();
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Save !!"});
    // The new number follows the highest one, 3, so the refused save has used up no number.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 4")).toString(), QStringLiteral("NEW "));
}

void TestBadFiles::readOnlyFileOffersNoSavingInEitherWindow()
{
    EntryWindow w([](TestDatabase& db) {
        fillDirectory(db);
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadUser));
    });
    QVERIFY(w.loaded);
    QVERIFY(!w.control<QPushButton>("CmdSave")->isEnabled());
    w.click("CmdSearchUpdate");
    FrmSearchUpdate* search = nullptr;
    // The Entry window opens the search window itself and the click returns no pointer to it, so
    // it is looked for among the top-level windows. The first one found is kept.
    for (QWidget* window : QApplication::topLevelWidgets())
        search = search ? search : qobject_cast<FrmSearchUpdate*>(window);
    QVERIFY(search);
    auto* save = search->findChild<QPushButton*>(QStringLiteral("Comm_Save"));
    auto* update = search->findChild<QPushButton*>(QStringLiteral("CmdUpdate"));
    QVERIFY(!save->isEnabled());
    QVERIFY(!update->isEnabled());
    // Finding a record, or missing one, offers neither.
    auto* number = search->findChild<ui::TextBox*>(QStringLiteral("TxtGoTo"));
    // Number 1 is in the directory and 4 is not, so both outcomes of a search run, and neither may
    // switch a button on.
    for (const char* serial : {"1", "4"}) {
        number->setText(QString::fromLatin1(serial));
        QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("CmdFind")), Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        QVERIFY(!update->isEnabled());
    }
    // Records are still found and shown.
    QCOMPARE(search->findChild<ui::TextBox*>(QStringLiteral("TxtName"))->text(), QStringLiteral("jke yky "));
    // Said once, at start, for both windows; then the one "Record Not Found !" of number 4.
    QCOMPARE(w.dialogs.texts(),
        (QStringList{
            "The directory file is read-only: records can be found and shown, but not saved.", "Record Not Found !"}));
    delete search;
    QFile::setPermissions(w.db.path(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestBadFiles::aRefusedUpdateKeepsWhatWasTyped()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    const QString before = w.db.scalar(QStringLiteral("SELECT Addres FROM MstReco WHERE Id = 1")).toString();
    QSqlQuery pages = Module1::DbConnection().run(QStringLiteral("PRAGMA page_count"));
    QVERIFY(pages.next());
    // Set after the record has been looked up and its old address read, so that the update is what
    // meets the limit.
    Module1::DbConnection().run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));

    const QString address = longAddress();
    w.control<ui::MultiLineTextBox>("TxtAdd")->setText(address);
    w.click("CmdUpdate");
    QVERIFY(!w.dialogs.ended());
    QCOMPARE(w.dialogs.texts(),
        QStringList{"The record was not updated: the disk is full. Make room on the disk, then try again.\n"
                    "What you typed is still in the window.\n\ndatabase or disk is full"});
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), address);
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("1"));
    // The address read before the update must still be the stored one, so the failed update has
    // left no part of the new text.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Addres FROM MstReco WHERE Id = 1")).toString(), before);

    Module1::DbConnection().run(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    w.dialogs.clear();
    w.click("CmdUpdate");
    // Only the last box is compared, so others may come before it.
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Updated Sucesfully !!"));
    // The text is stored with one blank after it, so it differs from the box's text by that blank.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Addres FROM MstReco WHERE Id = 1")).toString(), address + u' ');
}

// These tests build real widgets, which need the QApplication that QTEST_MAIN makes; the guiless
// macro gives only a QCoreApplication.
QTEST_MAIN(TestBadFiles)
#include "test_badfiles.moc"
