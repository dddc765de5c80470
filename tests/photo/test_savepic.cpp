/*
 * Checks how SavePic::StorePicture puts a picture file into the Pic and PicLen fields of a
 * recordset's row, and which boxes it shows when it can't. StorePicture does not save the row: the
 * caller prepares it with addNew or a query, and calls update afterwards. The helpers in Store
 * play that caller and save even after a failure, so the tests can see whether a field was
 * touched. Results are then read straight from MstPic through TestDatabase, past the recordset
 * layer. The sizes chosen lie around pieces of 100000 bytes and the limit of 660000.
 */
#include "data/Queries.h"
#include "data/RecordError.h"
#include "module1/Module1.h"
#include "photo/SavePic.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

// Content that differs from piece to piece, so that pieces out of order or repeated show.
QByteArray pictureBytes(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Seed 0 gives 0, 7, 14 and so on, with byte 100000 being 97 and byte 200000 being 194, so the
    // pieces start differently and swapping them changes the content.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 100000 + seed) & 0xff);
    return bytes;
}

// Stops the whole program if the file can't be written in full, because a short file would make
// the later size checks meaningless. The file is closed on return, before its path is used.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A picture store with its own database and message boxes, and a folder for picture files.
struct Store {
    TestDatabase db;
    ScriptedDialogs dialogs;
    QTemporaryDir files;

    // The connection is opened after the members exist, since the database and the message boxes
    // have to be in place first.
    Store() { Module1::OpenDatabase(); }

    void addPhoto(qint32 code, const QByteArray& bytes)
    {
        // Inserts by SQL and not through StorePicture, so a former photo does not depend on the
        // code under test.
        db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)"),
            {code, bytes, qint32(bytes.size())});
    }

    // Stores into a new row of code as the import does, and saves the row whatever happened.
    bool storeIntoNewRow(qint32 code, const QString& path)
    {
        // value() throws if the recordset could not be opened, which ends the test here and not
        // later with a misleading result.
        Recordset set = Module1::OpenRecordset(Queries::appendPhoto()).value();
        set.addNew();
        const bool stored = SavePic::StorePicture(set, path);
        // The number is set after the picture, so StorePicture sees a new row that has no Code
        // yet. After a refusal the saved row holds the number alone.
        set.setValue(QStringLiteral("Code"), code);
        set.update();
        return stored;
    }

    // Stores into the existing photo row of code, and saves the row whatever happened.
    bool storeIntoRowOf(qint32 code, const QString& path)
    {
        // The query already places the set on the row of code, so neither addNew nor a new Code is
        // needed here.
        Recordset set = Module1::OpenRecordset(Queries::photoOf(code)).value();
        const bool stored = SavePic::StorePicture(set, path);
        set.update();
        return stored;
    }

    QList<QVariantMap> photos()
    {
        // Sorted by Code, which lets the tests rely on photos[0] being 12 and photos[1] being 13.
        return db.rows(QStringLiteral("SELECT Code, Pic, PicLen FROM MstPic ORDER BY Code"));
    }
};

} // namespace

// Each test builds its own Store, so rows and boxes do not carry over from one data row to the
// next.
class TestSavePic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storesTheFileByteForByte_data();
    void storesTheFileByteForByte();
    void refusesEmptyAndTooLargeFiles_data();
    void refusesEmptyAndTooLargeFiles();
    void replacedPhotoKeepsOnlyTheNewBytes();
    void trimsSpacesAroundThePath();
    void failuresShowTheErrorBox_data();
    void failuresShowTheErrorBox();
};

void TestSavePic::storesTheFileByteForByte_data()
{
    QTest::addColumn<int>("size");
    // The sizes sit on both sides of the piece boundary: 99999 is one short piece, 100001 is a
    // whole piece and a single byte, and 200000 must not end in an extra piece. 660000 makes six
    // whole pieces and one of 60000.
    QTest::newRow("1 byte") << 1;
    QTest::newRow("just under a piece") << 99999;
    QTest::newRow("one whole piece") << 100000;
    QTest::newRow("one byte and a piece") << 100001;
    QTest::newRow("two whole pieces") << 200000;
    QTest::newRow("largest") << 660000;
}

