/*
 * Exports small throwaway databases to real CSV and vCard files and compares what comes back with
 * what was stored. Records are built in their stored form, trailing spaces included, and inserted
 * through TestDatabase; exportTo runs the exporter on a connection of its own, and readExportBack
 * parses the written file into JSON that the tests query. Expected values are therefore the
 * exported form: trimmed, converted to Devanagari where the record is Kruti Dev, and unescaped by
 * the reader. Failures and cancels are judged by what remains in the output folder. Each test
 * makes its own database and temporary folder, so none depends on another having run.
 */
#include "data/Connection.h"
#include "data/Selection.h"
#include "exchange/Export.h"
#include "support/ExportReadBack.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using exchange::ExportFormat;
using exchange::ExportOptions;

namespace {

// A Latin record as the Entry window stores it, every text with its one trailing space.
QVariantMap latinRecord(qint64 serialNumber)
{
    // The numbers are doubles, so an STD code has no leading zero here: 141 has to come out of a
    // card as 0141. The address breaks its line with a bare LF, which lets the CSV test tell it
    // from the CR LF that ends a row. Category ids of 0 match no row of addCategories.
    return {{"Id", serialNumber}, {"Init", "MR. "}, {"InitId", 1}, {"Nm", "RAM KUMAR SHARMA "},
        {"Addres", "12 MAIN ROAD\nNEAR TEMPLE "}, {"City", "JAIPUR "}, {"Dist", "JAIPUR "}, {"State", "RAJASTHAN "},
        {"Pin", 302001.0}, {"Std", 141.0}, {"Phone", 2345678.0}, {"Mob", 9876543210.0}, {"CategoryId1", 0},
        {"CategoryId2", 0}, {"email", "ram@example.com "}, {"webside", "www.example.com "}};
}

// A Kruti Dev 010 record as the Search and Update window stores it.
QVariantMap krutiRecord(qint64 serialNumber)
{
    // Kruti Dev text is Latin characters standing for Devanagari shapes, so "jke yky " has to
    // export as राम लाल. The e-mail and web site are real Latin text within the same record and
    // must escape that conversion. Std and Phone hold the 0 of an empty box. The keys are the same
    // as in latinRecord, so this map inserted over a Latin one replaces it entirely.
    return {{"Id", serialNumber}, {"Init", "Jh "}, {"InitId", 1}, {"Nm", "jke yky "}, {"Addres", "xkWa/kh ekxZ "},
        {"City", "y[kuÅ "}, {"Dist", "y[kuÅ "}, {"State", "mRrj izns'k "}, {"Pin", 226001.0}, {"Std", 0.0},
        {"Phone", 0.0}, {"Mob", 9123456789.0}, {"CategoryId1", 1}, {"CategoryId2", 1}, {"email", "jke@example.com "},
        {"webside", "jke.example.com "}};
}

// One row serves both lookups: Id 1 gives the category and Id2 1 the sub-category, so a record
// needs 1 in both of its category fields to get both texts. The semicolon in 'lnL; ' is a Kruti
// Dev letter, the य that ends सदस्य, not a separator.
void addCategories(TestDatabase& db)
{
    db.exec(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (1, 'lnL; ', 1, 'vkthou ')"));
}

// The default Selection narrows nothing, so the tests expect every record they added. Rows have to
// be committed before this call, because the export reads through the connection opened here and
// not through the one that wrote them. ExportError passes through to the caller.
exchange::ExportSummary exportTo(
    TestDatabase& db, const ExportOptions& options, const QString& path, exchange::ExportProgress* progress = nullptr)
{
    Connection connection;
    connection.open(db.path());
    return exchange::exportRecords(connection, Selection{}, options, path, progress);
}

// Compares serial numbers as text, as the CSV reader hands them over. An absent row gives an empty
// object whose fields all read as empty strings, so a test that expects an empty field must first
// check that the column is there.
QJsonObject rowOf(const QJsonObject& csv, qint64 serialNumber)
{
    for (const QJsonValue row : csv.value("rows").toArray()) {
        if (row.toObject().value("Serial").toString() == QString::number(serialNumber))
            return row.toObject();
    }
    return {};
}

// The size is also the seed, so the same size gives the same bytes each time and a test can
// rebuild the expected photo instead of keeping it. Sizes below 2 are not allowed, since the first
// two bytes are overwritten.
QByteArray jpegBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    // FF D8 is the marker that opens a JPEG. The rest is noise, which is enough because the tests
    // compare bytes and decode no picture.
    bytes[0] = char(0xFF);
    bytes[1] = char(0xD8);
    return bytes;
}

// PicLen is taken from the photo itself, so the stored length and the stored bytes agree.
void addPhoto(TestDatabase& db, qint64 serialNumber, const QByteArray& photo)
{
    db.exec(
        QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (?, ?, ?)"), {serialNumber, photo, photo.size()});
}

// Hidden entries and folders are listed too, so that a leftover temporary file or an empty photo
// folder shows up in the comparison. A folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Asks for a cancel once the reported progress reaches a given number of records. Until the first
// advanced call the count is 0, so any positive limit lets the export begin.
class CancelAfter final : public exchange::ExportProgress {
public:
    explicit CancelAfter(qint64 records)
        : m_records(records)
    {
    }
    void started(qint64 total) override { m_total = total; }
    void advanced(qint64 done) override { m_done = done; }
    bool cancelled() const override { return m_done >= m_records; }
    // Public for the test to read after the export; -1 means that started was never called.
    qint64 m_total = -1;

private:
    qint64 m_records;
    qint64 m_done = 0;
};

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a test with its rows by
// name: a slot ending in _data feeds the one without the suffix. Renaming one of a pair without
// the other breaks that link.
class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvFieldRules_data();
    void csvFieldRules();
    void csvIsStrictRfc4180_data();
    void csvIsStrictRfc4180();
    void krutiAndLatinRecordsSideBySide();
    void cardsCarryEveryField_data();
    void cardsCarryEveryField();
    void cardLinesFoldAt75OctetsBetweenCharacters_data();
    void cardLinesFoldAt75OctetsBetweenCharacters();
    void photosComeBackByteForByte();
    void recordsKeepTheirOwnFieldsAcrossChunks_data();
    void recordsKeepTheirOwnFieldsAcrossChunks();
    void cardUidsStayAcrossExports();
    void cancelledExportLeavesNoFile();
    void failedExportLeavesNoFile();
};

// Each row gives only what differs from latinRecord(1), then the one column to look at and its
// expected text. The kruti flag becomes keepAsStored, which turns conversion off.
void TestExport::csvFieldRules_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("kruti");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, QVariantMap changes, bool kruti, const char* column, const QString& expected) {
        QTest::newRow(name) << changes << kruti << QString::fromLatin1(column) << expected;
    };
    // The expected texts are what a CSV parser returns, so the quotes put around a field and the
    // doubling of inner quotes are already undone.
    row("comma in the address", {{"Addres", "12, MAIN ROAD "}}, false, "Address", "12, MAIN ROAD");
    row("quotes in the name", {{"Nm", "RAM \"BABU\" "}}, false, "Name", "RAM \"BABU\"");
    row("line breaks in the address", {{"Addres", "12 MAIN ROAD\nNEAR TEMPLE\nJAIPUR "}}, false, "Address",
        "12 MAIN ROAD\nNEAR TEMPLE\nJAIPUR");
    row("a carriage return in the address", {{"Addres", "A\r\nB "}}, false, "Address", "A\r\nB");
    // A text that opens with =, +, -, @, a tab or a carriage return gets a leading apostrophe, so
    // that a spreadsheet shows it instead of calculating it. Only the first character counts:
    // "A=B" further down stays as it is.
    row("formula with =", {{"Nm", "=SUM(A1:A9) "}}, false, "Name", "'=SUM(A1:A9)");
    row("formula with +", {{"Addres", "+91 STREET "}}, false, "Address", "'+91 STREET");
    row("formula with -", {{"City", "-2+3 "}}, false, "City", "'-2+3");
    row("formula with @", {{"email", "@SUM(1) "}}, false, "E-mail", "'@SUM(1)");
    // The leading tab has to survive trimming: only the trailing space goes, and the tab then
    // earns the apostrophe. Trimming both ends would yield a plain "X".
    row("formula with a tab", {{"webside", "\tX "}}, false, "Web site", "'\tX");
    row("formula with a carriage return", {{"Dist", "\rX "}}, false, "District", "'\rX");
    row("an = inside is no formula", {{"Nm", "A=B "}}, false, "Name", "A=B");
    row("a ten-digit mobile", {}, false, "Mobile", "9876543210");
    row("a PIN", {}, false, "PIN", "302001");
    // 1e20 lies beyond the range of a 64-bit integer, about 9.2e18, so a number written by way of
    // qint64 would fail here. Exponent notation would fail as well.
    row("a number of 21 digits", {{"Mob", 1e20}}, false, "Mobile", "100000000000000000000");
    row("a fraction", {{"Std", 1.5}}, false, "STD code", "1.5");
    // A stored 0 and a null both export as an empty field, so a reader never sees a telephone
    // number of "0".
    row("an empty box's 0", {{"Phone", 0.0}}, false, "Phone", "");
    row("no number", {{"Phone", QVariant()}}, false, "Phone", "");
    row("empty district", {{"Dist", ""}}, false, "District", "");
    row("no district", {{"Dist", QVariant()}}, false, "District", "");
    row("trailing spaces", {{"City", "JAIPUR    "}}, false, "City", "JAIPUR");
    // krutiRecord(1) covers all the keys of the base record, so from here the whole record is
    // Kruti Dev, not just the column under test.
    row("a Kruti Dev name", krutiRecord(1), false, "Name", QStringLiteral("राम लाल"));
    row("a Kruti Dev address", krutiRecord(1), false, "Address", QStringLiteral("गॉंधी मार्ग"));
    row("a Kruti Dev state", krutiRecord(1), false, "State", QStringLiteral("उत्तर प्रदेश"));
    row("a Kruti Dev salutation", krutiRecord(1), false, "Salutation", QStringLiteral("श्री"));
    row("a Kruti Dev category", krutiRecord(1), false, "Category", QStringLiteral("सदस्य"));
    row("a Kruti Dev sub-category", krutiRecord(1), false, "Sub-category", QStringLiteral("आजीवन"));
    row("e-mail never converted", krutiRecord(1), false, "E-mail", "jke@example.com");
    row("web site never converted", krutiRecord(1), false, "Web site", "jke.example.com");
    row("kept as stored", krutiRecord(1), true, "Name", "jke yky");
    // The salutation follows the script of the record, not the text in Init. "MR. " is stored, but
    // with InitId 1 and a Kruti Dev name, address, city and state it has to come out as श्री. The
    // next row is the reverse: "Jh " on a Latin record comes out as MR.
    row("Latin salutation on a Kruti Dev record",
        {{"Init", "MR. "}, {"Nm", "jke yky "}, {"Addres", "xkWa/kh ekxZ "}, {"City", "y[kuÅ "},
            {"State", "mRrj izns'k "}},
        false, "Salutation", QStringLiteral("श्री"));
    row("Kruti Dev salutation on a Latin record", {{"Init", "Jh "}}, false, "Salutation", "MR.");
    // Category texts come from the category table, so they are converted even when the record that
    // points to them is Latin.
    row("a Latin record's Kruti Dev category", {{"CategoryId1", 1}, {"CategoryId2", 1}}, false, "Category",
        QStringLiteral("सदस्य"));
    row("a Devanagari record as it is", {{"Nm", QStringLiteral("सीता देवी ")}, {"City", QStringLiteral("आगरा ")}}, false,
        "City", QStringLiteral("आगरा"));
    // A character without a conversion stays where it is while the text around it is still
    // converted; one bad character does not leave the whole name in Kruti Dev.
    row("a text that cannot be converted",
        {{"Init", "Jh "}, {"Nm", "jke × yky "}, {"City", "y[kuÅ "}, {"State", "mRrj izns'k "}}, false, "Name",
        QStringLiteral("राम × लाल"));
}

