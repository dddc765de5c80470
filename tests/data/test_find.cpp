#include "data/Connection.h"
#include "data/Find.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "data/WordIndex.h"
#include "hindi/RecordScript.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QTest>

namespace {

using Numbers = QList<qint64>;

// Latin records in capitals and Kruti Dev 010 records, as the windows store them.
void fillRecords(TestDatabase& db)
{
    db.addRecord({{"Id", 1}, {"Init", "MR. "}, {"Nm", "RAM KUMAR "}, {"Addres", "12 MAIN ROAD\nNEAR TEMPLE "},
        {"City", "JAIPUR "}, {"Dist", "JAIPUR "}, {"State", "RAJASTHAN "}, {"Pin", 302001.0}, {"Std", 141.0},
        {"Phone", 2345678.0}, {"Mob", 9876543210.0}});
    db.addRecord({{"Id", 2}, {"Init", "MRS. "}, {"Nm", "SITA RAM "}, {"Addres", "- "}, {"City", "AGRA "},
        {"Dist", "AGRA "}, {"State", "UTTAR PRADESH "}, {"Pin", 282001.0}, {"Mob", 9123456789.0}});
    db.addRecord({{"Id", 3}, {"Nm", "RAMESH "}, {"City", "DELHI "}, {"State", "DELHI "}, {"Pin", 110001.0},
        {"Phone", 0.0}, {"Mob", 0.0}});
    db.addRecord({{"Id", 4}, {"Nm", "O'BRIEN "}, {"Addres", "50% OFF_ROAD "}, {"City", "CORK "}});
    db.addRecord({{"Id", 5}, {"Init", "Jh "}, {"Nm", "jke yky "}, {"City", "y[kuÅ "}, {"State", "mRrj izns'k "}});
    db.addRecord({{"Id", 6}, {"Nm", "Hkkjr "}, {"City", "Hkksiky "}});
    db.addRecord({{"Id", 7}, {"Nm", "hkkjr "}});
    db.addRecord({{"Id", 8}, {"Nm", "D_SOUZA "}, {"Addres", "A%B "}});
    db.addRecord({{"Id", 9}, {"Nm", "DXSOUZA "}, {"Addres", "AXB "}});
    db.addRecord({{"Id", 10}, {"Nm", "BACK\\SLASH \"QUOTED\" "}, {"Addres", "LINE\r\nFEED\tTAB BELL\aRING "}});
    db.addRecord({{"Id", 11}, {"Nm", "PATH\\new\\tab "}});
    db.addRecord({{"Id", 12}, {"Nm", "TWELVE "}});
}

Numbers serialNumbers(const Find::Result& result)
{
    Numbers numbers;
    for (const Find::Line& line : result.lines)
        numbers.append(line.serialNumber);
    return numbers;
}

Find::Result find(Connection& connection, const QString& typed)
{
    return Find::run(connection, Find::wordsOf(typed));
}

// Records 1 to count, each named A.
void addNamedA(TestDatabase& db, int count)
{
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " INSERT INTO MstReco (Id, Nm, City) SELECT i, 'A ', 'CITY ' || i || ' ' FROM n"),
        {count});
}

// Puts every record there is into the index proper, out of the tail that is read record by
// record: a record saved far above them begins a later chunk, and goes again.
void moveIntoTheIndex(TestDatabase& db)
{
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (1000000, 'ANOTHER ')"));
    db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 1000000"));
}

qint64 tailStart(TestDatabase& db)
{
    return db.scalar(QStringLiteral("SELECT Chunk FROM MstRecoWordsTail")).toLongLong() << WordIndex::ChunkBits;
}

