/*
 * Drives the search window's Save, Update and picture buttons as an operator would, then checks
 * the messages shown, the rows in MstReco and MstPic, and the state the window is left in. A test
 * opens a SearchWindow on a test database, queues the answers and files its dialogs will need,
 * fills the boxes and clicks. Queued answers must come before the click, because the dialogs are
 * answered while the click is being handled. The two helpers for pictures write a real JPEG and
 * read back its bytes, so that a stored photo can be compared with its file.
 */
#include "photo/PhotoImport.h"
#include "support/IncompleteEntries.h"
#include "support/SearchWindow.h"
#include "ui/ComboBox.h"
#include "ui/ImageBox.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Prompt = QStringLiteral("%& PkqU® &%");

// A real JPEG file of its own colour, and its bytes.
QString makeJpeg(const QTemporaryDir& dir, const QString& name, Qt::GlobalColor colour)
{
    // The picture is tiny, so its JPEG file is far smaller than the 150000-byte photo that one
    // test replaces.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    // A failed write ends the whole program: QVERIFY returns without a value, so it cannot be used
    // in a function that returns a path.
    if (!image.save(path, "JPG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so the comparison
// with the stored photo is what reports it.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills every field of the window the way an operator does.
void typeRecord(const SearchWindow& w)
{
    // The numbers are list positions, not the ids that get stored: position 2 in cmbCategory2 is
    // expected in the record as CategoryId2 12.
    w.choose("cmbCategory1", 1);
    w.choose("cmbCategory2", 2);
    w.choose("CmbInit", 2);
    // Outer blanks are typed on purpose. The stored name is expected without them but with both
    // inner spaces kept and one space added at the end.
    w.type("TxtName", QStringLiteral("  lhrk  nsoh  "));
    w.type("TxtAdd", QStringLiteral("ch&4 "));
    // Return starts a second line in the address. The blank typed before it must survive in front
    // of the line break.
    QTest::keyClick(w.control("TxtAdd"), Qt::Key_Return);
    QTest::keyClicks(w.control("TxtAdd"), QStringLiteral("x.ks'k uxj"));
    w.type("TxtCity", QStringLiteral("vkxjk"));
    w.type("TxtDist", QStringLiteral("vkxjk"));
    w.type("TxtState", QStringLiteral("mRrj izns'k"));
    // The number boxes get untidy input: "282 001" is to be stored as 282001, "0562" as 562,
    // "12abc" as 12 and "4 5" as 45.
    w.type("TxtPin", QStringLiteral("282 001"));
    w.type("TxtStd", QStringLiteral("0562"));
    w.type("TxtPhone", QStringLiteral("12abc"));
    w.type("TxtMob", QStringLiteral("4 5"));
    w.type("TxtEmail", QStringLiteral(" sita@example.org "));
}

// The least a save takes: a salutation, a name, an address and a city.

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestSearchStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveRefusesIncompleteEntries_data();
    void saveRefusesIncompleteEntries();
    void saveStoresEveryField();
    void saveNumbersFromOneAndPast32767();
    void saveAttachesThePhotoToTheNewRecord();
    void getImageKeepsTheLastGoodChoice();
    void updateWritesTheWindowOverTheRecord();
    void updateReplacesAnExistingPhoto();
    void updateOfAMissingNumber();
    void updateReadsTheWholeNumber_data();
    void updateReadsTheWholeNumber();
};

void TestSearchStore::saveRefusesIncompleteEntries_data()
{
    addIncompleteEntries();
}

void TestSearchStore::saveRefusesIncompleteEntries()
{
    // Each row gives the four entries, the one message expected for them and the control that must
    // have the focus afterwards.
    const IncompleteEntry entry = fetchIncompleteEntry();
    SearchWindow w(fillDirectory);
    w.choose("CmbInit", entry.salutation);
    w.type("TxtName", entry.name);
    w.type("TxtAdd", entry.address);
    w.type("TxtCity", entry.city);
    w.click("Comm_Save");
    // The whole list of messages is compared, so the refusal must come before any question is
    // asked.
    QCOMPARE(w.dialogs.texts(), QStringList{entry.message});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    QCOMPARE(w.focused(), entry.focus);
    // The directory starts with five records, so five here means that nothing was inserted.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 5);
}

void TestSearchStore::saveStoresEveryField()
{
    SearchWindow w(fillDirectory);
    typeRecord(w);
    w.click("Comm_Save");

    // No answer is queued for the question and no picture was chosen. The record is saved all the
    // same, and MstPic stays empty further down.
    QCOMPARE(w.dialogs.texts(), (QStringList{"Are You Want To Sure ?", "Record Save !!"}));
    const ui::Message& question = w.dialogs.shown().first();
    QCOMPARE(question.icon, ui::Icon::Question);
    QCOMPARE(question.buttons, ui::Buttons::YesNo);
    QVERIFY(question.secondButtonDefault);
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);

    // value(0) gives an empty map when there is no such row, so a missing record fails the
    // comparisons below instead of reading past the list.
    const QVariantMap r = w.db.rows(QStringLiteral("SELECT * FROM MstReco WHERE Id = 40001")).value(0);
    QCOMPARE(r.value("Init").toString(), QStringLiteral("Jherh"));
    QCOMPARE(r.value("InitId").toInt(), 2);
    // Text is stored trimmed at both ends with one space added, and the other text columns below
    // follow the same rule.
    QCOMPARE(r.value("Nm").toString(), QStringLiteral("lhrk  nsoh "));
    QCOMPARE(r.value("Addres").toString(), QStringLiteral("ch&4 \nx.ks'k uxj "));
    QCOMPARE(r.value("City").toString(), QStringLiteral("vkxjk "));
    QCOMPARE(r.value("Dist").toString(), QStringLiteral("vkxjk "));
    QCOMPARE(r.value("State").toString(), QStringLiteral("mRrj izns'k "));
    // The numbers are read as doubles. A ten-digit telephone number such as 9876543210 would not
    // fit an int, which ends at 2147483647.
    QCOMPARE(r.value("Pin").toDouble(), 282001.0);
    QCOMPARE(r.value("Std").toDouble(), 562.0);
    QCOMPARE(r.value("Phone").toDouble(), 12.0);
    QCOMPARE(r.value("Mob").toDouble(), 45.0);
    QCOMPARE(r.value("CategoryId1").toInt(), 1);
    QCOMPARE(r.value("CategoryId2").toInt(), 12);
    QCOMPARE(r.value("email").toString(), QStringLiteral("sita@example.org "));
    // A box left empty is stored as the added space alone, not as NULL or an empty string.
    QCOMPARE(r.value("webside").toString(), QStringLiteral(" "));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstPic")).toInt(), 0);

    // Reset for the next entry in the same category.
    QCOMPARE(w.box("TxtName")->text(), QString());
    QCOMPARE(w.box("TxtEmail")->text(), QString());
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->listIndex(), 0);
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory1")->text(), QStringLiteral("lnL;"));
    QCOMPARE(w.control<ui::ComboBox>("cmbCategory2")->text(), QStringLiteral("okf\"kZd"));
    QCOMPARE(w.focused(), QStringLiteral("CmbInit"));
    // The last record is shown as its number, two spaces and the name as stored, trailing space
    // included.
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("40001  lhrk  nsoh "));
    // Save on and Update off is the state for a new entry. After an update of a found record the
    // two are the other way round.
    QVERIFY(w.control<QPushButton>("Comm_Save")->isEnabled());
    QVERIFY(!w.control<QPushButton>("CmdUpdate")->isEnabled());

    // The record is found again by its number, past 32767.
    w.dialogs.clear();
    w.lookUp(QStringLiteral("40001"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("lhrk  nsoh "));
    // The name comes back with its trailing space, the e-mail without it. The lone space stored
    // for the web address therefore shows as an empty box.
    QCOMPARE(w.box("TxtEmail")->text(), QStringLiteral("sita@example.org"));
    QCOMPARE(w.box("TxtWeb")->text(), QString());
}

