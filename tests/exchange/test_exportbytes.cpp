/*
 * Exports a directory of awkward records and holds the written file against three other accounts
 * of it: the same export made through decoded texts, Qt's own string and UUID functions, and real
 * parsers reached through readExportBack. awkwardRecords() feeds both sides, since fill() stores
 * the list and the tests call it again to know what to expect. Its serial numbers follow the
 * list's order and the malformed record comes after them, so the card at index i belongs to record
 * i. The tests share no state: each creates and fills its own database, closes the export and only
 * then reads the file back.
 */
#include "data/Connection.h"
#include "data/Selection.h"
#include "exchange/CsvWriter.h"
#include "exchange/Export.h"
#include "exchange/VCardWriter.h"
#include "support/ExportReadBack.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using exchange::ExportFormat;
using exchange::ExportOptions;

namespace {

// Records whose texts are awkward for rules worked on bytes: white space that is not ASCII,
// bytes that are no UTF-8, characters of four bytes, the byte order mark, numbers that are not
// whole, the quotes, commas and formulas of CSV, the escapes of vCard, salutations of the other
// script. asIs: a Latin record, whose texts go out as stored (trailing spaces aside).
struct Awkward {
    const char* what;
    // Column names of MstReco with their values, as addRecord() takes them; a null QVariant stands
    // for a column that holds nothing.
    QVariantMap columns;
    // When false, cardsSplitAndTrimAsQtDoes() passes the record over, but the comparison of bytes
    // still covers it.
    bool asIs;
};

// A complete record in Latin capitals with the given changes laid over it, so a case names just
// the columns it is about. The texts end in a space, which stored() takes off again for the
// expected values.
QVariantMap latin(qint64 serialNumber, const QVariantMap& changes)
{
    QVariantMap record{{"Id", serialNumber}, {"Init", "MR. "}, {"InitId", 1}, {"Nm", "RAM KUMAR SHARMA "},
        {"Addres", "12 MAIN ROAD\nNEAR TEMPLE "}, {"City", "JAIPUR "}, {"Dist", "JAIPUR "}, {"State", "RAJASTHAN "},
        {"Pin", 302001.0}, {"Std", 141.0}, {"Phone", 2345678.0}, {"Mob", 9876543210.0}, {"CategoryId1", 1},
        {"CategoryId2", 1}, {"email", "ram@example.com "}, {"webside", "www.example.com "}};
    // Inserting a map replaces the values of keys already there: with {{"Nm", ""}} the name
    // becomes empty and the other columns keep their defaults.
    record.insert(changes);
    return record;
}

// The counterpart of latin() with texts typed for the Kruti Dev font, where ASCII letters and
// marks stand for Devanagari. Std and Phone are zero here, and CategoryId2 is 2, so the
// sub-category with a double quote in its text is exported too.
QVariantMap kruti(qint64 serialNumber, const QVariantMap& changes)
{
    QVariantMap record{{"Id", serialNumber}, {"Init", "Jh "}, {"InitId", 1}, {"Nm", "jke yky "},
        {"Addres", "xkWa/kh ekxZ\nfudV eafnj "}, {"City", "y[kuÅ "}, {"Dist", "y[kuÅ "}, {"State", "mRrj izns'k "},
        {"Pin", 226001.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 9123456789.0}, {"CategoryId1", 1}, {"CategoryId2", 2},
        {"email", "jke@example.com "}, {"webside", "jke.example.com "}};
    record.insert(changes);
    return record;
}

std::vector<Awkward> awkwardRecords()
{
    // The count starts anew at each call and braced lists are evaluated from left to right, so two
    // calls give the same records with the same numbers, 1 for the first entry. A new entry in the
    // middle shifts the numbers after it; fill() gives photos to 1, 2 and 3, and Malformed must
    // stay above the last.
    int n = 0;
    auto next = [&n] { return ++n; };
    return {
        {"plain Latin", latin(next(), {}), true},
        {"no-break spaces in the name", latin(next(), {{"Nm", QStringLiteral("RAM\u00A0KUMAR\u00A0 ")}}), true},
        {"every kind of white space",
            latin(next(), {{"Nm", QStringLiteral("  RAM\t\tKUMAR\u3000SHARMA\u2028X\u0085Y\u1680Z\u2009W ")}}), true},
        {"a zero-width space is no space", latin(next(), {{"Nm", QStringLiteral("RAM\u200BKUMAR ")}}), true},
        {"a salutation alone", latin(next(), {{"Nm", ""}, {"Init", "DR. "}}), true},
        {"neither salutation nor name", latin(next(), {{"Nm", QVariant()}, {"Init", ""}}), true},
        {"five words", latin(next(), {{"Nm", "A  B C\nD E "}}), true},
        {"a web site with controls and spaces",
            latin(next(), {{"webside", QStringLiteral("\u00A0\twww.x\x7F.org\r\n\u0085 ")}}), true},
        {"a web site of spaces", latin(next(), {{"webside", QStringLiteral("\u2003 \t ")}}), true},
        // vobject reads a card's byte order mark as nothing: compared byte for byte only.
        {"a byte order mark", latin(next(), {{"Nm", QStringLiteral("\uFEFFRAM ")}}), false},
        {"four-byte characters", latin(next(), {{"Addres", QStringLiteral("12 \U0001F600 ROAD\n\U00020000 ")}}), true},
        {"CSV's quotes, commas and breaks", latin(next(), {{"Nm", "RAM \"BABU\", JR "}, {"Addres", "A\r\nB\rC "}}),
            true},
        {"formulas", latin(next(), {{"Nm", "=SUM(A1) "}, {"City", "-2 "}, {"Dist", "\tX "}, {"State", "@X "}}), true},
        {"vCard's escapes", latin(next(), {{"Nm", "A\\B;C,D "}, {"Addres", "1; 2, 3\\4\r\n5 "}}), true},
        {"lower-case Latin", latin(next(), {{"Nm", "ram kumar "}, {"City", "jaipur "}}), false},
        {"a Kruti Dev symbol in a Latin address", latin(next(), {{"Addres", "12; MAIN ROAD "}}), false},
        {"a Kruti Dev salutation on a Latin record", latin(next(), {{"Init", "Jh "}}), false},
        {"a Latin salutation on a Kruti Dev record", kruti(next(), {{"Init", "MR. "}}), false},
        {"Kruti Dev", kruti(next(), {}), false},
        {"Kruti Dev with Windows-1252 marks", kruti(next(), {{"Nm", QStringLiteral("„kkjr ‚ Œ ")}}), false},
        {"Kruti Dev that does not convert", kruti(next(), {{"Nm", "jke × yky "}, {"City", "xk¡k "}}), false},
        {"Unicode Devanagari", latin(next(), {{"Nm", QStringLiteral("सीता देवी ")}, {"City", QStringLiteral("आगरा ")}}),
            false},
        {"numbers that are not whole", latin(next(), {{"Std", 1.5}, {"Phone", -7.25}, {"Mob", 1e20}, {"Pin", 1e300}}),
            true},
        {"numbers none and zero", latin(next(), {{"Std", QVariant()}, {"Phone", 0.0}, {"Mob", -0.0}}), true},
        {"a category the table lacks", latin(next(), {{"CategoryId1", 7}, {"CategoryId2", 9}}), true},
        {"a Latin category", latin(next(), {{"CategoryId1", 2}, {"CategoryId2", 0}}), true},
        {"a Latin category on a Kruti Dev record", kruti(next(), {{"CategoryId1", 2}, {"CategoryId2", 0}}), false},
        {"a Kruti Dev symbol between capitals",
            latin(next(), {{"Nm", "RA;M "}, {"Addres", ""}, {"City", ""}, {"Dist", ""}, {"State", ""}}), false},
        {"texts of spaces", latin(next(), {{"Nm", "    "}, {"Addres", " "}, {"City", ""}}), true},
        {"a long Devanagari address",
            latin(next(), {{"Addres", QString(QStringLiteral("गॉंधी मार्ग, ")).repeated(8) + u' '}}), false},
    };
}

// Bytes that are no UTF-8, which SQLite keeps as they came: the name of the record after the table's.
constexpr qint64 Malformed = 100;

// Stores what the tests of bytes and of cards export: categories, the awkward records, the
// malformed one and three photos. The malformed record has to be added before the UPDATE that
// spoils its texts.
void fill(TestDatabase& db)
{
    // Category 1 has two sub-categories, and category 2 is Latin with an empty sub-category
    // numbered 0. Numbers 7 and 9 are left out on purpose: one awkward record refers to them.
    db.exec(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (1, 'lnL; ', 1, 'vkthou '),"
                           " (1, 'lnL; ', 2, 'okf\"kZd '), (2, 'MEMBERS ', 0, '')"));
    for (const Awkward& record : awkwardRecords())
        db.addRecord(record.columns);
    db.addRecord(latin(Malformed, {}));
    // A QByteArray is bound as a blob, and CAST to TEXT relabels its bytes without converting
    // them; a QString would arrive as valid UTF-8. The bytes are a lead byte with nothing after
    // it, a three-byte character cut to two, a surrogate, a four-byte character cut to three and
    // an overlong slash.
    db.exec(QStringLiteral("UPDATE MstReco SET Nm = CAST(? AS TEXT), City = CAST(? AS TEXT) WHERE Id = ?"),
        {QByteArray("RAM\xC3 KU\xE2\x82MAR\xED\xA0\x80 "), QByteArray("JAI\xF0\x9F\x98PUR\xC0\xAF "), Malformed});
    // Multiples of 7 modulo 256 run through all byte values before they repeat, so the photo holds
    // zeros, line breaks and bytes above 127 alike.
    QByteArray photo(3001, 'x');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 7);
    // Base64 works on groups of three bytes: 3001 and 1 leave one byte over, 2 leaves two, so both
    // forms of padding come up. The codes are the serial numbers of the first three records.
    db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (1, ?, ?), (2, ?, ?), (3, ?, ?)"),
        {photo, photo.size(), photo.left(1), 1, photo.left(2), 2});
}

