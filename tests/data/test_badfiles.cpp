#include "module1/Module1.h"
#include "support/EntryWindow.h"
#include "ui/ComboBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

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
    entries.sort();
    for (const QString& entry : entries) {
        hash.addData(entry.toUtf8());
        QFile file(entry);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

void damage(TestDatabase& db, Damage kind)
{
    const QString folder = QFileInfo(db.path()).absolutePath();
    auto writeFile = [&](const QByteArray& bytes) {
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    switch (kind) {
    case Damage::NotADatabase:
        writeFile(QByteArray("Name,Phone\nRAM,12345\n").repeated(50));
        break;
    case Damage::Truncated: {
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
        writeFile({});
        break;
    case Damage::NoTables:
        db.exec(QStringLiteral("DROP TABLE MstReco"));
        break;
    case Damage::ReadOnlyFile:
        db.addRecord({{"Id", 1}, {"Nm", "KEPT "}});
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadUser));
        break;
    case Damage::FolderInItsPlace:
        QVERIFY(QFile::remove(db.path()));
        QVERIFY(QDir().mkdir(db.path()));
        break;
    case Damage::ReadOnlyFolder:
        db.addRecord({{"Id", 1}, {"Nm", "KEPT "}});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Damage::ReadOnlyFolderNoFile:
        QVERIFY(QFile::remove(db.path()));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        break;
    }
}

} // namespace

class TestBadFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leavesABadFileAlone_data();
    void leavesABadFileAlone();
    void aFullDiskLosesNothing();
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
    QTest::newRow("cut inside its last page")
        << Damage::CutInItsLastPage << false
        << "The directory file could not be opened: the file is damaged.\n\nthe database file is shorter than its header says"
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
    QTest::newRow("read-only file") << Damage::ReadOnlyFile << true
                                    << "The directory file could not be written: the file or its folder is "
                                       "read-only.\n\nattempt to write a readonly database"
                                    << "";
    QTest::newRow("read-only folder") << Damage::ReadOnlyFolder << true
                                      << "The directory file could not be written: the file or its folder is "
                                         "read-only.\n\nattempt to write a readonly database"
                                      << "";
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
        EntryWindow w([&](TestDatabase& db) {
            damage(db, kind);
            folder = QFileInfo(db.path()).absolutePath();
            before = folderPrint(folder);
        });
        QCOMPARE(w.loaded, opens);
        if (opens) {
            QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("1  KEPT "));
            w.chooseSalutation(1);
            w.type("TxtName", QStringLiteral("NEW"));
            w.type("TxtAdd", QStringLiteral("A"));
            w.type("TxtCity", QStringLiteral("C"));
            w.save();
        }
        QVERIFY(w.dialogs.ended());
        QCOMPARE(w.dialogs.shown().size(), 1);
        QVERIFY2(w.dialogs.last().text.startsWith(message), qPrintable(w.dialogs.last().text));
        QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
        QCOMPARE(w.dialogs.last().buttons, ui::Buttons::Ok);
        QCOMPARE(w.dialogs.last().title, title.isEmpty() ? QCoreApplication::applicationName() : title);
        Module1::CloseDatabase();
        QCOMPARE(folderPrint(folder), before);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestBadFiles::aFullDiskLosesNothing()
{
    EntryWindow w([](TestDatabase& db) {
        for (int i = 1; i <= 3; ++i)
            db.addRecord({{"Id", i}, {"Nm", QStringLiteral("OLD%1 ").arg(i)}, {"Addres", "A "}});
    });
    // The file may not grow: the next page written fails as a full disk does.
    QSqlQuery pages = Module1::DbConnection().run(QStringLiteral("PRAGMA page_count"));
    QVERIFY(pages.next());
    Module1::DbConnection().run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));

    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("NEW"));
    w.control<ui::MultiLineTextBox>("TxtAdd")->setText(QString(200000, u'A'));
    w.type("TxtCity", QStringLiteral("C"));
    w.save();
    QVERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.texts(),
        QStringList{"The directory file could not be written: the disk is full.\n\ndatabase or disk is full"});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    QCOMPARE(w.dialogs.last().title, QCoreApplication::applicationName());
    Module1::CloseDatabase();

    QCOMPARE(w.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT group_concat(Nm, '|') FROM MstReco ORDER BY Id")).toString(),
        QStringLiteral("OLD1 |OLD2 |OLD3 "));
}

QTEST_MAIN(TestBadFiles)
#include "test_badfiles.moc"