void TestExport::csvFieldRules()
{
    QFETCH(QVariantMap, changes);
    QFETCH(bool, kruti);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    TestDatabase db;
    db.create();
    addCategories(db);
    QVariantMap record = latinRecord(1);
    // Inserting one map into another replaces the values of keys they share, so the changes win
    // over the base record.
    record.insert(changes);
    db.addRecord(record);
    QTemporaryDir out;
    ExportOptions options;
    options.keepAsStored = kruti;
    const QString path = out.filePath("directory.csv");
    exportTo(db, options, path);
    const QJsonObject csv = readExportBack("csv", path);
    QVERIFY(csv.value("strict").toBool());
    QCOMPARE(csv.value("rows").toArray().size(), 1);
    // Without this check a misspelt or missing column would read as an empty string and satisfy
    // the rows that expect an empty field.
    QVERIFY2(rowOf(csv, 1).contains(column), qPrintable(column));
    QCOMPARE(rowOf(csv, 1).value(column).toString(), expected);
}

void TestExport::csvIsStrictRfc4180_data()
{
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("photos");
    QTest::newRow("with a byte order mark") << true << false;
    QTest::newRow("without one") << false << false;
    QTest::newRow("with photos") << true << true;
}

void TestExport::csvIsStrictRfc4180()
{
    QFETCH(bool, bom);
    QFETCH(bool, photos);
    TestDatabase db;
    db.create();
    // Record 2 goes in before record 1, so the row order checked below proves sorting by serial
    // number and not order of insertion.
    db.addRecord(latinRecord(2));
    db.addRecord(krutiRecord(1));
    const QByteArray photo = jpegBytes(5000);
    addPhoto(db, 2, photo);
    QTemporaryDir out;
    ExportOptions options;
    options.byteOrderMark = bom;
    if (photos)
        options.photoFolder = out.filePath("photos");
    const QString path = out.filePath("directory.csv");
    const exchange::ExportSummary summary = exportTo(db, options, path);
    QCOMPARE(summary.records, 2);
    QCOMPARE(summary.photos, photos ? 1 : 0);

    const QJsonObject csv = readExportBack("csv", path);
    QCOMPARE(csv.value("bom").toBool(), bom);
    QVERIFY(csv.value("strict").toBool());
    QStringList header{"Serial", "Salutation", "Name", "Address", "City", "District", "State", "PIN", "STD code",
        "Phone", "Mobile", "Category", "Sub-category", "E-mail", "Web site"};
    // The Photo column exists only when a photo folder is set; otherwise the header ends at the
    // web site.
    if (photos)
        header.append("Photo");
    QCOMPARE(csv.value("header").toVariant().toStringList(), header);
    QCOMPARE(csv.value("widths").toArray(), QJsonArray{int(header.size())});
    const QJsonArray rows = csv.value("rows").toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toObject().value("Serial").toString(), "1");
    QCOMPARE(rows[1].toObject().value("Serial").toString(), "2");

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are needed because parsing hides line ends. Three CR LF are expected: one for
    // the header and one for each of the two records.
    const QByteArray bytes = file.readAll();
    // Every line ends CR LF; the address's own line break sits inside its quotes.
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(bytes.contains("\"12 MAIN ROAD\nNEAR TEMPLE\""));
    if (photos) {
        const QString name = rows[1].toObject().value("Photo").toString();
        QCOMPARE(name, QDir(options.photoFolder).filePath("2.jpg"));
        QCOMPARE(rows[0].toObject().value("Photo").toString(), QString());
        QFile written(name);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), photo);
        QCOMPARE(filesIn(options.photoFolder), QStringList{"2.jpg"});
    }
}