// The UID that every earlier export gave a card, from Qt's own name-based UUID.
QString releasedUid(const QUuid& directory, qint64 serialNumber)
{
    // The name hashed is the serial number in decimal ASCII digits, so 10 goes in as the two bytes
    // "10". Another spelling, with grouping or leading zeros, would give another UID.
    return QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(directory, QByteArray::number(serialNumber)).toString(QUuid::WithoutBraces);
}

// The namespace of a directory's UIDs: the first 16 of the 32 bytes of the SHA-256 of its
// identity. fromRfc4122() takes exactly 16 bytes and gives a null UUID for another length.
QUuid directoryOf(Connection& connection)
{
    return QUuid::fromRfc4122(
        QCryptographicHash::hash(directoryIdentity(connection).toUtf8(), QCryptographicHash::Sha256).left(16));
}

// The same export through the record's texts: each record decoded, its fields made by the rules on
// texts, and written from them.
QByteArray throughTexts(
    Connection& connection, const ExportOptions& options, std::vector<exchange::ConversionProblem>& problems)
{
    SelectionReader reader(connection, Selection{});
    const exchange::ExportFields fields(connection, options.keepAsStored);
    const bool csv = options.format == ExportFormat::Csv;
    exchange::CsvWriter rows(false);
    exchange::VCardWriter cards(options.format == ExportFormat::VCard3 ? exchange::VCardWriter::Version::V3
                                                                       : exchange::VCardWriter::Version::V4,
        directoryOf(connection));
    // A CSV file opens with one header row, where the byte order mark goes if the options ask for
    // it; cards have nothing before the first.
    QByteArray out = csv ? rows.headerRow(options.byteOrderMark) : QByteArray();
    StoredChunk chunk;
    // One chunk is filled again and again, and an empty one ends the loop. The second argument is
    // true just for cards, the one branch that uses record.photo.
    for (reader.next(chunk, !csv); !chunk.records.empty(); reader.next(chunk, !csv)) {
        for (const StoredChunk::Record& record : chunk.records) {
            // The problems gather in the order of the records, the order in which the caller
            // compares them with the export's summary.
            const exchange::ExportedRecord exported = fields.convert(reader.decoded(chunk, record), problems);
            if (csv)
                rows.write(out, exported);
            else
                cards.write(out, exported, chunk.view(record.photo).toByteArray());
        }
    }
    return out;
}

