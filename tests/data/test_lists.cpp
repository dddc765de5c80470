/*
 * Checks that changes to the lists of salutations, categories and sub-categories keep both the
 * lists and the records that use them consistent. The tests that change lists each create their
 * own database, with helpers that fill it and turn its lists into short strings, then open a
 * Connection, make a change through Lists and compare the outcome with literal texts. Some
 * outcomes are read back through Lists or Queries, others by plain SQL on the test database, so
 * that a wrong write is not hidden by reading it the same way.
 */
#include "data/Connection.h"
#include "data/Conversions.h"
#include "data/Lists.h"
#include "data/Queries.h"
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "support/PostgresServer.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using Change = std::function<void(Connection&)>;

// Three categories of the Search and Update window's kind (Kruti Dev texts), the first with two
// sub-categories, the last with none; records 1 to 3 hold some of them and the salutations MR. and MRS.
void fillLists(TestDatabase& db)
{
    // Each row repeats its category's number and text beside one sub-category, so category 1 takes
    // two rows. A category without sub-categories is a single row with NULL in the last two
    // columns.
    db.exec(QStringLiteral("INSERT INTO CateDonetion VALUES (1, 'lnL;', 11, 'vkthou'), (1, 'lnL;', 12, 'okf\"kZd'),"
                           " (2, 'nkunkrk', 21, 'vkthou'), (3, 'U;klh', NULL, NULL)"));
    // The expected counts and moves below rest on these holdings: salutation 1 is used by records
    // 1 and 3, category 1 by records 1 and 2, sub-category 12 by record 2 alone. Record 2 holds
    // its salutation in Hindi, the others in Latin. Salutation 4 and category 3 stay unused.
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "A "}, {"CategoryId1", 1}, {"CategoryId2", 11}});
    db.addRecord({{"Id", 2}, {"Init", "Jherh"}, {"InitId", 2}, {"Nm", "B "}, {"CategoryId1", 1}, {"CategoryId2", 12}});
    db.addRecord({{"Id", 3}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "C "}, {"CategoryId1", 2}, {"CategoryId2", 21}});
}

// Runs the change and gives the text of its refusal, or an empty string when it went through. Only
// Lists::Refused is caught: another exception leaves this function and fails the test instead of
// passing for a refusal.
QString refusalOf(Connection& connection, const Change& change)
{
    try {
        change(connection);
    } catch (const Lists::Refused& refused) {
        return refused.text();
    }
    return {};
}

// The Latin texts in the order Lists gives them, which is what the tests of moving compare.
QStringList latinOrder(Connection& connection)
{
    QStringList order;
    for (const Lists::Salutation& s : Lists::salutations(connection))
        order.append(s.latin);
    return order;
}

// Every salutation, category and sub-category.
std::size_t entryCount(Connection& connection)
{
    std::size_t count = Lists::salutations(connection).size();
    // A category counts once for itself and once for each sub-category: the filled lists give 5
    // salutations + 3 categories + 3 sub-categories = 11.
    for (const Lists::Category& c : Lists::categories(connection))
        count += 1 + c.subCategories.size();
    return count;
}

// Tells whether the entry is in its list. The category matters only for a sub-category, whose
// number is looked up within that category; for the other kinds callers pass 0.
bool listed(Connection& connection, Lists::Kind kind, qint32 id, qint32 category)
{
    if (kind == Lists::Kind::Salutation) {
        const auto list = Lists::salutations(connection);
        return std::any_of(list.begin(), list.end(), [id](const Lists::Salutation& s) { return s.id == id; });
    }
    for (const Lists::Category& c : Lists::categories(connection)) {
        if (kind == Lists::Kind::Category && c.id == id)
            return true;
        // The answer is final once the right category is found. If the category itself is missing,
        // the loop ends and the result is false.
        if (kind == Lists::Kind::SubCategory && c.id == category)
            return std::any_of(c.subCategories.begin(), c.subCategories.end(),
                [id](const Lists::SubCategory& s) { return s.id == id; });
    }
    return false;
}