// Each record's texts follow its own script; a text that cannot be converted is named.
void TestExport::krutiAndLatinRecordsSideBySide()
{
    TestDatabase db;
    db.create();
    addCategories(db);
    db.addRecord(latinRecord(1));
    // Only the district of record 2 holds the × that has no conversion. Its city, the same word
    // without the ×, has to convert cleanly, and record 3 shows that the trouble does not spread
    // to the next record.
    QVariantMap broken = krutiRecord(2);
    broken.insert("Dist", "y[kuÅ × ");
    db.addRecord(broken);
    db.addRecord(krutiRecord(3));
    QTemporaryDir out;
    const QString path = out.filePath("directory.csv");
    const exchange::ExportSummary summary = exportTo(db, ExportOptions{}, path);
    const QJsonObject csv = readExportBack("csv", path);
    QCOMPARE(rowOf(csv, 1).value("Name").toString(), "RAM KUMAR SHARMA");
    QCOMPARE(rowOf(csv, 1).value("City").toString(), "JAIPUR");
    QCOMPARE(rowOf(csv, 2).value("City").toString(), QStringLiteral("लखनऊ"));
    QCOMPARE(rowOf(csv, 2).value("District").toString(), QStringLiteral("लखनऊ ×"));
    QCOMPARE(rowOf(csv, 3).value("District").toString(), QStringLiteral("लखनऊ"));
    // Exactly one problem, so neither the Latin record nor the good fields of the broken one may
    // be reported.
    QCOMPARE(summary.problems.size(), std::size_t(1));
    QCOMPARE(summary.problems[0].serialNumber, 2);
    QCOMPARE(summary.problems[0].field, "district");
    QVERIFY2(summary.problems[0].description.contains(u'×'), qPrintable(summary.problems[0].description));
    QVERIFY(exchange::summaryText(summary).contains(QStringLiteral("record 2, district: ")));
}