// The cards of an export of every record, as python3-vobject reads them.
QJsonArray exportedCards(TestDatabase& db, ExportFormat format)
{
    // The folder is deleted when this returns, so the cards are parsed before that and handed back
    // as JSON.
    QTemporaryDir out;
    const QString path = out.filePath("directory.vcf");
    ExportOptions options;
    options.format = format;
    Connection connection;
    connection.open(db.path());
    exchange::exportRecords(connection, Selection{}, options, path);
    return readExportBack("vcard", path).value("cards").toArray();
}

// The text an export starts from: the column without its trailing U+0020 spaces. Other white space
// stays, so "KUMAR", a no-break space and a space keep the no-break space, and trimmed() in place
// of the loop would lose it. A null column gives an empty text.
QString stored(const QVariantMap& record, const char* column)
{
    QString text = record.value(column).toString();
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

// The first test runs once for each row of its data function, the other two once. None relies on
// another having run.
class TestExportBytes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytesMatchTheTextRules_data();
    void bytesMatchTheTextRules();
    void cardsSplitAndTrimAsQtDoes();
    void uidsStayAsReleased();
};

// The format travels as an int and is cast back in the test. keepAsStored also decides what is
// expected of the problems: none when it is true, at least one when it is false.
void TestExportBytes::bytesMatchTheTextRules_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("keepAsStored");
    QTest::newRow("CSV") << int(ExportFormat::Csv) << false;
    QTest::newRow("CSV, texts as stored") << int(ExportFormat::Csv) << true;
    QTest::newRow("vCard 4.0") << int(ExportFormat::VCard4) << false;
    QTest::newRow("vCard 3.0") << int(ExportFormat::VCard3) << false;
    QTest::newRow("vCard 4.0, texts as stored") << int(ExportFormat::VCard4) << true;
}