void TestSavePic::storesTheFileByteForByte()
{
    QFETCH(int, size);
    Store s;
    const QByteArray bytes = pictureBytes(size);
    QVERIFY(s.storeIntoNewRow(12, writeFile(s.files, QStringLiteral("pic.jpg"), bytes)));

    // Success is silent; the return value alone reports it.
    QVERIFY(s.dialogs.shown().isEmpty());
    const QList<QVariantMap> photos = s.photos();
    QCOMPARE(photos.size(), 1);
    QCOMPARE(photos[0].value("Code").toInt(), 12);
    QCOMPARE(photos[0].value("PicLen").toInt(), size);
    const QByteArray stored = photos[0].value("Pic").toByteArray();
    // The sizes are compared first because a mismatch then prints both numbers, while the content
    // check below can only say that it failed.
    QCOMPARE(stored.size(), bytes.size());
    QVERIFY(stored == bytes);
}

void TestSavePic::refusesEmptyAndTooLargeFiles_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("namesThePath");
    QTest::addColumn<QString>("message");
    // The text for an empty file starts with its path, while the one for a large file stands
    // alone; namesThePath tells the test which to build.
    QTest::newRow("empty") << 0 << true << " empty or not found.";
    QTest::newRow("one byte over the largest") << 660001 << false << "Picture is too large! Take a small Picture";
}

void TestSavePic::refusesEmptyAndTooLargeFiles()
{
    QFETCH(int, size);
    QFETCH(bool, namesThePath);
    QFETCH(QString, message);
    Store s;
    const QByteArray former = pictureBytes(150000, 3);
    s.addPhoto(12, former);
    const QString path = writeFile(s.files, QStringLiteral("pic.jpg"), pictureBytes(size));

    // On a new row and on a row that holds a photo: neither field is touched.
    QVERIFY(!s.storeIntoNewRow(13, path));
    QVERIFY(!s.storeIntoRowOf(12, path));

    const QString text = namesThePath ? path + message : message;
    // One box per attempt, with the same text for the new row and for the existing one.
    QCOMPARE(s.dialogs.texts(), QStringList({text, text}));
    for (const ui::Message& shown : s.dialogs.shown()) {
        QCOMPARE(shown.icon, ui::Icon::Exclamation);
        QCOMPARE(shown.buttons, ui::Buttons::Ok);
        QCOMPARE(shown.title, QStringLiteral("Invalid"));
    }
    const QList<QVariantMap> photos = s.photos();
    QCOMPARE(photos.size(), 2);
    QVERIFY(photos[0].value("Pic").toByteArray() == former);
    QCOMPARE(photos[0].value("PicLen").toInt(), 150000);
    QCOMPARE(photos[1].value("Code").toInt(), 13);
    // Null and not merely empty: StorePicture has to refuse before it writes a first piece or a
    // length of 0.
    QVERIFY(photos[1].value("Pic").isNull());
    QVERIFY(photos[1].value("PicLen").isNull());
}

void TestSavePic::replacedPhotoKeepsOnlyTheNewBytes()
{
    Store s;
    s.addPhoto(12, pictureBytes(350000, 5));
    s.addPhoto(13, pictureBytes(2000, 9));
    // Appending to the old photo would give 450001 bytes, and overwriting it without cutting it
    // off would leave 350000; only a real replacement gives 100001.
    const QByteArray bytes = pictureBytes(100001, 1);
    QVERIFY(s.storeIntoRowOf(12, writeFile(s.files, QStringLiteral("new.jpg"), bytes)));

    QVERIFY(s.dialogs.shown().isEmpty());
    const QList<QVariantMap> photos = s.photos();
    QCOMPARE(photos.size(), 2);
    QCOMPARE(photos[0].value("Code").toInt(), 12);
    QCOMPARE(photos[0].value("PicLen").toInt(), 100001);
    QCOMPARE(photos[0].value("Pic").toByteArray().size(), 100001);
    QVERIFY(photos[0].value("Pic").toByteArray() == bytes);
    // The row of 13 shows that the new bytes went to the selected photo alone.
    QVERIFY(photos[1].value("Pic").toByteArray() == pictureBytes(2000, 9));
}

