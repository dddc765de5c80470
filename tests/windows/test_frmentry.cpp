/*
 * Drives the Entry window the way a user does and then checks its boxes, its messages and the rows
 * in MstReco. Each test opens its own EntryWindow, which brings the window, its database and a
 * record of the dialogs shown. A function handed to its constructor prepares the database before
 * the window reads it, and that is how old records, a dropped table or a spoilt file are set up. A
 * save is then followed from the typed text to the stored columns and back to the box that shows
 * the newest record.
 */
#include "module1/Module1.h"
#include "support/EntryWindow.h"
#include "support/IncompleteEntries.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/TextBox.h"
#include "windows/FrmEntry.h"

#include <QPushButton>
#include <QTest>

#include <memory>

class TestFrmEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensEmptyWithSalutations();
    void tabOrderFollowsTheRows();
    void refusesIncompleteEntries_data();
    void refusesIncompleteEntries();
    void savesEveryColumnAsTyped();
    void savesTheLeastEntry();
    void numbersFromOneAndShowsTheNewest();
    void numbersPast32767();
    void longNameFillsTheLastRecordBox();
    void showsTheNewestRecordAtStart();
    void exitEndsTheProgram();
    void fileWithoutTablesEndsTheProgram();
    void fileThatIsNoDatabaseEndsTheProgram();
};

void TestFrmEntry::opensEmptyWithSalutations()
{
    EntryWindow w;
    QVERIFY(w.loaded);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Entry Master"));
    auto* list = w.control<ui::ComboBox>("CmbInit");
    // The prompt at index 0 and five salutations, so index 1 is the first real choice.
    QCOMPARE(list->listCount(), 6);
    QCOMPARE(list->text(), QStringLiteral("<-Select Init->"));
    QCOMPARE(list->itemText(1), QStringLiteral("MR."));
    QCOMPARE(w.box("TxtLast")->text(), QString());
    QVERIFY(w.box("TxtLast")->isReadOnly());
    QCOMPARE(w.focused(), QStringLiteral("CmbInit"));
    // isHidden asks whether the frame itself was hidden, whatever the state of the window around
    // it.
    QVERIFY(w.control("FrmSendNm")->isHidden());
    QVERIFY(w.control("FrmState")->isHidden());
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestFrmEntry::tabOrderFollowsTheRows()
{
    EntryWindow w;
    // The walk starts on CmbInit, where the window opens, and the list ends with it: twenty
    // presses of Tab go once round the whole window.
    const QStringList expected = {"TxtName", "TxtAdd", "TxtCity", "TxtDist", "TxtState", "TxtPin", "TxtStd", "TxtPhone",
        "TxtMob", "CmdSave", "CbtMainMenu", "TxtLast", "CmdSearchUpdate", "CmdOpenFind", "CmdOpenExport",
        "CmdOpenImport", "CmdLabels", "CmdLists", "CmdDuplicates", "CmbInit"};
    QStringList seen;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so each press starts from where the
        // last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(w.focused());
    }
    // Comparing whole lists after the walk keeps one misplaced control from hiding the rest of the
    // order.
    QCOMPARE(seen, expected);

    // Enter makes a new line in the address box; Tab still leaves it.
    w.control("TxtAdd")->setFocus();
    QTest::keyClicks(w.control("TxtAdd"), QStringLiteral("a"));
    QTest::keyClick(w.control("TxtAdd"), Qt::Key_Return);
    QTest::keyClicks(w.control("TxtAdd"), QStringLiteral("b"));
    QTest::keyClick(w.control("TxtAdd"), Qt::Key_Tab);
    QCOMPARE(w.focused(), QStringLiteral("TxtCity"));
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), QStringLiteral("A\nB"));
}

void TestFrmEntry::refusesIncompleteEntries_data()
{
    addIncompleteEntries();
}

void TestFrmEntry::refusesIncompleteEntries()
{
    const IncompleteEntry entry = fetchIncompleteEntry();
    EntryWindow w;
    // The salutation is chosen by its index in the list. The name, address and city come from the
    // same table row, with the message and the focus expected for them.
    w.chooseSalutation(entry.salutation);
    w.type("TxtName", entry.name);
    w.type("TxtAdd", entry.address);
    w.type("TxtCity", entry.city);
    // A value for the check at the end: a save that went through would empty this box, a refused
    // one must leave it.
    w.type("TxtState", QStringLiteral("UP"));
    w.save();

    // Exactly one message, so an entry lacking several things is told of one of them only.
    QCOMPARE(w.dialogs.texts(), QStringList{entry.message});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);
    QCOMPARE(w.dialogs.last().title, QCoreApplication::applicationName());
    QCOMPARE(w.focused(), entry.focus);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 0);
    // Nothing in the window changed.
    QCOMPARE(w.box("TxtState")->text(), QStringLiteral("UP"));
}