// Each record's words, "word|serial number", as the index and its tail hold them, sorted; and
// anything out of form in the index: an empty row, a posting twice, one that is no record's
// place in its bucket or that the tail holds as well.
QStringList indexedWords(TestDatabase& db)
{
    const qint64 tail = tailStart(db);
    QStringList pairs;
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT Bucket, Word, Ids FROM MstRecoWords"))) {
        const QString word = row.value(QStringLiteral("Word")).toString();
        const qint64 bucket = row.value(QStringLiteral("Bucket")).toLongLong();
        const QList<uint> postings = row.value(QStringLiteral("Ids")).toString().toUcs4();
        if (postings.isEmpty())
            pairs.append(QStringLiteral("an empty row for ") + word);
        QSet<uint> seen;
        for (uint posting : postings) {
            const qint64 place = qint64(posting) - qint64(WordIndex::PostingBase);
            if (place < 0 || place >= (1 << WordIndex::BucketBits))
                pairs.append(QStringLiteral("no posting: U+%1 for %2").arg(posting, 4, 16, QChar(u'0')).arg(word));
            const qint64 id = bucket * (1 << WordIndex::BucketBits) + place;
            if (seen.contains(posting))
                pairs.append(QStringLiteral("twice: %1|%2").arg(word).arg(id));
            if (id >= tail)
                pairs.append(QStringLiteral("in the tail too: %1|%2").arg(word).arg(id));
            seen.insert(posting);
            pairs.append(QStringLiteral("%1|%2").arg(word).arg(id));
        }
    }
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT DISTINCT Records.Id AS Id, Words.value AS Word"
                                                         " FROM %1 WHERE Records.Id >= ? AND %2")
                                              .arg(WordIndex::recordsWithWords(TestDatabase::onServer()),
                                                  WordIndex::isIndexed(TestDatabase::onServer())),
             {tail}))
        pairs.append(QStringLiteral("%1|%2")
                         .arg(row.value(QStringLiteral("Word")).toString())
                         .arg(row.value(QStringLiteral("Id")).toLongLong()));
    pairs.sort();
    return pairs;
}

// The same read from the records themselves.
QStringList recordsWords(TestDatabase& db)
{
    QStringList pairs;
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT DISTINCT Records.Id AS Id, Words.value AS Word"
                                                         " FROM %1 WHERE %2")
                                              .arg(WordIndex::recordsWithWords(TestDatabase::onServer()),
                                                  WordIndex::isIndexed(TestDatabase::onServer()))))
        pairs.append(QStringLiteral("%1|%2")
                         .arg(row.value(QStringLiteral("Word")).toString())
                         .arg(row.value(QStringLiteral("Id")).toLongLong()));
    pairs.sort();
    return pairs;
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void latinWordsMatchInEitherCase_data();
    void latinWordsMatchInEitherCase();
    void showsEachLineAsTheWindowsShowIt();
    void countsAndShowsTheNewest_data();
    void countsAndShowsTheNewest();
    void findsAcrossGapsInTheNumbers();
    void recordWrittenByASecondConnectionIsFoundAtOnce();
    void changedAndRemovedRecordsAreFoundByWhatTheyHold_data();
    void changedAndRemovedRecordsAreFoundByWhatTheyHold();
    void aChangeToOneColumnIsFound_data();
    void aChangeToOneColumnIsFound();
    void keepsTheIndexAsTheRecordsAre_data();
    void keepsTheIndexAsTheRecordsAre();
};

namespace {

void addPlacements()
{
    QTest::addColumn<bool>("inTheIndex");
}

} // namespace

