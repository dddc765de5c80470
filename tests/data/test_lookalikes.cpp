// Which records look the same: the rules, the groups of the report, and the keys of records that
// another program wrote.
#include "data/Connection.h"
#include "data/LookAlikes.h"
#include "hindi/LookAlike.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// Fills in the name and the city and leaves the other four parts empty, so the key depends on
// those two alone. completeKeys() is handed the same hindi::lookAlikeKey, so a key made here can
// be compared with one stored in the file.
QString keyOf(const QString& name, const QString& city)
{
    return hindi::lookAlikeKey({}, name, {}, city, {}, {});
}

// Name and city are stored with a space at their end, and a mobile number of 0 means that there is
// none. keyOf() gets the same texts without that space, so a match in these tests also shows that
// the space does not count.
void add(TestDatabase& db, qint64 id, const QString& name, const QString& city, double mobile)
{
    db.addRecord({{QStringLiteral("Id"), id}, {QStringLiteral("Init"), QStringLiteral("MR.")},
        {QStringLiteral("Nm"), name + u' '}, {QStringLiteral("Addres"), QStringLiteral("A ")},
        {QStringLiteral("City"), city + u' '}, {QStringLiteral("Mob"), mobile}});
}

// Reduces the groups to serial numbers and keeps both orders, that of the groups and that within a
// group, so a comparison with a written-out list fails when either order changes.
QList<QList<qint64>> numbersOf(const std::vector<LookAlikes::Group>& groups)
{
    QList<QList<qint64>> numbers;
    for (const LookAlikes::Group& group : groups) {
        QList<qint64> members;
        for (const LookAlikes::Record& record : group)
            members.append(record.serialNumber);
        numbers.append(members);
    }
    return numbers;
}

} // namespace

class TestLookAlikes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void groupsLargestFirst_data();
    void groupsLargestFirst();
    void keysFollowChangesByAnotherProgram();
    void manyMissingKeysAreMadeAtOnce();
};

// A row holds a stored record, the name, city and mobile number to look for, and whether the two
// look the same. Name with city, or the mobile number, is enough; in the rows that expect a match
// just one of the two agrees.
void TestLookAlikes::rules_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedCity");
    QTest::addColumn<double>("storedMobile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("mobile");
    QTest::addColumn<bool>("same");
    QTest::newRow("spaces") << "RAM KUMAR"
                            << "JAIPUR" << 0.0 << "RAM  KUMAR"
                            << "JAIPUR" << 0.0 << true;
    // Spaces are dropped, not merely reduced to one: NEW DELHI and NEWDELHI have to give the same
    // key.
    QTest::newRow("spaces in the city, none in the name") << "RAM KUMAR"
                                                          << "NEW DELHI" << 0.0 << "RAMKUMAR"
                                                          << "NEWDELHI" << 0.0 << true;
    QTest::newRow("dots") << "R.K. SHARMA"
                          << "JAIPUR" << 0.0 << "R K SHARMA"
                          << "JAIPUR" << 0.0 << true;
    QTest::newRow("letter case") << "Ram Kumar"
                                 << "Jaipur" << 0.0 << "RAM KUMAR"
                                 << "JAIPUR" << 0.0 << true;
    // Name and city both differ, so the match can come from nothing but the number.
    QTest::newRow("mobile only") << "SITA DEVI"
                                 << "AJMER" << 9829012345.0 << "GITA RANI"
                                 << "KOTA" << 9829012345.0 << true;
    // The mobile numbers differ in their last digit, so the name alone agrees, and that is not
    // enough without the city.
    QTest::newRow("city differs") << "RAM KUMAR"
                                  << "JAIPUR" << 9829012345.0 << "RAM KUMAR"
                                  << "AJMER" << 9829012346.0 << false;
    // RAM KUMARI begins with RAM KUMAR, so keys have to be compared whole and not by their
    // beginning.
    QTest::newRow("name differs") << "RAM KUMAR"
                                  << "JAIPUR" << 0.0 << "RAM KUMARI"
                                  << "JAIPUR" << 0.0 << false;
    // Were 0 compared like a number, two records without a mobile would look the same whatever
    // their names.
    QTest::newRow("no mobile is no number") << "RAM"
                                            << "JAIPUR" << 0.0 << "SITA"
                                            << "JAIPUR" << 0.0 << false;
    QTest::newRow("Kruti Dev spaces") << "jke dqekj"
                                      << "t;iqj" << 0.0 << "jke  dqekj"
                                      << "t;iqj" << 0.0 << true;
    // Both are प्रसाद.
    QTest::newRow("Kruti Dev codes that draw the same")
        << "izlkn"
        << "t;iqj" << 0.0 << QString::fromLatin1("\xe7lkn") << "t;iqj" << 0.0 << true;
    // k and K are different letters: dkyk is काला, dKyk is कज्ञला.
    QTest::newRow("Kruti Dev letter case") << "dkyk"
                                           << "t;iqj" << 0.0 << "dKyk"
                                           << "t;iqj" << 0.0 << false;
    // The stored text is in Kruti Dev codes and the wanted one in Unicode, but both read the same,
    // so the key must not depend on the encoding.
    QTest::newRow("Kruti Dev and Unicode Devanagari") << "jke dqekj"
                                                      << "t;iqj" << 0.0 << "राम कुमार"
                                                      << "जयपुर" << 0.0 << true;
    // The key does not carry a name from one script to the other: the Hindi and the Latin spelling
    // stay different.
    QTest::newRow("a Hindi and a Latin record") << "jke dqekj"
                                                << "t;iqj" << 0.0 << "RAM KUMAR"
                                                << "JAIPUR" << 0.0 << false;
}