// One line for the whole category list, so that a single comparison covers numbers, texts, order
// and nesting. The filled list gives: 1 lnL; (11 vkthou, 12 okf"kZd); 2 nkunkrk (21 vkthou); 3
// U;klh ().
QString categoryTexts(Connection& connection)
{
    QStringList texts;
    for (const Lists::Category& c : Lists::categories(connection)) {
        QStringList subs;
        for (const Lists::SubCategory& sub : c.subCategories)
            subs.append(QStringLiteral("%1 %2").arg(sub.id).arg(sub.text));
        // The two texts go in with one call of arg, which replaces both markers in one pass. With
        // chained calls, a percent sign and digit inside the category's text could be taken for a
        // marker.
        texts.append(QStringLiteral("%1 %2 (%3)").arg(c.id).arg(c.text, subs.join(QStringLiteral(", "))));
    }
    return texts.join(QStringLiteral("; "));
}

// "11 vkthou, 12 okf"kZd": the entries a window's list shows, in its order.
QString shownEntries(Connection& connection, const Query& query)
{
    QStringList entries;
    // The loop steps the cursor itself: without moveNext it would stay on the first row and never
    // reach eof. An empty result gives an empty string.
    for (Recordset rows = connection.execute(query); !rows.eof(); rows.moveNext())
        entries.append(
            ValueText(rows.value(QStringLiteral("Id"))) + u' ' + ValueText(rows.value(QStringLiteral("Name"))));
    return entries.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies rows:
// the slot of the same name without that ending then runs once per row. A renamed test must
// therefore take its _data slot along.
class TestLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsAlreadyInTheirListAreRefused_data();
    void textsAlreadyInTheirListAreRefused();
    void aNewEntryTakesTheNextFreeNumber_data();
    void aNewEntryTakesTheNextFreeNumber();
    void removingAnEntryThatRecordsUseIsRefusedWithTheirCount_data();
    void removingAnEntryThatRecordsUseIsRefusedWithTheirCount();
    void removingMovesTheRecordsToTheChosenEntry_data();
    void removingMovesTheRecordsToTheChosenEntry();
    void aRemovalThatFailsLeavesRecordsAndListAsTheyWere();
    void renamingKeepsTheNumbersRecordsHold();
    void salutationsMoveUpAndDown_data();
    void salutationsMoveUpAndDown();
    void theLastSubCategoryGoneLeavesItsCategory();
    void everyChangeIsTold();
};