void TestExport::cardsCarryEveryField_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("version");
    QTest::newRow("4.0") << int(ExportFormat::VCard4) << "4.0";
    QTest::newRow("3.0") << int(ExportFormat::VCard3) << "3.0";
}

void TestExport::cardsCarryEveryField()
{
    QFETCH(int, format);
    QFETCH(QString, version);
    TestDatabase db;
    db.create();
    addCategories(db);
    QVariantMap latin = latinRecord(1);
    // A comma, a semicolon, a backslash and a line break are the characters that vCard escapes in
    // a text value. Left bare, a semicolon would split the address into one component too many.
    latin.insert("Addres", "12, MAIN; ROAD\\1\nNEAR TEMPLE ");
    latin.insert("Dist", "JAIPUR; WEST ");
    db.addRecord(latin);
    db.addRecord(krutiRecord(2));
    // Only a name: the fields left out are absent rather than empty, which must drop the address
    // altogether instead of writing blank components.
    db.addRecord({{"Id", 3}, {"Nm", "MADHU "}});
    QTemporaryDir out;
    ExportOptions options;
    options.format = ExportFormat(format);
    const QString path = out.filePath("directory.vcf");
    exportTo(db, options, path);
    const QJsonObject read = readExportBack("vcard", path);
    QVERIFY(read.value("crlf").toBool());
    QVERIFY(read.value("starts").toString().startsWith("BEGIN:VCARD\r\nVERSION:" + version + "\r\n"));
    const QJsonArray cards = read.value("cards").toArray();
    QCOMPARE(cards.size(), 3);

    const QJsonObject ram = cards[0].toObject();
    QCOMPARE(ram.value("lines").toArray().first().toString(), "VERSION");
    QCOMPARE(ram.value("version").toString(), version);
    QCOMPARE(ram.value("fn").toString(), "MR. RAM KUMAR SHARMA");
    // The order is family, given, additional, prefix, suffix. The last word of the name becomes
    // the family name, the first the given name and what lies between the additional one; a single
    // word, as with MADHU below, counts as the given name.
    QCOMPARE(ram.value("n").toVariant().toStringList(), (QStringList{"SHARMA", "RAM", "KUMAR", "MR.", ""}));
    // The order is post office box, extended address, street, locality, region, postal code,
    // country. The district takes the extended address, and India is supplied by the export, since
    // the record has no country field.
    QCOMPARE(ram.value("adr").toVariant().toStringList(),
        (QStringList{"", "JAIPUR; WEST", "12, MAIN; ROAD\\1\nNEAR TEMPLE", "JAIPUR", "RAJASTHAN", "302001", "India"}));
    QCOMPARE(ram.value("adr_type").toVariant().toStringList(), QStringList{"HOME"});
    // The landline joins STD code and number and regains its leading zero: 141 and 2345678 give
    // "0141 2345678".
    QCOMPARE(ram.value("tel").toArray(),
        (QJsonArray{QJsonArray{"9876543210", QJsonArray{"CELL"}}, QJsonArray{"0141 2345678", QJsonArray{"VOICE"}}}));
    QCOMPARE(ram.value("email").toArray(), QJsonArray{"ram@example.com"});
    QCOMPARE(ram.value("url").toArray(), QJsonArray{"www.example.com"});
    QCOMPARE(ram.value("categories").toArray(), QJsonArray{});

    const QJsonObject hindi = cards[1].toObject();
    QCOMPARE(hindi.value("fn").toString(), QStringLiteral("श्री राम लाल"));
    QCOMPARE(hindi.value("n").toVariant().toStringList(),
        (QStringList{QStringLiteral("लाल"), QStringLiteral("राम"), "", QStringLiteral("श्री"), ""}));
    QCOMPARE(hindi.value("adr").toVariant().toStringList()[4], QStringLiteral("उत्तर प्रदेश"));
    QCOMPARE(hindi.value("categories").toArray(), (QJsonArray{QStringLiteral("सदस्य"), QStringLiteral("आजीवन")}));
    QCOMPARE(hindi.value("email").toArray(), QJsonArray{"jke@example.com"});

    // A record of a name alone: no address, no telephone.
    const QJsonObject bare = cards[2].toObject();
    QCOMPARE(bare.value("n").toVariant().toStringList(), (QStringList{"", "MADHU", "", "", ""}));
    QVERIFY(!bare.contains("adr"));
    QCOMPARE(bare.value("tel").toArray(), QJsonArray{});
    QVERIFY(bare.value("uid").toString().startsWith("urn:uuid:"));
}