void TestSavePic::trimsSpacesAroundThePath()
{
    Store s;
    const QByteArray bytes = pictureBytes(123456);
    const QString picture = writeFile(s.files, QStringLiteral("pic.jpg"), bytes);
    const QString empty = writeFile(s.files, QStringLiteral("empty.jpg"), {});

    // Two spaces in front and three behind: untrimmed, this path would name no existing file.
    QVERIFY(s.storeIntoNewRow(12, QStringLiteral("  ") + picture + QStringLiteral("   ")));
    QVERIFY(s.dialogs.shown().isEmpty());
    // value(0) yields an empty map when there is no row, so a missing photo fails the check and
    // does not stop the program.
    QVERIFY(s.photos().value(0).value("Pic").toByteArray() == bytes);

    QVERIFY(!s.storeIntoNewRow(13, QStringLiteral(" ") + empty + QStringLiteral(" ")));
    // The message holds the path without the added spaces, so the trimmed path is used for the
    // text as well as for opening the file.
    QCOMPARE(s.dialogs.texts(), QStringList({empty + QStringLiteral(" empty or not found.")}));
}

void TestSavePic::failuresShowTheErrorBox_data()
{
    // The recordset the picture goes into, and the file.
    QTest::addColumn<QString>("recordset");
    // A keyword and not a real name; the test turns it into a path inside its temporary folder.
    QTest::addColumn<QString>("file");
    // The Code of the current row as the box shows it, left blank when no number can be read from
    // the row.
    QTest::addColumn<QString>("folio");
    // Tells whether the "empty or not found" box follows the error box. It does after a file
    // error, since no picture came out of the file, but not after an error of the record layer.
    QTest::addColumn<bool>("thenEmpty");
    // File errors carry the system's errno; the record layer's its own numbers.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    // The folio is blank because the new row has not been given its Code. The errno constants are
    // cast because a data value must have exactly the type of its column.
    QTest::newRow("missing file, new row") << "new row"
                                           << "missing"
                                           << "" << true << qint64(ENOENT) << "The picture file was not found.";
    QTest::newRow("missing file, photo row") << "photo row"
                                             << "missing"
                                             << "12" << true << qint64(ENOENT) << "The picture file was not found.";
    QTest::newRow("folder, photo row") << "photo row"
                                       << "folder"
                                       << "12" << true << qint64(EISDIR)
                                       << "The picture path names a folder, not a file.";
    QTest::newRow("unreadable file, photo row")
        << "photo row"
        << "unreadable"
        << "12" << true << qint64(EACCES) << "The picture file may not be read: permission denied.";
    // The table's single row is 12 and Code is among the selected columns, so the folio can be
    // named although Pic is missing.
    QTest::newRow("Pic refuses the piece")
        << "without Pic"
        << "picture"
        << "12" << false << RecordError::UnknownField << "The record has no field named Pic.";
    QTest::newRow("PicLen refuses the length")
        << "without PicLen"
        << "picture"
        << "12" << false << RecordError::UnknownField << "The record has no field named PicLen.";
    // No photo has the number 99, so the set opens without a row and there is no Code to show.
    QTest::newRow("no current row") << "no row"
                                    << "picture"
                                    << "" << false << RecordError::NoCurrentRecord << "There is no current record.";
}