// Written straight from the stored bytes, every byte of the file and every problem named is what
// the rules on decoded texts give, and real parsers read it.
void TestExportBytes::bytesMatchTheTextRules()
{
    QFETCH(int, format);
    QFETCH(bool, keepAsStored);
    TestDatabase db;
    db.create();
    fill(db);
    ExportOptions options;
    options.format = ExportFormat(format);
    options.keepAsStored = keepAsStored;
    QTemporaryDir out;
    const QString path = out.filePath("directory.out");
    Connection connection;
    connection.open(db.path());
    const exchange::ExportSummary summary = exchange::exportRecords(connection, Selection{}, options, path);
    // The one on top is the malformed record, which fill() adds beside the list.
    const qsizetype records = qsizetype(awkwardRecords().size()) + 1;
    QCOMPARE(summary.records, records);

    std::vector<exchange::ConversionProblem> problems;
    // Built with the same options and from the same connection as the export, so the header, the
    // byte order mark and the UIDs' namespace agree and a difference lies in the records' bytes.
    const QByteArray expected = throughTexts(connection, options, problems);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    if (written != expected) {
        // Finds the first differing byte; if one file is the beginning of the other, that is the
        // length of the shorter. The message shows 80 bytes from 40 before it, or from the start:
        // for byte 100 those are 60 to 139, for byte 10 they are 0 to 79.
        qsizetype at = 0;
        while (at < written.size() && at < expected.size() && written[at] == expected[at])
            ++at;
        // Both excerpts go into one arg() call, so a percent sign and digit inside the first is
        // not taken for the place of the second.
        QFAIL(qPrintable(QStringLiteral("differs at byte %1: written '%2', by the text rules '%3'")
                             .arg(at)
                             .arg(QString::fromUtf8(written.mid(std::max<qsizetype>(0, at - 40), 80)),
                                 QString::fromUtf8(expected.mid(std::max<qsizetype>(0, at - 40), 80)))));
    }
    // Compared ahead of the loop, which indexes both lists by the same i.
    QCOMPARE(summary.problems.size(), problems.size());
    // Together these two say that problems are empty exactly when texts are kept as stored. The
    // second also guards the loop below against passing with nothing to compare.
    QVERIFY(!keepAsStored || problems.empty());
    QVERIFY(keepAsStored || !problems.empty());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        QCOMPARE(summary.problems[i].serialNumber, problems[i].serialNumber);
        QCOMPARE(summary.problems[i].field, problems[i].field);
        QCOMPARE(summary.problems[i].description, problems[i].description);
    }

    if (options.format == ExportFormat::Csv) {
        const QJsonObject csv = readExportBack("csv", path);
        QVERIFY(csv.value("strict").toBool());
        QCOMPARE(csv.value("rows").toArray().size(), records);
        // One width for the whole file: a comma or line break that slipped out of its quotes would
        // give some row another number of fields and add a second entry.
        QCOMPARE(csv.value("widths").toArray(), QJsonArray{15});
    } else {
        const QJsonObject cards = readExportBack("vcard", path);
        QVERIFY(cards.value("utf8").toBool());
        QVERIFY(cards.value("crlf").toBool());
        QCOMPARE(cards.value("cards").toArray().size(), records);
        // 75 bytes is the length at which vCard folds its lines, the line break not counted.
        for (const QJsonValue length : cards.value("lengths").toArray())
            QVERIFY(length.toInt() <= 75);
    }
}