void TestLists::textsAlreadyInTheirListAreRefused_data()
{
    // Column names and types must match the QFETCH lines of the test. The change is stored as a
    // function because the rows are built before a connection exists; each row's function runs
    // later, on that row's own database.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("refusal");
    // Entries the change adds before its refusal, as another program would.
    QTest::addColumn<int>("added");
    // Outer blanks go and small letters become capitals before the comparison, so " mr. " meets
    // MR., and the refusal names the text in its listed form.
    QTest::newRow("Latin salutation in other letters")
        << Change([](Connection& c) { Lists::addSalutation(c, QStringLiteral(" mr. "), QStringLiteral("Jh0")); })
        << "The salutation MR. is in the list already." << 0;
    QTest::newRow("Hindi salutation") << Change(
        [](Connection& c) { Lists::addSalutation(c, QStringLiteral("SHRI"), QStringLiteral("Jh ")); })
                                      << "That Hindi salutation is in the list already." << 0;
    // In Kruti Dev a small and a capital letter stand for different signs, so Hindi texts are
    // compared with their case. "JH" is accepted here although "Jh" was refused above; the empty
    // refusal means success.
    QTest::newRow("Kruti Dev letters of other case are other texts")
        << Change([](Connection& c) { Lists::addSalutation(c, QStringLiteral("SHRI"), QStringLiteral("JH")); }) << ""
        << 0;
    // The stored side has to be compared without regard to case too: 'Shri' was written past Lists
    // and never turned into capitals. That row is the one added entry which the count after the
    // refusal must allow for.
    QTest::newRow("Latin salutation another program wrote in small letters") << Change([](Connection& c) {
        c.write(QStringLiteral("INSERT INTO MstInit VALUES (7, 'Shri', '')"));
        Lists::addSalutation(c, QStringLiteral("SHRI"), QString());
    }) << "The salutation SHRI is in the list already." << 1;
    QTest::newRow("salutation renamed to another's text")
        << Change([](Connection& c) { Lists::changeSalutation(c, 2, QStringLiteral("DR."), QStringLiteral("x")); })
        << "The salutation DR. is in the list already." << 0;
    // The entry being changed must be left out of the search for equal texts. Otherwise saving
    // number 2 unchanged would be refused because of itself.
    QTest::newRow("salutation changed to its own text")
        << Change([](Connection& c) { Lists::changeSalutation(c, 2, QStringLiteral("MRS."), QStringLiteral("Jherh")); })
        << "" << 0;
    // Blanks alone count as no text.
    QTest::newRow("salutation without Latin text")
        << Change([](Connection& c) { Lists::addSalutation(c, QStringLiteral("  "), QStringLiteral("Jh0")); })
        << "Type the salutation's text." << 0;
    QTest::newRow("category") << Change([](Connection& c) { Lists::addCategory(c, QStringLiteral(" lnL; ")); })
                              << "That category is in the list already." << 0;
    QTest::newRow("category renamed to another's text")
        << Change([](Connection& c) { Lists::renameCategory(c, 2, QStringLiteral("lnL;")); })
        << "That category is in the list already." << 0;
    QTest::newRow("sub-category in its category")
        << Change([](Connection& c) { Lists::addSubCategory(c, 1, QStringLiteral("vkthou")); })
        << "That sub-category is in this category already." << 0;
    // Number 11 of the same category holds this text already, so renaming 12 to it would give two
    // equal entries.
    QTest::newRow("sub-category renamed to a sibling's text")
        << Change([](Connection& c) { Lists::renameSubCategory(c, 1, 12, QStringLiteral("vkthou")); })
        << "That sub-category is in this category already." << 0;
    // Texts need to be unique only within one category: this one is number 12 of category 1, while
    // category 2 holds just number 21.
    QTest::newRow("sub-category of another category's text")
        << Change([](Connection& c) { Lists::addSubCategory(c, 2, QStringLiteral("okf\"kZd")); }) << "" << 0;
}

void TestLists::textsAlreadyInTheirListAreRefused()
{
    QFETCH(Change, change);
    QFETCH(QString, refusal);
    QFETCH(int, added);
    TestDatabase db;
    db.create();
    fillLists(db);
    Connection connection;
    connection.open(db.path());
    // Taken before the change, to show afterwards that a refused change added nothing of its own.
    const std::size_t entries = entryCount(connection);
    QCOMPARE(refusalOf(connection, change), refusal);
    // Only refusals have a fixed count. An accepted change may add an entry or merely alter one,
    // so its count is not compared. In the row that inserts 'Shri', 11 entries before become 12.
    if (!refusal.isEmpty())
        QCOMPARE(entryCount(connection), entries + std::size_t(added));
}

void TestLists::aNewEntryTakesTheNextFreeNumber_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<Lists::Kind>("kind");
    QTest::addColumn<qint32>("number");
    QTest::newRow("salutation after the five") << "" << Lists::Kind::Salutation << 6;
    // The next number follows the largest one, 5, and does not fill the gap: 2 and 3 stay free and
    // the new entry takes 6.
    QTest::newRow("salutation after a gap")
        << "DELETE FROM MstInit WHERE InitId IN (2, 3)" << Lists::Kind::Salutation << 6;
    QTest::newRow("first category") << "DELETE FROM CateDonetion" << Lists::Kind::Category << 1;
    QTest::newRow("category") << "" << Lists::Kind::Category << 4;
    // Sub-categories are numbered within their category. Category 1 holds 11 and 12, so the next
    // is 13, although category 2 already holds 21.
    QTest::newRow("sub-category of its category") << "" << Lists::Kind::SubCategory << 13;
    // 32767 is the largest 16-bit signed number, so there is no number after it. The search then
    // falls back to the smallest free one: with 1, 3 and 32767 taken, that is 2.
    QTest::newRow("largest number taken: the smallest free")
        << "UPDATE CateDonetion SET Id = 32767 WHERE Id = 2" << Lists::Kind::Category << 2;
}

