#include "data/Connection.h"
#include "data/Find.h"
#include "data/Queries.h"
#include "data/Recordset.h"
#include "support/TestDatabase.h"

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

} // namespace

class TestFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void showsEachLineAsTheWindowsShowIt();
    void countsAndShowsTheNewest_data();
    void countsAndShowsTheNewest();
    void findsAcrossGapsInTheNumbers();
    void recordWrittenByASecondConnectionIsFoundAtOnce();
    void changedAndRemovedRecordsAreFoundByWhatTheyHold();
    void aChangeToOneColumnIsFound_data();
    void aChangeToOneColumnIsFound();
};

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
    const Find::Result result = find(connection, typed);
    QCOMPARE(serialNumbers(result), found);
    QCOMPARE(result.total, found.size());
    QVERIFY(!result.more);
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

void TestFind::changedAndRemovedRecordsAreFoundByWhatTheyHold()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    Connection program;
    program.open(db.path());
    {
        Recordset record = program.execute(Queries::recordBySerialNumber(2));
        record.setValue(QStringLiteral("Nm"), QStringLiteral("GITA DEVI "));
        record.setValue(QStringLiteral("Mob"), 9555000000.0);
        record.update();
    }
    QCOMPARE(serialNumbers(find(program, QStringLiteral("SITA"))), Numbers{});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("9123"))), Numbers{});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("GITA AGRA 9555"))), Numbers{2});
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAM"))), (Numbers{3, 1}));

    db.exec(QStringLiteral("UPDATE MstReco SET Id = 20 WHERE Id = 3"));
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAMESH"))), Numbers{20});
    db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 20"));
    QCOMPARE(serialNumbers(find(program, QStringLiteral("RAMESH"))), Numbers{});
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoWords WHERE Id = 20")).toInt(), 0);
}

void TestFind::aChangeToOneColumnIsFound_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<Numbers>("beforeAfterwards");
    QTest::addColumn<QString>("after");
    QTest::newRow("name") << "Nm" << QVariant("SHYAM KUMAR ") << "RAM KUMAR" << Numbers{} << "SHYAM KUMAR";
    QTest::newRow("address") << "Addres" << QVariant("STATION ROAD ") << "TEMPLE" << Numbers{} << "STATION";
    // The district is JAIPUR too.
    QTest::newRow("city") << "City" << QVariant("KOTA ") << "JAIPUR" << Numbers{1} << "KOTA JAIPUR";
    QTest::newRow("district") << "Dist" << QVariant("AJMER ") << "JAIPUR" << Numbers{1} << "AJMER JAIPUR";
    QTest::newRow("state") << "State" << QVariant("GUJARAT ") << "RAJASTHAN" << Numbers{} << "GUJARAT";
    QTest::newRow("PIN") << "Pin" << QVariant(303002.0) << "302001" << Numbers{} << "303002";
    QTest::newRow("phone") << "Phone" << QVariant(7777777.0) << "2345678" << Numbers{} << "7777777";
    QTest::newRow("mobile") << "Mob" << QVariant(8000000001.0) << "9876543210" << Numbers{} << "8000000001";
}

// One column changed alone, as another program may write it.
void TestFind::aChangeToOneColumnIsFound()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, before);
    QFETCH(Numbers, beforeAfterwards);
    QFETCH(QString, after);
    TestDatabase db;
    db.create();
    fillRecords(db);
    Connection program;
    program.open(db.path());
    QCOMPARE(serialNumbers(find(program, before)), Numbers{1});
    QCOMPARE(serialNumbers(find(program, after)), Numbers{});
    db.exec(QStringLiteral("UPDATE MstReco SET %1 = ? WHERE Id = 1").arg(column), {value});
    QCOMPARE(serialNumbers(find(program, before)), beforeAfterwards);
    QCOMPARE(serialNumbers(find(program, after)), Numbers{1});
}

QTEST_MAIN(TestFind)
#include "test_find.moc"
