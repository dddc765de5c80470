/*
 * Checks what the photo import and update do to the MstPic table and which message boxes they show
 * on the way. A database test puts rows in directly, queues the answer to the confirmation, calls
 * the procedure, then compares the box texts in order and reads the table back. The answer has to
 * be queued before the call, because the question comes up during it. Building a Photos also opens
 * the program's connection through Module1, unless the test asks for it to stay closed. The filter
 * test stands apart: it needs no database and takes the Open dialog's filter string to pieces.
 */
#include "module1/Module1.h"
#include "photo/PhotoImport.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These texts are compared character for character, so the doubled and trailing spaces are part of
// what is expected.
const QString Confirm = QStringLiteral("Are You Want To Sure ?");
const QString Imported = QStringLiteral("Data Imported Successfully...  1  Records ADDED ");
const QString Updated = QStringLiteral("Photo Updated !! ");

// The message names the serial number and not the chosen path: number 40000 with missing.jpg still
// gives "File [40000.JPG] Not Found in Photo-Export Folder".
QString notFound(qint32 serialNumber)
{
    return QStringLiteral("File [") + QString::number(serialNumber)
        + QStringLiteral(".JPG] Not Found in Photo-Export Folder");
}

// Content that differs from piece to piece, so that pieces out of order or repeated show.
QByteArray pictureBytes(qsizetype size, int seed = 0)
{
    // The buffer may start uninitialized because the loop writes each of its bytes; size 0 gives
    // an empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    // The bytes step by 7 and gain one more per 100000 bytes: with seed 0, byte 0 is 0, byte 1 is
    // 7 and byte 100000 is 97. Another seed shifts the whole content, so two pictures of the same
    // size can be told apart.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 100000 + seed) & 0xff);
    return bytes;
}

enum class Procedure { Import, Update };

// Lets one test body cover both procedures, with the data row choosing which is called.
void run(Procedure procedure, qint32 serialNumber, const QString& path)
{
    if (procedure == Procedure::Import)
        PhotoImport::ImportPhoto(serialNumber, path);
    else
        PhotoImport::UpdatePhoto(serialNumber, path);
}

// The photo table with message boxes of its own and a folder for picture files.
struct Photos {
    // Members are destroyed in reverse order, so the picture folder and the message boxes go
    // before the database.
    TestDatabase db;
    ScriptedDialogs dialogs;
    QTemporaryDir files;

    explicit Photos(bool open = true)
    {
        // The table is created even when the program's connection stays closed, since rows() must
        // still be able to show that nothing was added.
        db.create();
        if (open)
            Module1::OpenDatabase();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when this function returns, so its bytes are on disk before a
        // procedure opens the path. Empty content passes the check too, as 0 bytes written equals
        // size 0, and leaves an empty file.
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    void addPhoto(qint32 code, const QByteArray& bytes)
    {
        // PicLen is set from the same bytes, which keeps the rule that photoOf checks: the length
        // column equals the size of the picture.
        db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)"),
            {code, bytes, qint32(bytes.size())});
    }

    QList<QVariantMap> rows() { return db.rows(QStringLiteral("SELECT Code, Pic, PicLen FROM MstPic ORDER BY Code")); }

    // The photo of code as stored, or nothing when it has no row.
    std::optional<QByteArray> photoOf(qint32 code)
    {
        const QList<QVariantMap> found
            = db.rows(QStringLiteral("SELECT Pic, PicLen FROM MstPic WHERE Code = ?"), {code});
        if (found.isEmpty())
            return std::nullopt;
        // qFail marks the running test as failed but does not leave this function, so the first
        // row is still returned and the caller goes on.
        if (found.size() > 1)
            QTest::qFail("more than one photo row", __FILE__, __LINE__);
        const QByteArray pic = found[0].value("Pic").toByteArray();
        if (found[0].value("PicLen").toLongLong() != pic.size())
            QTest::qFail("PicLen does not match the picture", __FILE__, __LINE__);
        return pic;
    }
};

} // namespace

// Lets data rows carry a Procedure in a column. The macro specializes a Qt template, so it stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Procedure)

class TestPhotoImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its "_data" slot by name: the data slot fills a table and the test
    // then runs once per row.
    void answeringNoDoesNothing_data();
    void answeringNoDoesNothing();
    void importAddsTheRowOfTheGivenNumber_data();
    void importAddsTheRowOfTheGivenNumber();
    void importKeepsAnExistingPhoto_data();
    void importKeepsAnExistingPhoto();
    void fileNotFoundNamesTheNumber_data();
    void fileNotFoundNamesTheNumber();
    void refusedPictureIsNoSuccess_data();
    void refusedPictureIsNoSuccess();
    void updateReplacesThePhotoOfTheGivenNumber_data();
    void updateReplacesThePhotoOfTheGivenNumber();
    void filterMatchesJpegNamesInAnyCase_data();
    void filterMatchesJpegNamesInAnyCase();
};

void TestPhotoImport::answeringNoDoesNothing_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::newRow("import") << Procedure::Import;
    QTest::newRow("update") << Procedure::Update;
}

void TestPhotoImport::answeringNoDoesNothing()
{
    QFETCH(Procedure, procedure);
    // The program's connection stays closed: any query would fail with a message of its own.
    Photos p(false);
    const QString path = p.writeFile(QStringLiteral("pic.jpg"), pictureBytes(5000));
    const Query before = Query::select(QStringLiteral("SELECT 'before'"));
    // A marker in the shared SqlText: if the procedure put a query of its own there before looking
    // at the answer, the comparison at the end would show it.
    Module1::SqlText = before;
    p.dialogs.answerNext(ui::Answer::No);

    run(procedure, 12, path);

    // Comparing the whole list also proves that no second box followed the refusal.
    QCOMPARE(p.dialogs.texts(), QStringList({Confirm}));
    const ui::Message& question = p.dialogs.last();
    QCOMPARE(question.icon, ui::Icon::Question);
    QCOMPARE(question.buttons, ui::Buttons::YesNo);
    // The second of the Yes and No buttons is the default, so pressing Enter by accident does not
    // change a photo.
    QVERIFY(question.secondButtonDefault);
    QCOMPARE(question.title, QCoreApplication::applicationName());
    QCOMPARE(Module1::SqlText.text, before.text);
    QVERIFY(p.rows().isEmpty());
}

void TestPhotoImport::importAddsTheRowOfTheGivenNumber_data()
{
    QTest::addColumn<qint32>("serialNumber");
    QTest::newRow("12") << 12;
    // A number that does not fit a signed 16-bit integer, so a narrowing on the way to the row
    // would show.
    QTest::newRow("past 32767") << 40000;
    // One below the largest qint32, because the test also imports serialNumber + 1, which here is
    // 2147483647; a larger start would overflow.
    QTest::newRow("largest") << 2147483646;
}

void TestPhotoImport::importAddsTheRowOfTheGivenNumber()
{
    QFETCH(qint32, serialNumber);
    Photos p;
    // Another record's photo does not count as this one's.
    p.addPhoto(7, pictureBytes(300, 4));
    // 234567 bytes cover two full stretches of 100000 and a remainder of 34567, so the content
    // offset of pictureBytes changes twice within the file.
    const QByteArray bytes = pictureBytes(234567);
    const QString path = p.writeFile(QStringLiteral("pic.jpg"), bytes);

    p.dialogs.answerNext(ui::Answer::Yes);
    PhotoImport::ImportPhoto(serialNumber, path);
    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, Imported}));
    QCOMPARE(p.dialogs.last().icon, ui::Icon::Information);
    QCOMPARE(p.dialogs.last().title, QCoreApplication::applicationName());
    // An empty optional never equals a byte array, so a missing row fails here just as wrong
    // content does.
    QVERIFY(p.photoOf(serialNumber) == bytes);

    // The same file again for the next number: each run counts its own row.
    p.dialogs.clear();
    p.dialogs.answerNext(ui::Answer::Yes);
    PhotoImport::ImportPhoto(serialNumber + 1, path);
    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, Imported}));
    QVERIFY(p.photoOf(serialNumber + 1) == bytes);
    QVERIFY(p.photoOf(7) == pictureBytes(300, 4));
    // The neighbour 7 and the two imported numbers; a larger count would mean a row was added
    // twice or under another number.
    QCOMPARE(p.rows().size(), 3);
}

void TestPhotoImport::importKeepsAnExistingPhoto_data()
{
    QTest::addColumn<bool>("fileChosen");
    QTest::newRow("file chosen") << true;
    // The photo row is looked for before the file.
    QTest::newRow("no file chosen") << false;
}