void TestSavePic::failuresShowTheErrorBox()
{
    QFETCH(QString, recordset);
    QFETCH(QString, file);
    QFETCH(QString, folio);
    QFETCH(bool, thenEmpty);
    QFETCH(qint64, number);
    QFETCH(QString, description);
    Store s;
    s.addPhoto(12, pictureBytes(10));

    // Held in an optional because each case opens a different recordset, and there is none until a
    // branch has been taken.
    std::optional<Recordset> set;
    if (recordset == "new row") {
        set = Module1::OpenRecordset(Queries::appendPhoto());
        set->addNew();
    } else if (recordset == "photo row") {
        set = Module1::OpenRecordset(Queries::photoOf(12));
    } else if (recordset == "without Pic") {
        set = Module1::OpenRecordset(Query::select(QStringLiteral("SELECT Code, PicLen FROM MstPic")));
    } else if (recordset == "without PicLen") {
        set = Module1::OpenRecordset(Query::select(QStringLiteral("SELECT Code, Pic FROM MstPic")));
    } else {
        set = Module1::OpenRecordset(Queries::photoOf(99));
    }
    // A set without rows, as for number 99, still counts as opened. In that case the failure has
    // to come from StorePicture itself.
    QVERIFY(set.has_value());

    QString path;
    if (file == "missing") {
        path = s.files.filePath(QStringLiteral("missing.jpg"));
    } else if (file == "unreadable") {
        // File permissions do not stop the superuser from reading, so the expected EACCES could
        // not occur.
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        path = writeFile(s.files, QStringLiteral("locked.jpg"), pictureBytes(10));
        // Leaves the owner only the right to write, so the file exists and has a size but can't be
        // opened for reading.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else if (file == "folder") {
        path = s.files.filePath(QStringLiteral("folder.jpg"));
        QVERIFY(QDir(s.files.path()).mkdir(QStringLiteral("folder.jpg")));
    } else {
        // Two whole pieces and a half: the file is sound, so the failure comes from the recordset.
        path = writeFile(s.files, QStringLiteral("pic.jpg"), pictureBytes(250000));
    }

    // Failures of both kinds come back as false, with no exception reaching the caller.
    QVERIFY(!SavePic::StorePicture(*set, path));

    QCOMPARE(s.dialogs.shown().size(), thenEmpty ? 2 : 1);
    const ui::Message& box = s.dialogs.shown().first();
    QCOMPARE(box.icon, ui::Icon::Exclamation);
    QCOMPARE(box.buttons, ui::Buttons::Ok);
    // The error number appears twice, as the box's title and again in its text.
    QCOMPARE(box.title, QString::number(number));
    // For a missing file and row 12 on Linux, where ENOENT is 2, the text reads "Folio No.: 12 ",
    // a line break, then "Error No.: 2 The picture file was not found."
    QCOMPARE(box.text,
        QStringLiteral("Folio No.: ") + folio + QStringLiteral(" \r\nError No.: ") + QString::number(number) + u' '
            + description);
    if (thenEmpty) {
        // The order matters: the error box comes first and gives the cause, then the general
        // notice.
        const ui::Message& empty = s.dialogs.shown().last();
        QCOMPARE(empty.text, path + QStringLiteral(" empty or not found."));
        QCOMPARE(empty.icon, ui::Icon::Exclamation);
        QCOMPARE(empty.title, QStringLiteral("Invalid"));
    }
    if (recordset == "photo row") {
        // Saved anyway, the row keeps its former photo.
        set->update();
        QVERIFY(s.photos().value(0).value("Pic").toByteArray() == pictureBytes(10));
        // The length is checked along with the picture, since a PicLen reset to 0 before the file
        // was opened would no longer fit the photo that stayed.
        QCOMPARE(s.photos().value(0).value("PicLen").toInt(), 10);
    }
}

// Supplies main for this test class. The moc output follows because the class is declared in this
// source file.
QTEST_MAIN(TestSavePic)
#include "test_savepic.moc"