void TestExport::cardLinesFoldAt75OctetsBetweenCharacters_data()
{
    QTest::addColumn<int>("latin");
    QTest::addColumn<int>("firstLine");
    // "FN:" and the Latin letters before three-octet Devanagari characters: the 75th octet is then
    // the first, the second or the third octet of one, and the line ends before that character
    // unless it fits whole.
    QTest::newRow("its first octet the 75th") << 71 << 74;
    // "FN:" and 70 letters make 73 octets; the next character would end at 76, so the line stops
    // at 73. With 71 letters it stops at 74 for the same reason.
    QTest::newRow("its second octet the 75th") << 70 << 73;
    // 3 + 69 + 3 = 75: the character fits exactly, which also shows that the line break is not
    // counted in the limit.
    QTest::newRow("its third octet the 75th") << 69 << 75;
}

void TestExport::cardLinesFoldAt75OctetsBetweenCharacters()
{
    QFETCH(int, latin);
    QFETCH(int, firstLine);
    const QString name = QString(latin, u'A') + QStringLiteral("रामलालसीतादेवीमहेशकुमारशर्माजयपुरराजस्थानभारत");
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Nm", name + u' '}});
    QTemporaryDir out;
    ExportOptions options;
    options.format = ExportFormat::VCard4;
    const QString path = out.filePath("directory.vcf");
    exportTo(db, options, path);
    const QJsonObject read = readExportBack("vcard", path);
    const QJsonArray lengths = read.value("lengths").toArray();
    // Index 2 is the FN line, after BEGIN and VERSION.
    QCOMPARE(lengths[2].toInt(), firstLine);
    for (const QJsonValue length : lengths)
        QVERIFY(length.toInt() <= 75);
    // A fold inside a character would leave broken UTF-8 on both sides of the break, even if
    // unfolding later joined the octets again.
    QVERIFY(read.value("utf8").toBool());
    QCOMPARE(read.value("cards").toArray().first().toObject().value("fn").toString(), name);
}