void TestPhotoImport::importKeepsAnExistingPhoto()
{
    QFETCH(bool, fileChosen);
    Photos p;
    // The stored photo differs from the offered file in size and in seed, so even a partial
    // overwrite would be noticed.
    p.addPhoto(12, pictureBytes(150000, 2));
    const QString path = fileChosen ? p.writeFile(QStringLiteral("pic.jpg"), pictureBytes(1000)) : QString();

    p.dialogs.answerNext(ui::Answer::Yes);
    PhotoImport::ImportPhoto(12, path);

    // With no file chosen the answer is the same and not "Not Found", which pins the order of the
    // two checks.
    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, QStringLiteral("Photo Already Present in DataBase")}));
    QCOMPARE(p.dialogs.last().icon, ui::Icon::Information);
    QCOMPARE(p.dialogs.last().title, QCoreApplication::applicationName());
    QCOMPARE(p.rows().size(), 1);
    QVERIFY(p.photoOf(12) == pictureBytes(150000, 2));
}

void TestPhotoImport::fileNotFoundNamesTheNumber_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<qint32>("serialNumber");
    QTest::addColumn<QString>("file");
    // An empty name stands for a cancelled choice; the test turns it into a null path.
    QTest::newRow("import, nothing chosen") << Procedure::Import << 12 << "";
    QTest::newRow("import, missing file") << Procedure::Import << 40000 << "missing.jpg";
    QTest::newRow("import, folder") << Procedure::Import << 12 << "folder.jpg";
    QTest::newRow("update, nothing chosen") << Procedure::Update << 12 << "";
    QTest::newRow("update, missing file") << Procedure::Update << 40000 << "missing.jpg";
    QTest::newRow("update, folder") << Procedure::Update << 12 << "folder.jpg";
}

void TestPhotoImport::fileNotFoundNamesTheNumber()
{
    QFETCH(Procedure, procedure);
    QFETCH(qint32, serialNumber);
    QFETCH(QString, file);
    Photos p;
    // The update has a photo to replace; the import a neighbour that must not answer for it.
    const qint32 present = procedure == Procedure::Update ? serialNumber : serialNumber + 1;
    p.addPhoto(present, pictureBytes(2000, 6));
    // The folder is made for each data row, though only two of them name it. It exists on disk
    // under a picture's name, so a bare check for existence would let it through.
    QVERIFY(QDir(p.files.path()).mkdir(QStringLiteral("folder.jpg")));
    const QString path = file.isEmpty() ? QString() : p.files.filePath(file);

    p.dialogs.answerNext(ui::Answer::Yes);
    run(procedure, serialNumber, path);

    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, notFound(serialNumber)}));
    QCOMPARE(p.dialogs.last().icon, ui::Icon::Critical);
    // The title is the same for an update, although nothing is being imported then.
    QCOMPARE(p.dialogs.last().title, QStringLiteral("Import Failed"));
    // Still the one row put in beforehand: a failed import leaves no row behind for its number.
    QCOMPARE(p.rows().size(), 1);
    QVERIFY(p.photoOf(present) == pictureBytes(2000, 6));
}

void TestPhotoImport::refusedPictureIsNoSuccess_data()
{
    QTest::addColumn<Procedure>("procedure");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("namesThePath");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("import, empty") << Procedure::Import << 0 << true << " empty or not found.";
    // One byte over the 660000 that the picture store still accepts.
    QTest::newRow("import, too large") << Procedure::Import << 660001 << false
                                       << "Picture is too large! Take a small Picture";
    QTest::newRow("update, empty") << Procedure::Update << 0 << true << " empty or not found.";
    QTest::newRow("update, too large") << Procedure::Update << 660001 << false
                                       << "Picture is too large! Take a small Picture";
}

void TestPhotoImport::refusedPictureIsNoSuccess()
{
    QFETCH(Procedure, procedure);
    QFETCH(int, size);
    QFETCH(bool, namesThePath);
    QFETCH(QString, refusal);
    Photos p;
    const QByteArray former = pictureBytes(120000, 8);
    // Only the update starts with a photo. An import that found one would stop at "Photo Already
    // Present in DataBase" and never reach the picture check.
    if (procedure == Procedure::Update)
        p.addPhoto(12, former);
    const QString path = p.writeFile(QStringLiteral("refused.jpg"), pictureBytes(size));

    p.dialogs.answerNext(ui::Answer::Yes);
    run(procedure, 12, path);

    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, namesThePath ? path + refusal : refusal}));
    if (procedure == Procedure::Import) {
        // A refused import must not save a row holding just the number, or the good picture below
        // would be turned away as already present.
        QVERIFY(p.rows().isEmpty());
    } else {
        QCOMPARE(p.rows().size(), 1);
        QVERIFY(p.photoOf(12) == former);
    }

    // Nothing stands in the way of a good picture afterwards.
    const QByteArray bytes = pictureBytes(100000, 1);
    p.dialogs.clear();
    p.dialogs.answerNext(ui::Answer::Yes);
    run(procedure, 12, p.writeFile(QStringLiteral("good.jpg"), bytes));
    // The second attempt runs on the same connection and number, so a pending edit or an open
    // recordset left by the refusal would show here.
    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, procedure == Procedure::Import ? Imported : Updated}));
    QVERIFY(p.photoOf(12) == bytes);
}