void TestFind::matches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Numbers>("found");
    QTest::newRow("a whole word") << "KUMAR" << Numbers{1};
    QTest::newRow("the beginnings of two words") << "KUM JAI" << Numbers{1};
    QTest::newRow("in any order") << "JAI KUM" << Numbers{1};
    QTest::newRow("every word must match") << "KUM AGRA" << Numbers{};
    QTest::newRow("a word's beginning, newest first") << "RAM" << Numbers{3, 2, 1};
    QTest::newRow("the second word of a name") << "RAM SITA" << Numbers{2};
    QTest::newRow("not inside a word") << "AM" << Numbers{};
    QTest::newRow("the address's second line") << "NEAR TEM" << Numbers{1};
    QTest::newRow("the district and state") << "UTTAR PRA" << Numbers{2};
    QTest::newRow("spaces around and between") << "  KUM \t  JAI  " << Numbers{1};
    QTest::newRow("small letters are other letters") << "kum" << Numbers{};
    QTest::newRow("an apostrophe") << "O'B" << Numbers{4};
    QTest::newRow("no word begins after an apostrophe") << "BRIEN" << Numbers{};
    QTest::newRow("a typed % is a letter") << "A%" << Numbers{8};
    QTest::newRow("a typed _ is a letter") << "D_S" << Numbers{8};
    QTest::newRow("% and _ inside a word") << "50% OFF_" << Numbers{4};
    QTest::newRow("a lone %") << "%" << Numbers{};
    QTest::newRow("Kruti Dev text") << "izns'k" << Numbers{5};
    QTest::newRow("Kruti Dev beginnings") << "y[k jk" << Numbers{5};
    QTest::newRow("Kruti Dev H is not h") << "Hkk" << Numbers{6};
    QTest::newRow("Kruti Dev h is not H") << "hkk" << Numbers{7};
    QTest::newRow("a mobile number's beginning") << "9876" << Numbers{1};
    QTest::newRow("a serial number and two mobile numbers") << "9" << Numbers{9, 2, 1};
    QTest::newRow("a phone number's beginning") << "2345" << Numbers{1};
    QTest::newRow("a PIN's beginning") << "2820" << Numbers{2};
    QTest::newRow("a whole mobile number") << "9123456789" << Numbers{2};
    QTest::newRow("a serial number exactly, and a PIN") << "1" << Numbers{3, 1};
    QTest::newRow("a serial number, not a house number") << "12" << Numbers{12};
    QTest::newRow("a serial number is not a beginning") << "4" << Numbers{4};
    QTest::newRow("0 is no number") << "0" << Numbers{};
    QTest::newRow("digits and a word") << "RAM 9876" << Numbers{1};
    QTest::newRow("a serial number and a word that is not its") << "12 RAM" << Numbers{};
    QTest::newRow("a backslash") << "BACK\\S" << Numbers{10};
    QTest::newRow("a backslash before n and t") << "PATH\\new\\t" << Numbers{11};
    QTest::newRow("double quotes") << "\"QUOTED\"" << Numbers{10};
    QTest::newRow("a line feed, a return and a tab part words") << "LINE FEED TAB" << Numbers{10};
    QTest::newRow("a word that another control character holds together") << "BELL" << Numbers{10};
    QTest::newRow("nothing typed") << "   " << Numbers{};
}

void TestFind::matches()
{
    QFETCH(QString, typed);
    QFETCH(Numbers, found);
    TestDatabase db;
    db.create();
    fillRecords(db);
    Connection connection;
    connection.open(db.path());
    // The newest records are read where they stand, the others from the index.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoWords")).toInt(), 0);
    for (const char* where : {"in the tail", "in the index"}) {
        if (QLatin1String(where) == QLatin1String("in the index")) {
            moveIntoTheIndex(db);
            QVERIFY(tailStart(db) > 12);
        }
        const Find::Result result = find(connection, typed);
        QVERIFY2(serialNumbers(result) == found, where);
        QCOMPARE(result.total, found.size());
        QVERIFY(!result.more);
    }
}

void TestFind::latinWordsMatchInEitherCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Numbers>("found");
    QTest::newRow("capitals, a capital first and small letters") << "RAM" << Numbers{3, 2, 1};
    QTest::newRow("each word in its own spelling") << "RAM JAI" << Numbers{2, 1};
    QTest::newRow("a capital after an apostrophe") << "O'BR" << Numbers{4};
    QTest::newRow("a part after a hyphen") << "JEAN-LU" << Numbers{4};
    QTest::newRow("not a capital inside a part") << "MCD" << Numbers{};
    QTest::newRow("words of digits and letters") << "12B" << Numbers{3};
    QTest::newRow("no Kruti Dev text in small letters") << "JKE" << Numbers{};
    QTest::newRow("nor Kruti Dev text with a capital first") << "HKK" << Numbers{};
    QTest::newRow("Kruti Dev text as stored still") << "Hkk" << Numbers{6};
}