void TestExport::photosComeBackByteForByte()
{
    TestDatabase db;
    db.create();
    db.addRecord(latinRecord(1));
    db.addRecord(latinRecord(2));
    // 660000 bytes become 880000 Base64 characters, so the photo is folded over thousands of lines
    // and one lost or added character would show.
    const QByteArray photo = jpegBytes(660000);
    addPhoto(db, 2, photo);
    for (ExportFormat format : {ExportFormat::VCard4, ExportFormat::VCard3}) {
        QTemporaryDir out;
        ExportOptions options;
        options.format = format;
        const QString path = out.filePath("directory.vcf");
        QCOMPARE(exportTo(db, options, path).photos, 1);
        const QJsonArray cards = readExportBack("vcard", path).value("cards").toArray();
        QVERIFY(!cards[0].toObject().contains("photo"));
        const QJsonObject card = cards[1].toObject();
        QCOMPARE(QByteArray::fromBase64(card.value("photo").toString().toLatin1()), photo);
        if (format == ExportFormat::VCard4)
            QCOMPARE(card.value("photo_uri").toString(), "data:image/jpeg;base64");

        // The same path is written a second time, so this export also has to replace the file of
        // the first one.
        options.cardPhotos = false;
        QCOMPARE(exportTo(db, options, path).photos, 0);
        QVERIFY(!readExportBack("vcard", path).value("cards").toArray()[1].toObject().contains("photo"));
    }
}