void TestPhotoImport::updateReplacesThePhotoOfTheGivenNumber_data()
{
    QTest::addColumn<qint32>("serialNumber");
    QTest::newRow("12") << 12;
    QTest::newRow("past 32767") << 70000;
}

void TestPhotoImport::updateReplacesThePhotoOfTheGivenNumber()
{
    QFETCH(qint32, serialNumber);
    Photos p;
    // Four stretches of 100000 are replaced by two. Bytes left over from the old photo would make
    // the stored picture longer than 100001.
    p.addPhoto(serialNumber, pictureBytes(350000, 3));
    // A neighbour under the next number, to show that the update is limited to the one it was
    // given.
    p.addPhoto(serialNumber + 1, pictureBytes(5000, 4));
    // Smaller than the photo it replaces: nothing of the old one may remain.
    const QByteArray bytes = pictureBytes(100001, 5);
    const QString path = p.writeFile(QStringLiteral("new.jpg"), bytes);

    p.dialogs.answerNext(ui::Answer::Yes);
    PhotoImport::UpdatePhoto(serialNumber, path);

    QCOMPARE(p.dialogs.texts(), QStringList({Confirm, Updated}));
    QCOMPARE(p.dialogs.last().icon, ui::Icon::Information);
    QCOMPARE(p.dialogs.last().title, QCoreApplication::applicationName());
    QCOMPARE(p.rows().size(), 2);
    QVERIFY(p.photoOf(serialNumber) == bytes);
    QVERIFY(p.photoOf(serialNumber + 1) == pictureBytes(5000, 4));
}

void TestPhotoImport::filterMatchesJpegNamesInAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a.jpg") << "a.jpg" << true;
    QTest::newRow("B.JPG") << "B.JPG" << true;
    QTest::newRow("c.JpEg") << "c.JpEg" << true;
    QTest::newRow("d.jpeg") << "d.jpeg" << true;
    QTest::newRow("e.Jpg") << "e.Jpg" << true;
    QTest::newRow("a.png") << "a.png" << false;
    QTest::newRow("a.jpg.txt") << "a.jpg.txt" << false;
    QTest::newRow("ajpg") << "ajpg" << false;
    QTest::newRow("a.jpgg") << "a.jpgg" << false;
}

void TestPhotoImport::filterMatchesJpegNamesInAnyCase()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    // One entry, "label (patterns)", as the Open dialog reads it.
    const QString filter = PhotoImport::JpegFilter();
    // Two semicolons separate entries in a Qt file dialog filter, so their absence means there is
    // a single entry.
    QVERIFY(!filter.contains(QStringLiteral(";;")));
    // The label contains parentheses itself, so the greedy first group runs up to the last pair. A
    // filter "X(*.A) (*.b *.c)" would split into the label "X(*.A) " and the patterns "*.b *.c".
    const QRegularExpressionMatch entry = QRegularExpression(QStringLiteral("^(.*)\\(([^()]*)\\)$")).match(filter);
    QVERIFY2(entry.hasMatch(), qPrintable(filter));
    // The label is compared after simplified(), which removes the space before the pattern list.
    QCOMPARE(entry.captured(1).simplified(), QStringLiteral("JPEG files(*.JPG)"));

    const QStringList patterns = entry.captured(2).split(u' ', Qt::SkipEmptyParts);
    QVERIFY(!patterns.isEmpty());
    bool matched = false;
    // One matching pattern is enough. The converted wildcards are anchored, so "*.jpg" does not
    // match "a.jpg.txt" or "a.jpgg". They are also case-sensitive, so "c.JpEg" is matched only if
    // the patterns themselves cover mixed case.
    for (const QString& pattern : patterns)
        matched = matched
            || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
    QCOMPARE(matched, listed);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPhotoImport)
#include "test_photoimport.moc"