void TestFind::latinWordsMatchInEitherCase()
{
    QFETCH(QString, typed);
    QFETCH(Numbers, found);
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Nm", "RAM KUMAR "}, {"City", "JAIPUR "}});
    db.addRecord({{"Id", 2}, {"Nm", "Ram Prasad "}, {"City", "Jaipur "}});
    db.addRecord({{"Id", 3}, {"Nm", "ram lal "}, {"Addres", "12b park street "}});
    db.addRecord({{"Id", 4}, {"Nm", "Jean-Luc O'Brien McDonald "}});
    db.addRecord({{"Id", 5}, {"Nm", "jke yky "}, {"City", "y[kuÅ "}});
    db.addRecord({{"Id", 6}, {"Nm", "Hkkjr "}});
    Connection connection;
    connection.open(db.path());
    for (const char* where : {"in the tail", "in the index"}) {
        if (QLatin1String(where) == QLatin1String("in the index"))
            moveIntoTheIndex(db);
        const Find::Result result = Find::run(connection, hindi::latinSpellings(Find::wordsOf(typed)));
        QVERIFY2(serialNumbers(result) == found, where);
        QCOMPARE(result.total, found.size());
    }
}

void TestFind::showsEachLineAsTheWindowsShowIt()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    Connection connection;
    connection.open(db.path());
    const Find::Result result = find(connection, QStringLiteral("KUMAR"));
    QCOMPARE(result.lines.size(), std::size_t(1));
    const Find::Line& line = result.lines.front();
    QCOMPARE(line.serialNumber, 1);
    QCOMPARE(line.salutation, QStringLiteral("MR."));
    QCOMPARE(line.name, QStringLiteral("RAM KUMAR"));
    QCOMPARE(line.city, QStringLiteral("JAIPUR"));
    QCOMPARE(line.state, QStringLiteral("RAJASTHAN"));
    QCOMPARE(line.mobile, QStringLiteral("9876543210"));
    QCOMPARE(Find::totalText(result), QStringLiteral("1 found"));
}

void TestFind::countsAndShowsTheNewest_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("total");
    QTest::newRow("a few") << 3 << "3 found";
    QTest::newRow("thousands") << 5234 << "5,234 found";
    QTest::newRow("the count's limit") << 10000 << "10,000 found";
    QTest::newRow("past the limit") << 10001 << "more than 10,000 found";
    QTest::newRow("the newest lines in two buckets") << 16484 << "more than 10,000 found";
    QTest::newRow("far past the limit, in three buckets") << 40000 << "more than 10,000 found";
}

void TestFind::countsAndShowsTheNewest()
{
    QFETCH(int, records);
    QFETCH(QString, total);
    TestDatabase db;
    db.create();
    addNamedA(db, records);
    Connection connection;
    connection.open(db.path());
    const Find::Result result = find(connection, QStringLiteral("A"));
    QCOMPARE(Find::totalText(result), total);
    Numbers newest;
    for (int id = records; id > 0 && newest.size() < Find::MaxLines; --id)
        newest.append(id);
    QCOMPARE(serialNumbers(result), newest);
}

void TestFind::findsAcrossGapsInTheNumbers()
{
    TestDatabase db;
    db.create();
    for (qint64 id : {qint64(-5), qint64(7), qint64(2000000000), qint64(9000000000000000000)})
        db.addRecord({{"Id", id}, {"Nm", "GAP "}});
    Connection connection;
    connection.open(db.path());
    QCOMPARE(serialNumbers(find(connection, QStringLiteral("GAP"))), (Numbers{9000000000000000000, 2000000000, 7, -5}));
    QCOMPARE(serialNumbers(find(connection, QStringLiteral("2000000000 GAP"))), Numbers{2000000000});
}