// A card's FN, N and URL from Latin texts as they are stored, against Qt's own simplified(),
// split() and trimmed(), which the rules on texts use.
void TestExportBytes::cardsSplitAndTrimAsQtDoes()
{
    TestDatabase db;
    db.create();
    fill(db);
    const QJsonArray cards = exportedCards(db, ExportFormat::VCard4);
    const std::vector<Awkward> records = awkwardRecords();
    // Guards the indexing below: card i is taken for record i, which holds only if no record was
    // left out.
    QCOMPARE(cards.size(), qsizetype(records.size()) + 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].asIs)
            continue;
        const QVariantMap& r = records[i].columns;
        const QJsonObject card = cards[qsizetype(i)].toObject();
        const QString what = QString::fromLatin1(records[i].what);
        const QString salutation = stored(r, "Init");
        const QString name = stored(r, "Nm");
        // With neither salutation nor name the card is called by its serial number, "6" for the
        // sixth record. With a salutation alone, simplified() removes the joining space: "DR. "
        // becomes "DR.".
        const QString fn = salutation.isEmpty() && name.isEmpty() ? r.value("Id").toString()
                                                                  : (salutation + u' ' + name).simplified();
        QVERIFY2(card.value("fn").toString() == fn, qPrintable(what));
        const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
        // The order of N is family name, given name, further names, prefix, suffix. "A  B C\nD E"
        // gives E, A, "B C D", "MR." and nothing; a single word counts as the given name, and
        // value(0) is empty when there are no words.
        const QStringList n{words.size() > 1 ? words.back() : QString(), words.value(0),
            words.size() > 2 ? words.mid(1, words.size() - 2).join(u' ') : QString(), salutation, QString()};
        QVERIFY2(card.value("n").toVariant().toStringList() == n, qPrintable(what));
        QString url = stored(r, "webside");
        for (QChar& c : url) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u' ';
        }
        url = url.trimmed();
        // A site with nothing left after trimming must give no URL at all, rather than an empty
        // one.
        QVERIFY2(card.value("url").toArray() == (url.isEmpty() ? QJsonArray{} : QJsonArray{url}), qPrintable(what));
    }
    // Malformed bytes come out as the decoder gives them.
    const QJsonObject malformed = cards.last().toObject();
    QCOMPARE(malformed.value("fn").toString(),
        QStringLiteral("MR. ") + QString::fromUtf8("RAM\xC3 KU\xE2\x82MAR\xED\xA0\x80"));
    // The fourth part of ADR is the locality, here the City column, whose broken sequences differ
    // from those in the name.
    QCOMPARE(malformed.value("adr").toArray()[3].toString(), QString::fromUtf8("JAI\xF0\x9F\x98PUR\xC0\xAF"));
}

// Address books match a card to the one they hold by its UID: every export gives a record the UID
// that the released versions gave it.
void TestExportBytes::uidsStayAsReleased()
{
    TestDatabase db;
    db.create();
    // The numbers sit on both sides of a change in the count of digits, at the largest signed
    // 32-bit value and, with 2 to the 40th, far beyond it. They ascend, so card i belongs to
    // serials[i].
    const QList<qint64> serials{1, 9, 10, 99, 100, 12345, 999999, 1000000, 2147483647, 1099511627776};
    for (const qint64 serial : serials)
        db.addRecord(latin(serial, {}));
    const QJsonArray cards = exportedCards(db, ExportFormat::VCard3);
    QCOMPARE(cards.size(), serials.size());
    Connection connection;
    connection.open(db.path());
    const QUuid directory = directoryOf(connection);
    // createUuidV5() accepts a null namespace too, so the comparisons below would not show by
    // themselves that the directory has an identity.
    QVERIFY(!directory.isNull());
    for (qsizetype i = 0; i < serials.size(); ++i)
        QCOMPARE(cards[i].toObject().value("uid").toString(), releasedUid(directory, serials[i]));
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestExportBytes)
#include "test_exportbytes.moc"