void TestSearchStore::saveNumbersFromOneAndPast32767()
{
    // No fill function is given, so the store is empty and the first number has to be 1.
    SearchWindow w;
    w.saveLeastRecord();
    // The same record again: saved anyway.
    w.dialogs.answerNext(ui::Answer::Yes);
    w.saveLeastRecord();
    QCOMPARE(w.db.rows(QStringLiteral("SELECT Id FROM MstReco ORDER BY Id")).size(), 2);
    QCOMPARE(w.db.values(QStringLiteral("SELECT Id FROM MstReco ORDER BY Id")), (QStringList{"1", "2"}));
    // Nothing chosen in the sub-category list is stored as its prompt is.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT CategoryId2 FROM MstReco WHERE Id = 1")).toInt(), 0);

    // 32767 is the largest signed 16-bit number. The row goes in directly, so the next save must
    // take one more than the highest number, 32768.
    w.db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (32767, 'x ')"));
    w.dialogs.answerNext(ui::Answer::Yes);
    w.saveLeastRecord();
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT max(Id) FROM MstReco")).toInt(), 32768);
}

void TestSearchStore::saveAttachesThePhotoToTheNewRecord()
{
    // Declared before the window and so destroyed after it: the picture stays on disk for as long
    // as the window can read it.
    QTemporaryDir pictures;
    const QString photo = makeJpeg(pictures, QStringLiteral("sita.JPG"), Qt::red);
    SearchWindow w(fillDirectory);
    w.dialogs.chooseNextFile(photo);
    w.click("CmdGetImage");
    QCOMPARE(w.dialogs.filters(), QStringList{PhotoImport::JpegFilter()});
    QVERIFY(!w.control<ui::ImageBox>("Picture1")->pixmap().isNull());
    // A good picture is taken without a message, so the list compared after the save holds only
    // what the save itself showed.
    QVERIFY(w.dialogs.shown().isEmpty());

    typeRecord(w);
    // Yes is what gets the photo stored. The save without a queued answer left MstPic empty.
    w.dialogs.answerNext(ui::Answer::Yes);
    w.click("Comm_Save");
    // The order matters: the photo is reported before the record's own closing message.
    QCOMPARE(w.dialogs.texts(),
        (QStringList{"Are You Want To Sure ?", "Data Imported Successfully...  1  Records ADDED ", "Record Save !!"}));
    const QList<QVariantMap> photos = w.db.rows(QStringLiteral("SELECT Code, Pic, PicLen FROM MstPic"));
    QCOMPARE(photos.size(), 1);
    QCOMPARE(photos[0].value("Code").toInt(), 40001);
    // The photo must be the file's bytes unchanged, not the shown picture encoded again, which
    // could differ in every byte.
    QCOMPARE(photos[0].value("Pic").toByteArray(), bytesOf(photo));
    QCOMPARE(photos[0].value("PicLen").toInt(), int(QFile(photo).size()));

    // The picture stays chosen: the next save offers it for the next record.
    QVERIFY(!w.control<ui::ImageBox>("Picture1")->pixmap().isNull());
    w.dialogs.clear();
    w.dialogs.answerNext(ui::Answer::Yes);
    w.saveLeastRecord();
    // No second file was chosen, so the row for 40002 can only come from the picture kept since
    // the first save.
    QCOMPARE(w.db.values(QStringLiteral("SELECT Code FROM MstPic ORDER BY Code")), (QStringList{"40001", "40002"}));
}