void TestFind::recordWrittenByASecondConnectionIsFoundAtOnce()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    Connection program;
    program.open(db.path());
    QCOMPARE(serialNumbers(find(program, QStringLiteral("NEWMAN"))), Numbers{});

    // Another copy of the program saves, as its windows do.
    {
        Connection another;
        another.open(db.path());
        Recordset add = another.execute(Queries::appendRecord());
        add.addNew();
        add.setValue(QStringLiteral("Id"), 13);
        add.setValue(QStringLiteral("Nm"), QStringLiteral("NEWMAN "));
        add.setValue(QStringLiteral("Mob"), 9000000001.0);
        add.update();
    }
    QCOMPARE(serialNumbers(find(program, QStringLiteral("NEWMAN"))), Numbers{13});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("90000"))), Numbers{13});

    // Any other program that writes the file.
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm) VALUES (14, 'NEWTON ')"));
    QCOMPARE(serialNumbers(find(program, QStringLiteral("NEW"))), (Numbers{14, 13}));
}

void TestFind::changedAndRemovedRecordsAreFoundByWhatTheyHold_data()
{
    addPlacements();
    QTest::newRow("in the tail") << false;
    QTest::newRow("in the index") << true;
}

void TestFind::changedAndRemovedRecordsAreFoundByWhatTheyHold()
{
    QFETCH(bool, inTheIndex);
    TestDatabase db;
    db.create();
    fillRecords(db);
    if (inTheIndex)
        moveIntoTheIndex(db);
    Connection program;
    program.open(db.path());
    // Saved as a window saves: every column written, two of them changed.
    program.write(QStringLiteral("UPDATE MstReco SET Init = Init, Nm = ?, Addres = Addres, City = City, Dist = Dist,"
                                 " State = State, Pin = Pin, Phone = Phone, Mob = ? WHERE Id = 2"),
        {QStringLiteral("GITA DEVI "), 9555000000.0});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("SITA"))), Numbers{});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("9123"))), Numbers{});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("GITA AGRA 9555"))), Numbers{2});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAM"))), (Numbers{3, 1}));

    db.exec(QStringLiteral("UPDATE MstReco SET Id = 20 WHERE Id = 3"));
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAMESH"))), Numbers{20});
    db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 20"));
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAMESH"))), Numbers{});
    QCOMPARE(indexedWords(db), recordsWords(db));
}

void TestFind::aChangeToOneColumnIsFound_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Numbers>("beforeAfterwards");
    QTest::addColumn<QString>("after");
    addPlacements();
    for (bool inTheIndex : {false, true}) {
        auto row = [inTheIndex](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, inTheIndex ? "in the index" : "in the tail");
        };
        row("name") << "Nm" << QVariant("SHYAM KUMAR ") << "RAM KUMAR" << Numbers{} << "SHYAM KUMAR" << inTheIndex;
        row("address") << "Addres" << QVariant("STATION ROAD ") << "TEMPLE" << Numbers{} << "STATION" << inTheIndex;
        // The district is JAIPUR too.
        row("city") << "City" << QVariant("KOTA ") << "JAIPUR" << Numbers{1} << "KOTA JAIPUR" << inTheIndex;
        row("district") << "Dist" << QVariant("AJMER ") << "JAIPUR" << Numbers{1} << "AJMER JAIPUR" << inTheIndex;
        row("state") << "State" << QVariant("GUJARAT ") << "RAJASTHAN" << Numbers{} << "GUJARAT" << inTheIndex;
        row("PIN") << "Pin" << QVariant(303002.0) << "302001" << Numbers{} << "303002" << inTheIndex;
        row("phone") << "Phone" << QVariant(7777777.0) << "2345678" << Numbers{} << "7777777" << inTheIndex;
        row("mobile") << "Mob" << QVariant(8000000001.0) << "9876543210" << Numbers{} << "8000000001" << inTheIndex;
    }
}

// One column changed alone, as another program may write it.
void TestFind::aChangeToOneColumnIsFound()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, before);
    QFETCH(Numbers, beforeAfterwards);
    QFETCH(QString, after);
    QFETCH(bool, inTheIndex);
    TestDatabase db;
    db.create();
    fillRecords(db);
    if (inTheIndex)
        moveIntoTheIndex(db);
    Connection program;
    program.open(db.path());
    QCOMPARE(serialNumbers(find(program, before)), Numbers{1});
    QCOMPARE(serialNumbers(find(program, after)), Numbers{});
    db.exec(QStringLiteral("UPDATE MstReco SET %1 = ? WHERE Id = 1").arg(column), {value});
    QCOMPARE(serialNumbers(find(program, before)), beforeAfterwards);
    QCOMPARE(serialNumbers(find(program, after)), Numbers{1});
}

