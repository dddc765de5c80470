/*
 * Checks which records the options for state, city, category and sub-category select, and that
 * they arrive complete and in serial order. The options pass through a command-line parser to
 * SelectionOptions::read, which looks their values up over the open connection and throws Refused
 * when the directory lacks one. The resulting Selection goes to a SelectionReader, which hands out
 * records in chunks until one is empty. The last two tests skip the options and build the
 * Selection themselves. Each test makes its own directory and fills it before the connection
 * opens.
 */
#include "commands/SelectionOptions.h"
#include "data/Connection.h"
#include "data/Selection.h"
#include "support/TestDatabase.h"

#include <QCommandLineParser>
#include <QTest>

namespace {

using Numbers = QList<qint64>;

// Latin and Kruti Dev records; JAIPUR is a city of two states, and the sub-category number 1
// belongs to two categories.
void fillRecords(TestDatabase& db)
{
    // Category texts are stored with a blank at the end, while the options below name them without
    // it.
    db.exec(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES"
                           " (1, 'lnL; ', 1, 'vkthou '), (1, 'lnL; ', 2, 'lk/kkj.k '), (2, 'nkunkrk ', 1, 'ekfld ')"));
    // The records go in as 7, 2, 5, 3, 9, so serial order has to come from the reader. Record 3
    // has no category and must stay out whenever one is asked for.
    db.addRecord({{"Id", 7}, {"Nm", "RAM "}, {"City", "JAIPUR "}, {"State", "RAJASTHAN "}, {"CategoryId1", 1},
        {"CategoryId2", 1}});
    db.addRecord({{"Id", 2}, {"Nm", "SITA "}, {"City", "JAIPUR "}, {"State", "ODISHA "}, {"CategoryId1", 2},
        {"CategoryId2", 1}});
    db.addRecord({{"Id", 5}, {"Nm", "jke "}, {"City", "y[kuÅ "}, {"State", "mRrj izns'k "}, {"CategoryId1", 1},
        {"CategoryId2", 2}});
    db.addRecord({{"Id", 3}, {"Nm", "GOPAL "}, {"City", "AJMER "}, {"State", "RAJASTHAN "}});
    db.addRecord({{"Id", 9}, {"Nm", "lhrk "}, {"City", "vkxjk "}, {"State", "mRrj izns'k "}, {"CategoryId1", 1},
        {"CategoryId2", 1}});
}

// The records above opened, and the options parsed as a command parses them.
struct Fixture {
    // Members are destroyed in reverse order, so the connection goes before the database it is
    // open on.
    TestDatabase db;
    Connection connection;
    QCommandLineParser parser;

    explicit Fixture(const QStringList& options)
    {
        db.create();
        fillRecords(db);
        connection.open(db.path());
        parser.addOptions(SelectionOptions::options());
        // parse takes the first item for the program's name and skips it, so a word has to stand
        // there before the options.
        if (!parser.parse(QStringList{QStringLiteral("test")} + options))
            qFatal("%s", qPrintable(parser.errorText()));
    }
};

Numbers serialNumbersOf(SelectionReader& reader)
{
    Numbers numbers;
    for (;;) {
        // An empty chunk is the only sign of the end, so this loop relies on the reader giving one
        // after the last record.
        const std::vector<SelectedRecord>& chunk = reader.next();
        if (chunk.empty())
            return numbers;
        for (const SelectedRecord& record : chunk)
            numbers.append(record.serialNumber);
    }
}

} // namespace

class TestSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionsSelectRecordsInSerialOrder_data();
    void optionsSelectRecordsInSerialOrder();
    void refusedOptionsSayWhy_data();
    void refusedOptionsSayWhy();
    void chunksCoverEveryRecordOnce();
    void recordsCarryTheirCategoryTexts();
};

void TestSelection::optionsSelectRecordsInSerialOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Numbers>("expected");
    QTest::newRow("all") << QStringList{} << Numbers{2, 3, 5, 7, 9};
    QTest::newRow("a state as stored") << QStringList{"--state", "RAJASTHAN"} << Numbers{3, 7};
    // Latin text matches in either case. Kruti Dev text does not, as a refused row below shows,
    // because there a capital is a different sign.
    QTest::newRow("a Latin state in small letters") << QStringList{"--state", "rajasthan"} << Numbers{3, 7};
    QTest::newRow("a city within its state") << QStringList{"--state", "ODISHA", "--city", "JAIPUR"} << Numbers{2};
    QTest::newRow("a Kruti Dev state") << QStringList{"--state", "mRrj izns'k"} << Numbers{5, 9};
    QTest::newRow("a state and city in Unicode") << QStringList{"--state", "उत्तर प्रदेश", "--city", "लखनऊ"} << Numbers{5};
    QTest::newRow("a category by text") << QStringList{"--category", "lnL;"} << Numbers{5, 7, 9};
    QTest::newRow("a category in Unicode") << QStringList{"--category", "दानदाता"} << Numbers{2};
    QTest::newRow("a category by number") << QStringList{"--category", "2"} << Numbers{2};
    // Record 2 has sub-category number 1 too, but of category 2, so it stays out.
    QTest::newRow("a sub-category of a category")
        << QStringList{"--category", "1", "--sub-category", "1"} << Numbers{7, 9};
    // The text has to lead to category 1 together with its sub-category 1. By the number 1 alone,
    // record 2 would be found as well.
    QTest::newRow("a sub-category alone") << QStringList{"--sub-category", "vkthou"} << Numbers{7, 9};
    QTest::newRow("a state and a category")
        << QStringList{"--state", "mRrj izns'k", "--category", "lnL;", "--sub-category", "lk/kkj.k"} << Numbers{5};
    // Pasted into the SQL, the quote would close the text and OR 1=1 would match every record.
    // Taken as a value, it is a state that no record has.
    QTest::newRow("an apostrophe stays a value") << QStringList{"--state", "x' OR 1=1 --"} << Numbers{};
}