void TestLists::aNewEntryTakesTheNextFreeNumber()
{
    QFETCH(QString, prepare);
    QFETCH(Lists::Kind, kind);
    QFETCH(qint32, number);
    TestDatabase db;
    db.create();
    fillLists(db);
    // Runs after the lists are filled, since the statements alter or delete those very rows, and
    // before the connection under test is opened.
    if (!prepare.isEmpty())
        db.exec(prepare);
    Connection connection;
    connection.open(db.path());
    qint32 id = 0;
    switch (kind) {
    case Lists::Kind::Salutation:
        id = Lists::addSalutation(connection, QStringLiteral("prof."), QStringLiteral("izks0"));
        // Looked up by the returned number, so this also proves that the number returned is the
        // one stored. The Latin text was typed in small letters and is stored in capitals; the
        // Hindi text is stored as typed.
        QCOMPARE(db.rows(QStringLiteral("SELECT InitDesc, InitDescH FROM MstInit WHERE InitId = ?"), {id}),
            (QList<QVariantMap>{{{"InitDesc", "PROF."}, {"InitDescH", "izks0"}}}));
        QCOMPARE(latinOrder(connection).last(), QStringLiteral("PROF."));
        break;
    case Lists::Kind::Category:
        id = Lists::addCategory(connection, QStringLiteral("laj{kd"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Descri FROM CateDonetion WHERE Id = ?"), {id}).toString(),
            QStringLiteral("laj{kd"));
        break;
    case Lists::Kind::SubCategory:
        id = Lists::addSubCategory(connection, 1, QStringLiteral("lEekfur"));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT Descri2 FROM CateDonetion WHERE Id = 1 AND Id2 = ?"), {id}).toString(),
            QStringLiteral("lEekfur"));
        break;
    }
    QCOMPARE(id, number);
}

void TestLists::removingAnEntryThatRecordsUseIsRefusedWithTheirCount_data()
{
    QTest::addColumn<Lists::Kind>("kind");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint32>("category");
    QTest::addColumn<QString>("refusal");
    // Records 1 and 3 hold salutation 1. The id column comes first, then the category, which is 0
    // where the kind has no need of it.
    QTest::newRow("salutation") << Lists::Kind::Salutation << 1 << 0
                                << "2 records use this salutation: choose another salutation to move them to.";
    QTest::newRow("category") << Lists::Kind::Category << 1 << 0
                              << "2 records use this category: choose another category to move them to.";
    // Only record 2 holds it, which also covers the singular wording.
    QTest::newRow("sub-category") << Lists::Kind::SubCategory << 12 << 1
                                  << "1 record uses this sub-category: choose another sub-category to move it to.";
    QTest::newRow("unused salutation") << Lists::Kind::Salutation << 4 << 0 << "";
    QTest::newRow("unused category") << Lists::Kind::Category << 3 << 0 << "";
    // The same number in another category is another sub-category.
    QTest::newRow("sub-category of another category")
        << Lists::Kind::SubCategory << 21 << 1 << "There is no such sub-category: another program may have removed it.";
}

