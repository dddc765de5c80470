/*
 * Exercises Module1's database start-up, queries and form helpers by calling them directly and
 * then reading back connections, dialogs and widgets. The database tests create a TestDatabase
 * before calling Module1::OpenDatabase, and then work through the one connection that Module1
 * shares. Where messages matter, a ScriptedDialogs records what was shown and whether the program
 * was ended, so a failure can be checked without a person at the screen. Slots ending in _data
 * supply the rows over which the slot of the same name runs.
 */
#include "data/Queries.h"
#include "module1/Module1.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/TextBox.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

namespace {

// Every new connection starts without syncing, as under an SQLite built with a weaker default
// than Debian's (FULL): the program must not depend on the library's default.
int startUnsynced(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    // The result code goes back to SQLite, which fails the opening of the connection on anything
    // but SQLITE_OK.
    return sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
}

} // namespace

class TestModule1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openDatabaseCreatesTheFileInTheDataFolder();
    void savesSurviveAPowerCut_data();
    void savesSurviveAPowerCut();
    void emptyQueryRunsNothing();
    void missingTableEndsTheProgram();
    void otherFailuresShowTheirNumber();
    void unhandledErrorsAreShownAndEndTheProgram();
    void fillComboPutsPromptFirst_data();
    void fillComboPutsPromptFirst();
    void fillComboWithEmptyQueryKeepsTheList();
    void clearControlsResetsByKind();
    void findComboIndex_data();
    void findComboIndex();
};

void TestModule1::openDatabaseCreatesTheFileInTheDataFolder()
{
    TestDatabase db;
    Module1::OpenDatabase();
    // With the directory on a server there is no local file to look for.
    if (!TestDatabase::onServer())
        QVERIFY(QFile::exists(db.path()));
    // A second window's start-up reuses the open connection.
    Module1::OpenDatabase();
    QVERIFY(Module1::DbConnection().isOpen());
}

void TestModule1::savesSurviveAPowerCut_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("value");
    // EXTRA: the journal's deletion synced too.
    QTest::newRow("every commit synced to the disk") << "synchronous"
                                                     << "3";
    // EXTRA goes beyond FULL only while a commit deletes its journal, so the two settings are
    // needed together. In WAL mode it would act just as FULL does.
    QTest::newRow("rollback journal") << "journal_mode"
                                      << "delete";
}

void TestModule1::savesSurviveAPowerCut()
{
    KALVORA_FILE_ONLY();
    QFETCH(QString, pragma);
    QFETCH(QString, value);
    // SQLite registers the hook as a function without arguments but calls it with the three of
    // startUnsynced. The cast pointer is kept because cancelling must name the same one.
    const auto entry = reinterpret_cast<void (*)()>(startUnsynced);
    // The hook runs only for connections opened after this call, so it has to come before
    // OpenDatabase.
    QCOMPARE(sqlite3_auto_extension(entry), SQLITE_OK);
    // The registration holds for the whole process. The guard removes it even when a failed check
    // returns early, or later tests would also start unsynced.
    const auto restore = qScopeGuard([entry] { sqlite3_cancel_auto_extension(entry); });
    TestDatabase db;
    Module1::OpenDatabase();
    // synchronous belongs to a connection and is not stored in the file, so it is read through the
    // program's own connection; another one would report its own level.
    QSqlQuery setting = Module1::DbConnection().run(QStringLiteral("PRAGMA ") + pragma);
    QVERIFY(setting.next());
    QCOMPARE(setting.value(0).toString(), value);
}

void TestModule1::emptyQueryRunsNothing()
{
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();
    // An empty query gives no recordset and counts as no failure: nothing is shown.
    QVERIFY(!Module1::OpenRecordset(Query::select(QString())).has_value());
    QVERIFY(dialogs.shown().isEmpty());
}

void TestModule1::missingTableEndsTheProgram()
{
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();
    bool afterwards = false;
    // runEvent returns false once the program is to end. The flag shows that control left the
    // lambda inside OpenRecordset, so a caller's next statement does not run after a missing
    // table.
    const bool goesOn = ui::runEvent([&] {
        Module1::OpenRecordset(Query::select(QStringLiteral("SELECT * FROM Missing")));
        afterwards = true;
    });
    QVERIFY(!goesOn);
    QVERIFY(!afterwards);
    QVERIFY(dialogs.ended());
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.last().text.contains(
                 TestDatabase::missingTable(QStringLiteral("Missing"), QStringLiteral("DataBase Not Attached"))),
        qPrintable(dialogs.last().text));
    QCOMPARE(dialogs.last().title, QStringLiteral("System Close"));
    QCOMPARE(dialogs.last().icon, ui::Icon::Critical);
}