void TestLookAlikes::rules()
{
    QFETCH(QString, storedName);
    QFETCH(QString, storedCity);
    QFETCH(double, storedMobile);
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(double, mobile);
    QFETCH(bool, same);
    TestDatabase db;
    db.create();
    add(db, 7, storedName, storedCity, storedMobile);
    Connection connection;
    connection.open(db.path());
    // add() writes the record without a key, so it counts as missing until completeKeys() has run.
    QCOMPARE(LookAlikes::missingKeys(connection, 10), 1);
    QVERIFY(LookAlikes::completeKeys(connection, &hindi::lookAlikeKey));
    QCOMPARE(LookAlikes::missingKeys(connection, 10), 0);

    const std::vector<LookAlikes::Record> found = LookAlikes::like(connection, keyOf(name, city), mobile);
    // The file holds a single record, so the row's answer is either that record or nothing.
    QCOMPARE(found.size(), same ? 1u : 0u);
    // describe() leaves out the space that add() put after name and city: the first row gives "7
    // RAM KUMAR, JAIPUR".
    if (same)
        QCOMPARE(LookAlikes::describe(found.front()), QStringLiteral("7 %1, %2").arg(storedName, storedCity));
    // A record never looks like itself.
    QVERIFY(LookAlikes::like(connection, keyOf(name, city), mobile, 7).empty());
}

void TestLookAlikes::groupsLargestFirst_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::newRow("keys made") << true;
    // A file that cannot be written: the report keys the records in memory.
    QTest::newRow("keys not made yet") << false;
}

// Records 1 and 4 share a key, 3 and 7 a mobile number, 5 and 8 a key. Records 2 and 9 match
// nothing and must not appear as groups of one; 9 is the Hindi form of 1's name and city.
void TestLookAlikes::groupsLargestFirst()
{
    QFETCH(bool, keyed);
    TestDatabase db;
    db.create();
    add(db, 1, QStringLiteral("RAM KUMAR"), QStringLiteral("JAIPUR"), 9000000001);
    add(db, 2, QStringLiteral("MOHAN"), QStringLiteral("PALI"), 0);
    add(db, 3, QStringLiteral("GITA"), QStringLiteral("KOTA"), 9000000002);
    add(db, 4, QStringLiteral("RAM  KUMAR"), QStringLiteral("JAIPUR"), 0);
    add(db, 5, QStringLiteral("R.K. SHARMA"), QStringLiteral("UDAIPUR"), 0);
    // Joined to 1 and 4 by the mobile number of 1.
    add(db, 6, QStringLiteral("SITA DEVI"), QStringLiteral("AJMER"), 9000000001);
    add(db, 7, QStringLiteral("GITA RANI"), QStringLiteral("BUNDI"), 9000000002);
    add(db, 8, QStringLiteral("RK SHARMA"), QStringLiteral("UDAIPUR"), 0);
    add(db, 9, QStringLiteral("jke dqekj"), QStringLiteral("t;iqj"), 0);
    Connection connection;
    connection.open(db.path());
    // Without completeKeys() just record 1 has a stored key. Its partner 4 must then be found by a
    // key made in memory, so stored and fresh keys have to agree.
    if (keyed)
        QVERIFY(LookAlikes::completeKeys(connection, &hindi::lookAlikeKey));
    else
        LookAlikes::setKey(connection, 1, keyOf(QStringLiteral("RAM KUMAR"), QStringLiteral("JAIPUR")));

    const std::vector<LookAlikes::Group> groups = LookAlikes::groups(connection, &hindi::lookAlikeKey);
    // The group of three comes first. The two pairs are equally large, and the one with the lower
    // first number, 3, stands before the one with 5.
    QCOMPARE(numbersOf(groups), (QList<QList<qint64>>{{1, 4, 6}, {3, 7}, {5, 8}}));
    // This is record 7, the second of the second group. Its fields hold the text as stored, with
    // the space at the end, unlike the text of describe().
    QCOMPARE(groups[1][1].name, QStringLiteral("GITA RANI "));
    QCOMPARE(groups[1][1].city, QStringLiteral("BUNDI "));
    QCOMPARE(groups[1][1].mobile, 9000000002.0);
}