void TestSearchStore::getImageKeepsTheLastGoodChoice()
{
    QTemporaryDir pictures;
    const QString photo = makeJpeg(pictures, QStringLiteral("a.jpeg"), Qt::blue);
    // The name passes a JPEG filter but the content is plain text, so only an attempt to decode it
    // can tell.
    const QString notAPicture = pictures.filePath(QStringLiteral("notes.jpg"));
    {
        // The inner block closes the file at its end, so the text is written out before the window
        // tries to read it.
        QFile file(notAPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    SearchWindow w(fillDirectory);
    // No file is queued, which stands for a file dialog closed without a choice.
    w.click("CmdGetImage");
    QCOMPARE(w.dialogs.texts(), QStringList{"Select the First Jpeg file"});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);
    QVERIFY(w.control<ui::ImageBox>("Picture1")->pixmap().isNull());

    w.dialogs.chooseNextFile(photo);
    w.click("CmdGetImage");
    // The picture is kept as a QImage because QImage can be compared by its pixels, while QPixmap
    // has no such comparison.
    const QImage shown = w.control<ui::ImageBox>("Picture1")->pixmap().toImage();
    w.dialogs.clear();
    w.dialogs.chooseNextFile(notAPicture);
    w.click("CmdGetImage");
    QCOMPARE(w.dialogs.shown().size(), 1);
    QVERIFY(w.dialogs.last().text.contains(notAPicture));
    QCOMPARE(w.control<ui::ImageBox>("Picture1")->pixmap().toImage(), shown);

    // Closing the dialog keeps the earlier choice too; the import uses the good file.
    w.click("CmdGetImage");
    w.dialogs.clear();
    // Finding a record must not drop the chosen picture: the update below stores it under this
    // record's number.
    w.lookUp(QStringLiteral("2"));
    w.dialogs.answerNext(ui::Answer::Yes);
    w.click("CmdUpdate");
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic WHERE Code = 2")).toByteArray(), bytesOf(photo));
}

void TestSearchStore::updateWritesTheWindowOverTheRecord()
{
    SearchWindow w(fillDirectory);
    // The lookup fills the window first, so boxes left alone, such as the city, are written back
    // with their old values.
    w.lookUp(QStringLiteral("2"));
    w.retype("TxtName", QStringLiteral("SHYAM"));
    w.retype("TxtMob", QStringLiteral("98 76"));
    w.box("TxtEmail")->clear();
    // Update does not validate: the prompt salutation is stored as it stands, the Latin list's
    // since record 2 is Latin.
    w.choose("CmbInit", 0);
    w.click("CmdUpdate");

    QCOMPARE(w.dialogs.texts(), (QStringList{"Are You Want To Sure ?", "Record Updated Sucesfully !!"}));
    QCOMPARE(w.dialogs.last().title, QStringLiteral("Update Record"));
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);
    const QVariantMap r = w.db.rows(QStringLiteral("SELECT * FROM MstReco WHERE Id = 2")).value(0);
    QCOMPARE(r.value("Nm").toString(), QStringLiteral("SHYAM "));
    QCOMPARE(r.value("Mob").toDouble(), 9876.0);
    QCOMPARE(r.value("Init").toString(), QStringLiteral("<-Select Init->"));
    QCOMPARE(r.value("InitId").toInt(), 0);
    QCOMPARE(r.value("email").toString(), QStringLiteral(" "));
    QCOMPARE(r.value("City").toString(), QStringLiteral("NEW DELHI "));
    // An update must neither add a row nor reach beyond its own number, so the count and the name
    // in record 1 are checked as well.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 5);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 1")).toString(), QStringLiteral("jke yky "));

    // Shown again as stored, Update still offered; the Last Record box stays empty.
    QCOMPARE(w.box("TxtGoTo")->text(), QStringLiteral("2"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("SHYAM "));
    QCOMPARE(w.box("TxtLast")->text(), QString());
    QVERIFY(w.control<QPushButton>("CmdUpdate")->isEnabled());
    // The record is still the current one after the update, so Save stays off and cannot store it
    // a second time under a new number.
    QVERIFY(!w.control<QPushButton>("Comm_Save")->isEnabled());
}

void TestSearchStore::updateReplacesAnExistingPhoto()
{
    QTemporaryDir pictures;
    const QString photo = makeJpeg(pictures, QStringLiteral("new.JPG"), Qt::green);
    // The record starts with a photo much larger than the new one, so any old bytes or an old
    // length left behind would show in the checks.
    SearchWindow w([](TestDatabase& db) {
        fillDirectory(db);
        db.exec(
            QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (1, ?, 150000)"), {QByteArray(150000, '\0')});
    });
    w.dialogs.chooseNextFile(photo);
    w.click("CmdGetImage");
    w.lookUp(QStringLiteral("1"));
    w.dialogs.answerNext(ui::Answer::Yes);
    w.click("CmdUpdate");
    // Replacing a photo has its own message, different from the one for a first photo.
    QCOMPARE(w.dialogs.texts(),
        (QStringList{"Are You Want To Sure ?", "Photo Updated !! ", "Record Updated Sucesfully !!"}));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstPic")).toInt(), 1);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pic FROM MstPic")).toByteArray(), bytesOf(photo));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT PicLen FROM MstPic")).toInt(), int(QFile(photo).size()));
}