void TestFrmEntry::savesEveryColumnAsTyped()
{
    EntryWindow w;
    w.chooseSalutation(2);
    // Spaces at the ends and inside. The column later holds "RAM  LAL ": the outer spaces go, the
    // two in the middle stay, the letters are capitals and one space is added at the end.
    w.type("TxtName", QStringLiteral("  ram  lal  "));
    w.type("TxtAdd", QStringLiteral("12, o'brien road"));
    QTest::keyClick(w.control("TxtAdd"), Qt::Key_Return);
    QTest::keyClicks(w.control("TxtAdd"), QStringLiteral("near gate"));
    w.type("TxtCity", QStringLiteral("agra"));
    w.type("TxtDist", QStringLiteral("Agra"));
    w.type("TxtState", QStringLiteral("Uttar Pradesh"));
    w.type("TxtPin", QStringLiteral("282 001"));
    w.type("TxtStd", QStringLiteral("0562"));
    w.type("TxtPhone", QStringLiteral("226-0011"));
    w.type("TxtMob", QStringLiteral("9876543210"));
    // A mnemonic presses its button the way a click does: shown, then released.
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::AltModifier);

    // The button is released a moment after the key press, so the check is repeated, with events
    // handled in between, until the message is there.
    QTRY_COMPARE(w.dialogs.texts(), QStringList{"Record Save !!"});
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Information);
    const QList<QVariantMap> rows = w.db.rows(QStringLiteral("SELECT * FROM MstReco"));
    QCOMPARE(rows.size(), 1);
    const QVariantMap& r = rows.first();
    QCOMPARE(r.value("Id").toInt(), 1);
    QCOMPARE(r.value("Init").toString(), QStringLiteral("MRS."));
    QCOMPARE(r.value("InitId").toInt(), 2);
    QCOMPARE(r.value("Nm").toString(), QStringLiteral("RAM  LAL "));
    QCOMPARE(r.value("Addres").toString(), QStringLiteral("12, O'BRIEN ROAD\nNEAR GATE "));
    QCOMPARE(r.value("City").toString(), QStringLiteral("AGRA "));
    // District and state get the same space at the end but keep their small letters, as their
    // boxes have no capitals rule.
    QCOMPARE(r.value("Dist").toString(), QStringLiteral("Agra "));
    QCOMPARE(r.value("State").toString(), QStringLiteral("Uttar Pradesh "));
    // The number boxes are stored as numbers. The space in 282 001 is skipped, 0562 loses its
    // leading zero, and 226-0011 is read up to the hyphen, giving 226. The mobile number is over
    // 2147483647, so a 32-bit int could not hold it.
    QCOMPARE(r.value("Pin").toDouble(), 282001.0);
    QCOMPARE(r.value("Std").toDouble(), 562.0);
    QCOMPARE(r.value("Phone").toDouble(), 226.0);
    QCOMPARE(r.value("Mob").toDouble(), 9876543210.0);
    QCOMPARE(r.value("CategoryId1").toInt(), 0);
    // A NULL column also reads as an empty string, so this accepts either.
    QCOMPARE(r.value("email").toString(), QString());

    // Emptied for the next record, the newest record shown.
    QCOMPARE(w.control<ui::ComboBox>("CmbInit")->listIndex(), 0);
    QCOMPARE(w.focused(), QStringLiteral("CmbInit"));
    for (const char* name : {"TxtName", "TxtCity", "TxtDist", "TxtState", "TxtPin", "TxtStd", "TxtPhone", "TxtMob"})
        QCOMPARE(w.box(name)->text(), QString());
    // The address box is of another class than the boxes in the loop, so it is checked by itself.
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), QString());
    // The serial number, two spaces, then the name as stored with its space at the end.
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("1  RAM  LAL "));
}

void TestFrmEntry::savesTheLeastEntry()
{
    EntryWindow w;
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("X"));
    w.type("TxtAdd", QStringLiteral("Y"));
    w.type("TxtCity", QStringLiteral("Z"));
    w.save();
    // value(0) gives an empty map if nothing was saved, and the checks below then fail in the
    // normal way.
    const QVariantMap r = w.db.rows(QStringLiteral("SELECT * FROM MstReco")).value(0);
    // A box left empty is stored as the added space alone.
    QCOMPARE(r.value("State").toString(), QStringLiteral(" "));
    QCOMPARE(r.value("Dist").toString(), QStringLiteral(" "));
    for (const char* column : {"Pin", "Std", "Phone", "Mob"}) {
        // NULL would also read as 0.0 on the next line, so it is ruled out first: an empty number
        // box is stored as a real 0.
        QVERIFY(!r.value(column).isNull());
        QCOMPARE(r.value(column).toDouble(), 0.0);
    }
    QCOMPARE(r.value("Init").toString(), QStringLiteral("MR."));
}

