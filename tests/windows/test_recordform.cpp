/*
 * Calls RecordForm::AddRecord twice on one test database, first with a callback that throws and
 * then with one that succeeds. The row count between the two calls shows that the first left
 * nothing, and the second's Id shows that no number was used up.
 */
#include "data/RecordError.h"
#include "data/Recordset.h"
#include "module1/Module1.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "windows/RecordForm.h"

#include <QTest>

namespace {

enum class Failure { BeforeTheRowIsWritten, AfterTheRowIsWritten };

// A type of its own, so that the expected throw cannot be mistaken for a RecordError from the
// save.
struct SaveStopped { };

} // namespace

class TestRecordForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anAbandonedSaveLeavesNothing_data();
    void anAbandonedSaveLeavesNothing();
};

void TestRecordForm::anAbandonedSaveLeavesNothing_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("fill fails") << Failure::BeforeTheRowIsWritten;
    QTest::newRow("failure after the row is written") << Failure::AfterTheRowIsWritten;
}

// A save that throws part way is rolled back whole: nothing reaches the file, and the next save
// begins afresh under the number the abandoned one would have taken.
void TestRecordForm::anAbandonedSaveLeavesNothing()
{
    QFETCH(Failure, failure);
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();

    QVERIFY_THROWS_EXCEPTION(SaveStopped, RecordForm::AddRecord([failure](Recordset& saveSet) {
        saveSet.setValue(QStringLiteral("Nm"), QStringLiteral("ABANDONED "));
        // With update the rollback has a written row to undo; otherwise just a field value is
        // pending.
        if (failure == Failure::AfterTheRowIsWritten)
            saveSet.update();
        throw SaveStopped();
    }));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 0);

    std::optional<qint32> next;
    try {
        next = RecordForm::AddRecord(
            [](Recordset& saveSet) { saveSet.setValue(QStringLiteral("Nm"), QStringLiteral("KEPT ")); });
    } catch (const RecordError& error) {
        QFAIL(qPrintable(QStringLiteral("the next save failed: ") + error.description()));
    }
    // MstReco is empty, so the first number is 1; a 2 would mean that the abandoned save had used
    // one.
    QCOMPARE(next, std::optional<qint32>(1));
    QVERIFY(dialogs.shown().isEmpty());
    const QList<QVariantMap> rows = db.rows(QStringLiteral("SELECT Id, Nm FROM MstReco"));
    QCOMPARE(rows.size(), 1);
    // The trailing space is part of the stored name, so it is compared too.
    QCOMPARE(rows[0].value("Id").toString() + u'=' + rows[0].value("Nm").toString(), QStringLiteral("1=KEPT "));
}

QTEST_MAIN(TestRecordForm)
#include "test_recordform.moc"