void TestSearchStore::updateOfAMissingNumber()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    // Only the number is changed, without a lookup, so the window still holds record 1 when Update
    // is pressed for a number that is not stored.
    w.retype("TxtGoTo", QStringLiteral("4"));
    w.click("CmdUpdate");
    // One click tells it twice. Afterwards the window is empty and ready for a new entry, and no
    // record was added for number 4.
    QCOMPARE(w.dialogs.texts(), (QStringList{"Record Not Found !", "Record Not Found !"}));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 5);
    QCOMPARE(w.box("TxtName")->text(), QString());
    QVERIFY(w.control<QPushButton>("Comm_Save")->isEnabled());
    QVERIFY(!w.control<QPushButton>("CmdUpdate")->isEnabled());
}

void TestSearchStore::updateReadsTheWholeNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    // The rows cover how the number box is read. Blanks are ignored and fractions rounded, so
    // "1.4" means record 1, while "1abc" is refused as a whole, unlike the telephone box, which
    // keeps the digits before the letters.
    QTest::newRow("spaces around") << " 1 " << true;
    // 0.5 lies midway between 0 and 1 and goes to the even 0. That is a valid number without a
    // record, so its message differs from that of the refused texts.
    QTest::newRow("rounds half to even") << "0.5" << false;
    QTest::newRow("rounds to one") << "1.4" << true;
    QTest::newRow("letters after") << "1abc" << false;
    QTest::newRow("past 32 bits") << "99999999999" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSearchStore::updateReadsTheWholeNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, written);
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    w.retype("TxtName", QStringLiteral("u;k uke"));
    w.retype("TxtGoTo", typed);
    w.click("CmdUpdate");
    // Record 1 is read whatever was typed, so a number misread as 1 would show up as a changed
    // name.
    const QString stored = w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 1")).toString();
    QCOMPARE(stored, written ? QStringLiteral("u;k uke ") : QStringLiteral("jke yky "));
    if (!written) {
        // Only the first message is compared, since a number that is not found can bring up more
        // than one.
        QCOMPARE(w.dialogs.texts().first(),
            typed == QStringLiteral("0.5") ? QStringLiteral("Record Not Found !") : QStringLiteral("Enter No."));
        QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    }
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included after
// it.
QTEST_MAIN(TestSearchStore)
#include "test_searchstore.moc"