void TestModule1::otherFailuresShowTheirNumber()
{
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();
    // The table exists and only the column is unknown. This failure is reported and the caller
    // goes on with an empty result, unlike a missing table.
    QVERIFY(!Module1::OpenRecordset(Query::select(QStringLiteral("SELECT Nope FROM MstReco"))).has_value());
    QVERIFY(!dialogs.ended());
    QVERIFY2(TestDatabase::tellsFailure(dialogs.last().text,
                 QStringLiteral("The directory file could not be read: an unexpected error occurred.\n\n"
                                "no such column: Nope"),
                 QStringLiteral("\"nope\" does not exist")),
        qPrintable(dialogs.last().text));
    QCOMPARE(dialogs.last().title, QString::number(TestDatabase::failureNumber(1)));
    QCOMPARE(dialogs.last().icon, ui::Icon::Critical);
}

void TestModule1::unhandledErrorsAreShownAndEndTheProgram()
{
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();
    // FillCombo has no error policy of its own: its failure reaches the guard.
    ui::ComboBox list;
    QVERIFY(!ui::runEvent([&] { Module1::FillCombo(list, Query::select(QStringLiteral("SELEC")), QString()); }));
    QVERIFY(dialogs.ended());
    QCOMPARE(dialogs.exitCode(), 1);
    QVERIFY2(TestDatabase::tellsFailure(dialogs.last().text,
                 QStringLiteral("The directory file could not be read: an unexpected error occurred.\n\n"
                                "near \"SELEC\": syntax error"),
                 QStringLiteral("syntax error at or near \"SELEC\"")),
        qPrintable(dialogs.last().text));
    QCOMPARE(dialogs.last().icon, ui::Icon::Critical);
    // The guard titles its message with the program's name, where OpenRecordset uses the error's
    // number; the title thus tells which of the two reported it.
    QCOMPARE(dialogs.last().title, QCoreApplication::applicationName());
}

void TestModule1::fillComboPutsPromptFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("data");
    QTest::newRow("salutations") << "SELECT InitDesc AS Name, InitId AS Id FROM MstInit ORDER BY InitId"
                                 << "<-Select Init->"
                                 << QStringList{"<-Select Init->", "MR.", "MRS.", "MISS", "DR.", "MS."}
                                 << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("no rows") << "SELECT InitDesc AS Name, InitId AS Id FROM MstInit WHERE 1 = 0"
                             << "P" << QStringList{"P"} << QList<int>{0};
    // A NULL name becomes an empty text and a NULL id becomes 0, the same number that the prompt
    // carries.
    QTest::newRow("missing values") << "SELECT NULL AS Name, NULL AS Id"
                                    << "P" << QStringList{"P", ""} << QList<int>{0, 0};
    // 2.5 lies midway between 2 and 3 and goes to the even 2; rounding half up would give 3. The
    // empty prompt adds no entry, so the row itself comes first.
    QTest::newRow("id rounded half to even") << "SELECT 'x' AS Name, 2.5 AS Id"
                                             << "" << QStringList{"x"} << QList<int>{2};
}

void TestModule1::fillComboPutsPromptFirst()
{
    QFETCH(QString, sql);
    QFETCH(QString, prompt);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, data);
    TestDatabase db;
    ScriptedDialogs dialogs;
    Module1::OpenDatabase();
    ui::ComboBox list;
    // This entry must be gone after the fill: the whole list is compared below, so a leftover
    // would fail the test.
    list.addListItem(QStringLiteral("old"));
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    Module1::FillCombo(list, Query::select(sql), prompt);

    QStringList shownTexts;
    QList<int> shownData;
    for (int i = 0; i < list.listCount(); ++i) {
        shownTexts.append(list.itemText(i));
        shownData.append(list.itemData32(i));
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownData, data);
    QCOMPARE(list.listIndex(), 0);
    // Choosing the first entry raises one click, even when the prompt is the only entry.
    QCOMPARE(clicks, 1);
}