void TestExport::recordsKeepTheirOwnFieldsAcrossChunks_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("vcard") << ExportFormat::VCard4;
}

// Records read a chunk at a time and shared among threads: each card or row still carries its
// own record's name and photo, in serial-number order, Latin and Kruti Dev records mixed.
void TestExport::recordsKeepTheirOwnFieldsAcrossChunks()
{
    QFETCH(ExportFormat, format);
    TestDatabase db;
    db.create();
    addCategories(db);
    // Two full chunks and a partial one of 37, so that both a boundary between full chunks and a
    // short last chunk are crossed.
    const int records = SelectionReader::ChunkSize * 2 + 37;
    db.exec(QStringLiteral("BEGIN"));
    for (int serial = 1; serial <= records; ++serial) {
        // Every third record is Kruti Dev and every seventh has a photo, so the patterns overlap
        // at each multiple of 21 and a Kruti Dev record with a photo occurs too. Latin names carry
        // the serial number to expose a swap.
        QVariantMap record = serial % 3 ? latinRecord(serial) : krutiRecord(serial);
        if (serial % 3)
            record["Nm"] = QStringLiteral("RAM %1 ").arg(serial);
        db.addRecord(record);
        if (serial % 7 == 0)
            addPhoto(db, serial, jpegBytes(100 + serial));
    }
    // The commit has to precede exportTo, whose separate connection would not see rows of an open
    // transaction.
    db.exec(QStringLiteral("COMMIT"));

    QTemporaryDir out;
    ExportOptions options;
    options.format = format;
    // CSV photos are files in a folder, while cards carry them inside, so the folder stays empty
    // for cards.
    options.photoFolder = format == ExportFormat::Csv ? out.filePath("photos") : QString();
    const QString path = out.filePath("directory.out");
    // Integer division gives the number of multiples of 7 up to the last serial number, one photo
    // for each.
    QCOMPARE(exportTo(db, options, path).photos, records / 7);
    const bool csv = format == ExportFormat::Csv;
    const QJsonArray items = readExportBack(csv ? "csv" : "vcard", path).value(csv ? "rows" : "cards").toArray();
    QCOMPARE(items.size(), records);
    for (int serial = 1; serial <= records; ++serial) {
        const QJsonObject item = items[serial - 1].toObject();
        const QString name = serial % 3 ? QStringLiteral("RAM %1").arg(serial) : QStringLiteral("राम लाल");
        QByteArray photo;
        if (csv) {
            QCOMPARE(item.value("Serial").toString(), QString::number(serial));
            QCOMPARE(item.value("Name").toString(), name);
            if (const QString file = item.value("Photo").toString(); !file.isEmpty()) {
                QFile read(file);
                QVERIFY(read.open(QIODevice::ReadOnly));
                photo = read.readAll();
            }
        } else {
            // Only the end is compared, because the card's full name begins with the salutation.
            QVERIFY2(item.value("fn").toString().endsWith(name), qPrintable(item.value("fn").toString()));
            photo = QByteArray::fromBase64(item.value("photo").toString().toLatin1());
        }
        // The photo size, 100 plus the serial number, differs for each record, so a photo attached
        // to the wrong one cannot match. Where none was stored, the bytes read must be empty.
        QCOMPARE(photo, serial % 7 ? QByteArray() : jpegBytes(100 + serial));
    }
}