void TestSelection::optionsSelectRecordsInSerialOrder()
{
    QFETCH(QStringList, options);
    QFETCH(Numbers, expected);
    Fixture f(options);
    // Stays empty after a refusal, so a good option that is refused by mistake still fails the
    // last comparison.
    Numbers numbers;
    try {
        SelectionReader reader(f.connection, SelectionOptions::read(f.parser, f.connection));
        QCOMPARE(reader.count(), expected.size());
        numbers = serialNumbersOf(reader);
    } catch (const SelectionOptions::Refused&) {
        // A value the directory lacks selects nothing.
    }
    QCOMPARE(numbers, expected);
}

void TestSelection::refusedOptionsSayWhy_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("a city without its state") << QStringList{"--city", "JAIPUR"} << "--city needs --state";
    QTest::newRow("no such state") << QStringList{"--state", "GOA"} << "no state 'GOA'";
    QTest::newRow("a city of another state")
        << QStringList{"--state", "RAJASTHAN", "--city", "y[kuÅ"} << "has no city 'y[kuÅ'";
    QTest::newRow("a Kruti Dev text in another case") << QStringList{"--state", "MRRJ IZNS'K"} << "no state";
    QTest::newRow("no such category") << QStringList{"--category", "99"} << "no category '99'";
    QTest::newRow("a sub-category of another category")
        << QStringList{"--category", "2", "--sub-category", "vkthou"} << "no sub-category 'vkthou'";
}

void TestSelection::refusedOptionsSayWhy()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    Fixture f(options);
    try {
        SelectionOptions::read(f.parser, f.connection);
        QFAIL("the options were taken");
    } catch (const SelectionOptions::Refused& refused) {
        QVERIFY2(refused.message().contains(message), qPrintable(refused.message()));
    }
}

// Several chunks, the serial numbers not in the order the rows were added, some far apart.
void TestSelection::chunksCoverEveryRecordOnce()
{
    TestDatabase db;
    db.create();
    // Enough for two full chunks and the start of a third, so the reader has to carry on correctly
    // from one chunk to the next.
    const int count = SelectionReader::ChunkSize * 2 + 17;
    // 1000003 is prime, so the serial numbers do not repeat while i stays below it. They climb by
    // 7919 and wrap round: i = 126 gives 997794 and i = 127 gives 5710. One record in three is in
    // GOA.
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " INSERT INTO MstReco (Id, Nm, State) SELECT (i * 7919) % 1000003, 'A ',"
                           " CASE WHEN i % 3 = 0 THEN 'GOA ' ELSE 'ASSAM ' END FROM n"),
        {count});
    // A reader that began its search at 0 would miss this record. It is in GOA, hence the + 1 in
    // the expected size below.
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Nm, State) VALUES (-5, 'NEGATIVE ', 'GOA ')"));
    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT Id FROM MstReco WHERE State = 'GOA ' ORDER BY Id"));
    Numbers expected;
    for (const QVariantMap& row : rows)
        expected.append(row.value("Id").toLongLong());
    QCOMPARE(expected.size(), count / 3 + 1);

    Connection connection;
    connection.open(db.path());
    SelectionReader all(connection, Selection{});
    QCOMPARE(all.count(), count + 1);
    const Numbers every = serialNumbersOf(all);
    QCOMPARE(every.size(), count + 1);
    QVERIFY(std::is_sorted(every.begin(), every.end()));
    // adjacent_find compares neighbours only, so it rules out repeats just because the list was
    // found sorted first.
    QVERIFY(std::adjacent_find(every.begin(), every.end()) == every.end());
    Selection onlyGoa;
    onlyGoa.states = {QStringLiteral("GOA")};
    SelectionReader goa(connection, onlyGoa);
    QCOMPARE(serialNumbersOf(goa), expected);
}

void TestSelection::recordsCarryTheirCategoryTexts()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    // There is no category 42: the record must still come back, with an empty category text.
    db.addRecord({{"Id", 11}, {"Nm", "NONE "}, {"CategoryId1", 42}, {"CategoryId2", 1}, {"Pin", 302001.0}});
    db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (9, ?, 3)"), {QByteArray("\xff\xd8\xff")});
    Connection connection;
    connection.open(db.path());
    SelectionReader reader(connection, Selection{});
    // In serial order the six are 2, 3, 5, 7, 9 and 11, so index 4 is number 9, the one with a
    // photo, and index 5 is the record without a known category.
    std::vector<SelectedRecord> records = reader.next();
    QCOMPARE(records.size(), std::size_t(6));
    // 2: category 2's sub-category 1, not category 1's.
    QCOMPARE(records[0].category, QStringLiteral("nkunkrk "));
    QCOMPARE(records[0].subCategory, QStringLiteral("ekfld "));
    QCOMPARE(records[2].subCategory, QStringLiteral("lk/kkj.k "));
    QVERIFY(records[4].hasPhoto);
    QVERIFY(!records[3].hasPhoto);
    QCOMPARE(reader.photoOf(9), QByteArray("\xff\xd8\xff"));
    QCOMPARE(records[5].category, QString());
    QCOMPARE(records[5].pin, std::optional<double>(302001.0));
    // The record was given no mobile number, which has to read as no value and not as 0.
    QCOMPARE(records[5].mobile, std::nullopt);
}

QTEST_GUILESS_MAIN(TestSelection)
#include "test_selection.moc"