void TestModule1::fillComboWithEmptyQueryKeepsTheList()
{
    TestDatabase db;
    Module1::OpenDatabase();
    ui::ComboBox list;
    list.addListItem(QStringLiteral("a"));
    list.addListItem(QStringLiteral("b"));
    list.setCurrentIndex(1);
    // Neither the prompt is added nor the selection moved: an empty query leaves both entries and
    // index 1 as they were.
    Module1::FillCombo(list, Query::select(QString()), QStringLiteral("P"));
    QCOMPARE(list.listCount(), 2);
    QCOMPARE(list.listIndex(), 1);
}

void TestModule1::clearControlsResetsByKind()
{
    QWidget window;
    auto* name = new ui::TextBox(&window);
    name->setText(QStringLiteral("RAM"));
    auto* locked = new ui::TextBox(&window);
    locked->setText(QStringLiteral("12  RAM"));
    locked->setLocked(true);
    auto* address = new ui::MultiLineTextBox(&window);
    address->setText(QStringLiteral("A\nB"));
    auto* frame = new ui::Frame(QStringLiteral("City Name"), &window);
    // The list sits inside the frame, not directly in the window, so clearing has to reach nested
    // controls too.
    auto* list = new ui::ListView(QStringLiteral("Sr.No"), QStringLiteral("City Name"), frame);
    list->setEntries({QStringLiteral("AGRA")});
    frame->setVisible(true);

    auto* salutation = new ui::ComboBox(&window);
    salutation->addListItem(QStringLiteral("P"));
    salutation->addListItem(QStringLiteral("MR."));
    salutation->setCurrentIndex(1);
    int clicks = 0;
    // Attached after the selection was set, so the count holds only the click raised by
    // ClearControls.
    salutation->onClick = [&] { ++clicks; };
    auto* category = new ui::ComboBox(&window);
    // The two category lists are set up like the salutation list but for their texts and object
    // names, and they keep index 1 where it returns to 0.
    category->setObjectName(QStringLiteral("cmbCategory1"));
    category->addListItem(QStringLiteral("P"));
    category->addListItem(QStringLiteral("C"));
    category->setCurrentIndex(1);
    auto* subCategory = new ui::ComboBox(&window);
    subCategory->setObjectName(QStringLiteral("cmbCategory2"));
    subCategory->addListItem(QStringLiteral("P"));
    subCategory->addListItem(QStringLiteral("S"));
    subCategory->setCurrentIndex(1);
    auto* empty = new ui::ComboBox(&window);

    Module1::ClearControls(window);

    QCOMPARE(name->text(), QString());
    QCOMPARE(locked->text(), QString());
    QCOMPARE(address->text(), QString());
    QCOMPARE(list->entryCount(), 0);
    // The window is never shown, so isVisible would be false in any case; isHidden tells whether
    // the frame itself was hidden.
    QVERIFY(!frame->isHidden());
    QCOMPARE(salutation->listIndex(), 0);
    QCOMPARE(clicks, 1);
    QCOMPARE(category->listIndex(), 1);
    QCOMPARE(subCategory->listIndex(), 1);
    // A list without entries has no first one to choose and stays at -1.
    QCOMPARE(empty->listIndex(), -1);
}

void TestModule1::findComboIndex_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");
    QTest::newRow("first match") << 7 << 2;
    QTest::newRow("prompt") << 0 << 0;
    // An unknown number gives 0, the same answer as for the prompt, so the index alone can't tell
    // the two apart.
    QTest::newRow("missing") << 99 << 0;
    QTest::newRow("negative") << -1 << 1;
}

void TestModule1::findComboIndex()
{
    QFETCH(int, number);
    QFETCH(int, index);
    ui::ComboBox list;
    // 7 stands at indexes 2 and 3, and the search must give 2. The -1 at index 1 shows that
    // negative numbers are matched like others.
    list.setItems({{"P", 0}, {"minus", -1}, {"seven", 7}, {"seven again", 7}});
    QCOMPARE(int(Module1::FindComboIndex(list, qint16(number))), index);
}

// The widgets above need the application object that this main creates. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestModule1)
#include "test_module1.moc"