// Another program's insert and update leave the record waiting for a key, never with a wrong one.
void TestLookAlikes::keysFollowChangesByAnotherProgram()
{
    TestDatabase db;
    db.create();
    add(db, 1, QStringLiteral("RAM KUMAR"), QStringLiteral("JAIPUR"), 0);
    Connection connection;
    connection.open(db.path());
    QVERIFY(LookAlikes::completeKeys(connection, &hindi::lookAlikeKey));
    const QString ram = keyOf(QStringLiteral("RAM KUMAR"), QStringLiteral("JAIPUR"));
    QCOMPARE(LookAlikes::like(connection, ram, 0).size(), 1u);

    // The change goes through the database directly and no LookAlikes function takes part, yet the
    // key made for RAM KUMAR must stop counting at once.
    db.exec(QStringLiteral("UPDATE MstReco SET Nm = 'SITA DEVI ' WHERE Id = 1"));
    QCOMPARE(LookAlikes::missingKeys(connection, 10), 1);
    QVERIFY(LookAlikes::like(connection, ram, 0).empty());
    QVERIFY(LookAlikes::completeKeys(connection, &hindi::lookAlikeKey));
    QCOMPARE(LookAlikes::like(connection, keyOf(QStringLiteral("SITA DEVI"), QStringLiteral("JAIPUR")), 0).size(), 1u);

    // The row of keys has to go with the record itself, as nothing else runs between the deletion
    // and the count.
    db.exec(QStringLiteral("DELETE FROM MstReco WHERE Id = 1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstRecoLooks")).toInt(), 0);
}

// So many that the index of keys is made anew after them.
void TestLookAlikes::manyMissingKeysAreMadeAtOnce()
{
    TestDatabase db;
    db.create();
    // The remainder gives each name to two records: NAME 7 to 7 and 25007, NAME 0 to 25000 and
    // 50000. That leaves 25,000 different keys for 50,000 records, as the city is the same
    // throughout.
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)"
                           " INSERT INTO MstReco (Id, Init, Nm, Addres, City, Mob)"
                           " SELECT i, 'MR.', 'NAME ' || (i % 25000) || ' ', 'A ', 'JAIPUR ', 0 FROM n"));
    Connection connection;
    connection.open(db.path());
    QCOMPARE(LookAlikes::missingKeys(connection, 60000), 50000);
    QVERIFY(LookAlikes::completeKeys(connection, &hindi::lookAlikeKey));
    QCOMPARE(LookAlikes::missingKeys(connection, 60000), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT NameCity) FROM MstRecoLooks")).toInt(), 25000);
    const std::vector<LookAlikes::Record> found
        = LookAlikes::like(connection, keyOf(QStringLiteral("NAME 7"), QStringLiteral("JAIPUR")), 0);
    QCOMPARE(found.size(), 2u);
    QCOMPARE(found[0].serialNumber, 7);
    QCOMPARE(found[1].serialNumber, 25007);
}

QTEST_MAIN(TestLookAlikes)
#include "test_lookalikes.moc"