void TestFrmEntry::numbersFromOneAndShowsTheNewest()
{
    EntryWindow w;
    // Both records go through the same window, so the second also shows that the window is ready
    // again after a save.
    for (const QString& name : {QStringLiteral("FIRST"), QStringLiteral("SECOND")}) {
        w.chooseSalutation(1);
        w.type("TxtName", name);
        w.type("TxtAdd", QStringLiteral("A"));
        w.type("TxtCity", QStringLiteral("C"));
        w.save();
    }
    const QList<QVariantMap> rows = w.db.rows(QStringLiteral("SELECT Id, Nm FROM MstReco ORDER BY Id"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Id").toInt(), 1);
    QCOMPARE(rows[1].value("Id").toInt(), 2);
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("2  SECOND "));
}

void TestFrmEntry::numbersPast32767()
{
    // 32767 is the largest signed 16-bit number. The next record must become 32768 in the table
    // and in the box, without wrapping round or failing.
    EntryWindow w([](TestDatabase& db) { db.addRecord({{"Id", 32767}, {"Nm", "OLD "}}); });
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("32767  OLD "));
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("NEW"));
    w.type("TxtAdd", QStringLiteral("A"));
    w.type("TxtCity", QStringLiteral("C"));
    w.save();
    QCOMPARE(w.dialogs.texts(), QStringList{"Record Save !!"});
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT max(Id) FROM MstReco")).toInt(), 32768);
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("32768  NEW "));
}

void TestFrmEntry::longNameFillsTheLastRecordBox()
{
    EntryWindow w;
    // Fifty letters, the limit of the name box. The three more typed after them are dropped.
    const QString name = QStringLiteral("ABCDEFGHIJ").repeated(5);
    w.chooseSalutation(1);
    w.type("TxtName", name + QStringLiteral("KLM"));
    QCOMPARE(w.box("TxtName")->text(), name);
    w.type("TxtAdd", QStringLiteral("A"));
    w.type("TxtCity", QStringLiteral("C"));
    w.save();
    // The added space comes on top of the limit, so the column takes 51 characters.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco")).toString(), name + u' ');
    // Number and spaces take 3 of the 50 places, so the first 47 letters of the name are shown.
    QCOMPARE(w.box("TxtLast")->text(), (QStringLiteral("1  ") + name).left(50));
    // Shown from its beginning: the serial number stays in sight.
    QCOMPARE(w.box("TxtLast")->cursorPosition(), 0);
}

void TestFrmEntry::showsTheNewestRecordAtStart()
{
    // The highest number is added neither first nor last, so the newest record is the one with the
    // greatest Id, not the one added last. Record 7 is given no name.
    EntryWindow w([](TestDatabase& db) {
        db.addRecord({{"Id", 4}, {"Nm", "FOUR "}});
        db.addRecord({{"Id", 9}, {"Nm", "NINE "}});
        db.addRecord({{"Id", 7}});
    });
    QCOMPARE(w.box("TxtLast")->text(), QStringLiteral("9  NINE "));
}

void TestFrmEntry::exitEndsTheProgram()
{
    EntryWindow w;
    // Unsaved text neither holds up the exit nor brings a question: no dialog is shown and nothing
    // is stored.
    w.type("TxtName", QStringLiteral("HALF TYPED"));
    QTest::keyClick(w.window.get(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.exitCode(), 0);
    QVERIFY(w.dialogs.shown().isEmpty());
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 0);
}

void TestFrmEntry::fileWithoutTablesEndsTheProgram()
{
    EntryWindow w([](TestDatabase& db) { db.exec(QStringLiteral("DROP TABLE MstReco")); });
    QVERIFY(!w.loaded);
    QVERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.shown().size(), 1);
    // The database's own wording depends on which one is in use, so only the part built by
    // missingTable is looked for. A failure prints the whole text.
    QVERIFY2(w.dialogs.last().text.contains(
                 TestDatabase::missingTable(QStringLiteral("MstReco"), QStringLiteral("DataBase Not Attached"))),
        qPrintable(w.dialogs.last().text));
    QCOMPARE(w.dialogs.last().title, QStringLiteral("System Close"));
    // The table must still be absent, so the window has not made it anew. PostgreSQL folds
    // unquoted names to small letters, while SQLite keeps them as written, hence the two
    // spellings.
    const QString tables = TestDatabase::onServer()
        ? QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'mstreco'")
        : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'MstReco'");
    QCOMPARE(w.db.scalar(tables).toInt(), 0);
}

void TestFrmEntry::fileThatIsNoDatabaseEndsTheProgram()
{
    KALVORA_FILE_ONLY();
    const QByteArray notes = "names and phone numbers, typed by hand\n";
    // Replaces the whole database file with plain text before the window opens it. The QFile
    // closes at the end of the function, so the bytes are on disk by then.
    EntryWindow w([&](TestDatabase& db) {
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(notes);
    });
    QVERIFY(!w.loaded);
    QVERIFY(w.dialogs.ended());
    QCOMPARE(w.dialogs.shown().size(), 1);
    // A sentence for the user, an empty line, then SQLite's own words.
    QCOMPARE(w.dialogs.last().text,
        QStringLiteral(
            "The directory file could not be opened: it is not a directory file.\n\nfile is not a database"));
    QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
    QFile file(w.db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused file must keep every byte, as it may be something the user needs.
    QCOMPARE(file.readAll(), notes);
}

QTEST_MAIN(TestFrmEntry)
#include "test_frmentry.moc"