void TestExport::cardUidsStayAcrossExports()
{
    // Gives the UIDs in card order. The export folder is deleted on return, so nothing from an
    // earlier file can carry over to the next call.
    auto uids = [](TestDatabase& db) {
        QTemporaryDir out;
        ExportOptions options;
        options.format = ExportFormat::VCard4;
        exportTo(db, options, out.filePath("directory.vcf"));
        QStringList found;
        for (const QJsonValue card : readExportBack("vcard", out.filePath("directory.vcf")).value("cards").toArray())
            found.append(card.toObject().value("uid").toString());
        return found;
    };
    TestDatabase db;
    db.create();
    db.addRecord(latinRecord(1));
    db.addRecord(latinRecord(2));
    const QStringList first = uids(db);
    QCOMPARE(first.size(), 2);
    QVERIFY(first[0] != first[1]);
    db.addRecord(latinRecord(3));
    // A new record and a changed name must leave the first two UIDs alone, so a UID may depend
    // neither on the contents of a record nor on how many there are.
    db.exec("UPDATE MstReco SET Nm = 'SITA ' WHERE Id = 1");
    QCOMPARE(uids(db).mid(0, 2), first);

    TestDatabase other;
    other.create();
    other.addRecord(latinRecord(1));
    // The same record with the same serial number in another database needs another UID, so the
    // serial number alone is not enough to form one.
    QVERIFY(uids(other).first() != first.first());
}

// A cancel after the first chunk: neither the file, a temporary one, nor a photo is left, and a
// file already there stays as it was.
void TestExport::cancelledExportLeavesNoFile()
{
    TestDatabase db;
    db.create();
    // One recursive statement makes ChunkSize + 10 records, so ten are still to come when the
    // first chunk is done and the cancel has something to stop.
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " INSERT INTO MstReco (Id, Nm) SELECT i, 'NAME ' || i FROM n"),
        {SelectionReader::ChunkSize + 10});
    // Record 5 lies in the first chunk, ahead of the point where the cancel is asked for.
    addPhoto(db, 5, jpegBytes(100));
    for (const bool existing : {false, true}) {
        QTemporaryDir out;
        const QString path = out.filePath("directory.csv");
        if (existing) {
            // The block closes this file before the export starts, so its contents are on disk by
            // then.
            QFile before(path);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("before");
        }
        ExportOptions options;
        options.photoFolder = out.filePath("photos");
        CancelAfter progress(SelectionReader::ChunkSize);
        const exchange::ExportSummary summary = exportTo(db, options, path, &progress);
        QVERIFY(summary.cancelled);
        QCOMPARE(progress.m_total, SelectionReader::ChunkSize + 10);
        // The list includes folders, so the photo folder has to be gone as well as the files.
        QCOMPARE(filesIn(out.path()), existing ? QStringList{"directory.csv"} : QStringList{});
        if (existing) {
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), "before");
        }
    }
}

// A failure after the file was begun (the photo folder cannot be made) leaves no file either.
void TestExport::failedExportLeavesNoFile()
{
    TestDatabase db;
    db.create();
    db.addRecord(latinRecord(1));
    db.addRecord(latinRecord(2));
    addPhoto(db, 2, jpegBytes(100));
    QTemporaryDir out;
    // A plain file where a folder would be needed: nothing can be created below "blocker",
    // whatever the user's permissions.
    QFile blocker(out.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportOptions options;
    options.photoFolder = out.filePath("blocker/photos");
    try {
        exportTo(db, options, out.filePath("directory.csv"));
        // QFAIL ends the test here, so an export that wrongly succeeds cannot go on to the checks
        // below.
        QFAIL("the export went on without its photo folder");
    } catch (const exchange::ExportError& error) {
        QVERIFY2(error.message().contains(options.photoFolder), qPrintable(error.message()));
    }
    QCOMPARE(filesIn(out.path()), QStringList{"blocker"});
    try {
        // Default options name no photo folder, so this time it is the CSV file itself that cannot
        // be created, and the message has to give its path.
        exportTo(db, ExportOptions{}, out.filePath("blocker/directory.csv"));
        QFAIL("the export was written below a file");
    } catch (const exchange::ExportError& error) {
        QVERIFY2(error.message().contains(out.filePath("blocker/directory.csv")), qPrintable(error.message()));
    }
}

// The guiless main runs on QCoreApplication, so the tests need no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