void TestLists::removingAnEntryThatRecordsUseIsRefusedWithTheirCount()
{
    QFETCH(Lists::Kind, kind);
    QFETCH(qint32, id);
    QFETCH(qint32, category);
    QFETCH(QString, refusal);
    TestDatabase db;
    db.create();
    fillLists(db);
    Connection connection;
    connection.open(db.path());
    // Both lists joined in one string, so a change to either shows up in the comparison after the
    // removal.
    const QString before = categoryTexts(connection) + latinOrder(connection).join(u' ');
    // Passing std::nullopt means that no entry was chosen to take over the records. An entry in
    // use must then be refused, while an unused one may go.
    QCOMPARE(
        refusalOf(connection, [&](Connection& c) { Lists::remove(c, kind, id, std::nullopt, category); }), refusal);
    const QString after = categoryTexts(connection) + latinOrder(connection).join(u' ');
    // Holds in both directions: a refused removal leaves the lists exactly as they were, and an
    // accepted one must change them.
    QCOMPARE(after == before, !refusal.isEmpty());
    QCOMPARE(db.rows(QStringLiteral("SELECT Id, InitId, CategoryId1, CategoryId2 FROM MstReco ORDER BY Id")).size(), 3);
}

void TestLists::removingMovesTheRecordsToTheChosenEntry_data()
{
    QTest::addColumn<Lists::Kind>("kind");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint32>("moveTo");
    QTest::addColumn<qint32>("category");
    QTest::addColumn<QStringList>("records");
    // Each record: serial number, salutation number and text, category, sub-category.
    QTest::newRow("salutation: its text follows in its script")
        << Lists::Kind::Salutation << 1 << 4 << 0 << QStringList{"1 4 DR. 1 11", "2 2 Jherh 1 12", "3 4 DR. 2 21"};
    // Record 2 held the Hindi text, so it gets the Hindi text of number 5 and not its Latin one.
    QTest::newRow("salutation written in Hindi")
        << Lists::Kind::Salutation << 2 << 5 << 0 << QStringList{"1 1 MR. 1 11", "2 5 lqJh 1 12", "3 1 MR. 2 21"};
    // Sub-category numbers mean nothing outside their category, so they are matched by text.
    // Record 1 held 11, vkthou, which category 2 has as 21. Record 2 held 12, whose text category
    // 2 lacks, so it ends without a sub-category.
    QTest::newRow("category: a sub-category of the same text is kept")
        << Lists::Kind::Category << 1 << 2 << 0 << QStringList{"1 1 MR. 2 21", "2 2 Jherh 2 0", "3 1 MR. 2 21"};
    QTest::newRow("sub-category") << Lists::Kind::SubCategory << 12 << 11 << 1
                                  << QStringList{"1 1 MR. 1 11", "2 2 Jherh 1 11", "3 1 MR. 2 21"};
}

void TestLists::removingMovesTheRecordsToTheChosenEntry()
{
    QFETCH(Lists::Kind, kind);
    QFETCH(qint32, id);
    QFETCH(qint32, moveTo);
    QFETCH(qint32, category);
    QFETCH(QStringList, records);
    TestDatabase db;
    db.create();
    fillLists(db);
    Connection connection;
    connection.open(db.path());
    Lists::remove(connection, kind, id, moveTo, category);
    QStringList held;
    // Sorted by serial number, since SQL promises no order without it. toInt turns NULL into 0, so
    // the 0 expected for a lost sub-category stands for either.
    for (const QVariantMap& row :
        db.rows(QStringLiteral("SELECT Id, InitId, Init, CategoryId1, CategoryId2 FROM MstReco ORDER BY Id")))
        held.append(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(row["Id"].toInt())
                        .arg(row["InitId"].toInt())
                        .arg(row["Init"].toString())
                        .arg(row["CategoryId1"].toInt())
                        .arg(row["CategoryId2"].toInt()));
    QCOMPARE(held, records);
    // Counted through Lists as well: no record may still point at the removed entry, and the entry
    // that took over must remain listed.
    QCOMPARE(Lists::recordsUsing(connection, kind, id, category), 0);
    QVERIFY(!listed(connection, kind, id, category));
    QVERIFY(listed(connection, kind, moveTo, category));
}