void TestFind::keepsTheIndexAsTheRecordsAre_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("records saved one by one over several chunks") << QStringList{};
    QTest::newRow("a word twice in one record, below the tail and in it")
        << QStringList{"UPDATE MstReco SET Nm = 'RAM RAM ', Addres = 'RAM', City = 'SEVEN ' WHERE Id IN (5, 590)",
               "INSERT INTO MstReco (Id, Nm, Pin, Phone) VALUES (601, 'SITA SITA ', 302001, 302001)"};
    QTest::newRow("a record's words and numbers removed by an update")
        << QStringList{"UPDATE MstReco SET Nm = NULL, Addres = '', City = ' ', Dist = NULL, State = NULL, Pin = 0,"
                       " Phone = NULL, Mob = 0 WHERE Id IN (3, 300, 599)"};
    QTest::newRow("one word of a record changed") << QStringList{
        "UPDATE MstReco SET City = 'OTHER ' WHERE Id = 100", "UPDATE MstReco SET Mob = 1 WHERE Id = 101"};
    QTest::newRow("records deleted") << QStringList{"DELETE FROM MstReco WHERE Id % 3 = 0"};
    QTest::newRow("a record moved into the tail and back")
        << QStringList{"UPDATE MstReco SET Id = 610 WHERE Id = 4", "UPDATE MstReco SET Id = 4 WHERE Id = 610"};
    QTest::newRow("a record moved far above the others, and one saved after it")
        << QStringList{"UPDATE MstReco SET Id = 5000 WHERE Id = 7", "INSERT INTO MstReco (Id, Nm) VALUES (5001, 'X ')"};
    QTest::newRow("the newest deleted and others saved in their place")
        << QStringList{"DELETE FROM MstReco WHERE Id > 500",
               "INSERT INTO MstReco (Id, Nm, City) SELECT Id + 1000, Nm, City FROM MstReco WHERE Id BETWEEN 1 AND 20",
               "UPDATE MstReco SET Id = Id - 1000 + 500 WHERE Id > 1000"};
    QTest::newRow("many records of one word in one bucket, one in the middle changed")
        << QStringList{"WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 7000)"
                       " INSERT INTO MstReco (Id, Nm) SELECT i, 'MANY ' FROM n",
               "UPDATE MstReco SET Nm = 'FEW ' WHERE Id = 4000", "DELETE FROM MstReco WHERE Id = 4001"};
    QTest::newRow("a negative serial number and the largest there can be")
        << QStringList{"INSERT INTO MstReco (Id, Nm) VALUES (-5, 'LOW ')",
               "INSERT INTO MstReco (Id, Nm) VALUES (9223372036854775807, 'HIGH ')",
               "UPDATE MstReco SET Nm = 'LOWER ' WHERE Id = -5", "UPDATE MstReco SET Nm = 'RAM ' WHERE Id = 10"};
}

// The index kept by the triggers through saves, changes and deletes holds what the records hold.
void TestFind::keepsTheIndexAsTheRecordsAre()
{
    QFETCH(QStringList, changes);
    TestDatabase db;
    db.create();
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
                           " INSERT INTO MstReco (Id, Nm, Addres, City, Dist, State, Pin, Mob)"
                           " SELECT i, 'NAME' || (i % 7) || ' FAMILY ', i || ' ROAD\nNEAR ',"
                           " 'CITY' || (i % 50) || ' ', 'CITY' || (i % 5) || ' ', 'STATE ', 302000 + i % 9,"
                           " 9000000000 + i FROM n"));
    for (const QString& change : changes)
        db.exec(change);
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoWords")).toInt() > 0);
    QCOMPARE(indexedWords(db), recordsWords(db));
}

QTEST_MAIN(TestFind)
#include "test_find.moc"