// The records move before the entry goes: a file that refuses the second write keeps the first.
void TestLists::aRemovalThatFailsLeavesRecordsAndListAsTheyWere()
{
    TestDatabase db;
    db.create();
    fillLists(db);
    // Each engine says "refuse" in its own words.
    if (TestDatabase::onServer()) {
        // PostgreSQL triggers call a function, so that is created first. The exception makes the
        // DELETE fail after the records have already been moved.
        PostgresServer::run(db.path(),
            {QStringLiteral("CREATE FUNCTION KeepCategories() RETURNS trigger LANGUAGE plpgsql"
                            " AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$"),
                QStringLiteral("CREATE TRIGGER KeepCategories BEFORE DELETE ON CateDonetion"
                               " FOR EACH ROW EXECUTE FUNCTION KeepCategories()")});
    } else {
        // In SQLite, RAISE(ABORT) undoes only the failing statement. The earlier move of the
        // records would stay unless the removal as a whole is rolled back, which is what this test
        // checks.
        db.exec(QStringLiteral(
            "CREATE TRIGGER KeepCategories BEFORE DELETE ON CateDonetion BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    }
    Connection connection;
    connection.open(db.path());
    const QString before = categoryTexts(connection);
    // A write that the database turns down arrives as a RecordError, not as a Lists::Refused.
    QVERIFY_THROWS_EXCEPTION(RecordError, Lists::remove(connection, Lists::Kind::Category, 1, 2));
    QCOMPARE(categoryTexts(connection), before);
    // Records 1 and 2 are back in category 1, where they were before the attempted move to
    // category 2.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstReco WHERE CategoryId1 = 1")).toInt(), 2);
}

void TestLists::renamingKeepsTheNumbersRecordsHold()
{
    TestDatabase db;
    db.create();
    fillLists(db);
    Connection connection;
    connection.open(db.path());
    Lists::changeSalutation(connection, 1, QStringLiteral("shri"), QStringLiteral("Jh0"));
    // Category 1 has two rows that both carry its text, and both have to change. If one kept the
    // old text, a list looked up by the new text would lack that row's sub-category.
    Lists::renameCategory(connection, 1, QStringLiteral("lnL;k"));
    Lists::renameSubCategory(connection, 1, 11, QStringLiteral("vkthou lnL;"));
    QCOMPARE(categoryTexts(connection),
        QStringLiteral("1 lnL;k (11 vkthou lnL;, 12 okf\"kZd); 2 nkunkrk (21 vkthou); 3 U;klh ()"));
    QCOMPARE(latinOrder(connection).first(), QStringLiteral("SHRI"));
    // The sub-categories are found by the category's text, which every row of it now holds.
    QCOMPARE(shownEntries(connection, Queries::subCategories(QStringLiteral("lnL;k"))),
        QStringLiteral("11 vkthou lnL;, 12 okf\"kZd"));
    // The window's list is sorted by text, not by number, and shows category 1 once in spite of
    // its two rows.
    QCOMPARE(shownEntries(connection, Queries::categories()), QStringLiteral("3 U;klh, 1 lnL;k, 2 nkunkrk"));
    // The record keeps the text MR. although salutation 1 is now SHRI. Renaming an entry does not
    // touch the records, whereas removing it with a move rewrites their text.
    QCOMPARE(db.rows(QStringLiteral("SELECT Init, InitId, CategoryId1, CategoryId2 FROM MstReco WHERE Id = 1")),
        (QList<QVariantMap>{{{"Init", "MR."}, {"InitId", 1}, {"CategoryId1", 1}, {"CategoryId2", 11}}}));
}

void TestLists::salutationsMoveUpAndDown_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<int>("places");
    QTest::addColumn<QStringList>("order");
    // The id is the salutation's number and places is the step, negative for up. MISS, number 3,
    // changes places with MRS.
    QTest::newRow("up") << 3 << -1 << QStringList{"MR.", "MISS", "MRS.", "DR.", "MS.", "MX."};
    QTest::newRow("down") << 1 << +1 << QStringList{"MRS.", "MR.", "MISS", "DR.", "MS.", "MX."};
    // A step past either end leaves the order alone and is not an error.
    QTest::newRow("the first up stays") << 1 << -1 << QStringList{"MR.", "MRS.", "MISS", "DR.", "MS.", "MX."};
    QTest::newRow("the last down stays") << 6 << +1 << QStringList{"MR.", "MRS.", "MISS", "DR.", "MS.", "MX."};
    // MX. was added by another program, without a place: it comes last and takes one.
    QTest::newRow("one without a place") << 6 << -1 << QStringList{"MR.", "MRS.", "MISS", "DR.", "MX.", "MS."};
}

void TestLists::salutationsMoveUpAndDown()
{
    QFETCH(qint32, id);
    QFETCH(int, places);
    QFETCH(QStringList, order);
    TestDatabase db;
    db.create();
    // The other lists are not needed here: the new database already brings the salutations 1 to 5.
    db.exec(QStringLiteral("INSERT INTO MstInit VALUES (6, 'MX.', '')"));
    Connection connection;
    connection.open(db.path());
    Lists::moveSalutation(connection, id, places);
    QCOMPARE(latinOrder(connection), order);
    // The windows' lists follow the same order.
    QStringList entryList;
    for (Recordset rows = connection.execute(Queries::latinSalutations()); !rows.eof(); rows.moveNext())
        entryList.append(rows.value(QStringLiteral("Name")).toString());
    QCOMPARE(entryList, order);
}

void TestLists::theLastSubCategoryGoneLeavesItsCategory()
{
    TestDatabase db;
    db.create();
    fillLists(db);
    // Record 3 uses sub-category 21, and without this the removal below would be refused for want
    // of an entry to move it to.
    db.exec(QStringLiteral("DELETE FROM MstReco"));
    Connection connection;
    connection.open(db.path());
    // This is the only row of category 2, so deleting it outright would lose the category too. It
    // has to stay as a row without a sub-category.
    Lists::remove(connection, Lists::Kind::SubCategory, 21, std::nullopt, 2);
    QCOMPARE(categoryTexts(connection), QStringLiteral("1 lnL; (11 vkthou, 12 okf\"kZd); 2 nkunkrk (); 3 U;klh ()"));
    // The remaining row must not appear as an empty entry in the window's list of sub-categories.
    QCOMPARE(connection.execute(Queries::subCategories(QStringLiteral("nkunkrk"))).recordCount(), 0);
    QCOMPARE(connection.execute(Queries::categories()).recordCount(), 3);
    // With 21 gone the category holds no numbers, so counting starts again at 1. The new entry
    // takes the place of the row that stood for the category alone: one row remains, not two.
    QCOMPARE(Lists::addSubCategory(connection, 2, QStringLiteral("lkekU;")), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CateDonetion WHERE Id = 2")).toInt(), 1);
}

void TestLists::everyChangeIsTold()
{
    TestDatabase db;
    db.create();
    fillLists(db);
    Connection connection;
    connection.open(db.path());
    // Counts the signals. They must arrive before the call that caused them returns, as no event
    // loop runs between a change and its comparison.
    int told = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&Lists::notifier(), &Lists::Notifier::changed, [&told] { ++told; });
    Lists::addCategory(connection, QStringLiteral("laj{kd"));
    QCOMPARE(told, 1);
    // The same text a second time is refused, and a refused change must not be announced: the
    // count stays at 1.
    QCOMPARE(
        refusalOf(connection, [](Connection& c) { Lists::addCategory(c, QStringLiteral("laj{kd")); }).isEmpty(), false);
    QCOMPARE(told, 1);
    // The lambda refers to the local counter, so it must be disconnected before that variable goes
    // out of scope.
    QObject::disconnect(counting);
}

// Runs the tests with an application object that needs no display. The moc file is included after
// it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestLists)
#include "test_lists.moc"
