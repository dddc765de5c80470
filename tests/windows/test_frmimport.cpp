/*
 * Tests the Import window and the backup keys against real files: CSV files are written beside the
 * test database, mapped, tried and imported, and copies of the database are made and restored.
 * Files and answers that an operator would give in a dialog are queued in the dialogs object
 * before the click that asks for them. Results are then read from the summary label, from the
 * database and from the windows that stay open. Serial numbers are central: the directory starts
 * with 40000 as its highest, so the first record imported becomes 40001.
 */
#include "support/EntryWindow.h"
#include "support/ExportReadBack.h"
#include "support/FileBytes.h"
#include "support/SearchWindow.h"

#include "data/Backup.h"
#include "data/Queries.h"
#include "module1/Module1.h"
#include "ui/TextBox.h"
#include "windows/FrmImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Finds the first visible top-level window of the given type, or null. Hidden windows are passed
// over, but an older visible one would be returned first, so tests delete a window before they
// look for its successor.
template <typename Window> Window* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

FrmImport* importWindow()
{
    return shownWindow<FrmImport>();
}

// Clicks a button of the window as the operator does, once it can be clicked.
void click(QWidget* window, const char* name)
{
    // A mouse click on a disabled button does nothing and reports nothing, so the state is checked
    // first. A failed check returns from this helper alone, and the test that called it goes on to
    // its next line.
    auto* button = controlIn<QPushButton>(*window, name);
    QVERIFY2(button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a field from a column's list, with the keys.
void pick(QComboBox* list, const QString& field)
{
    // findText gives -1 for a field that is not in the list. Stopping there names the missing
    // field in the failure message.
    const int index = list->findText(field);
    QVERIFY2(index >= 0, qPrintable(field));
    list->setFocus();
    // Home goes to the first entry, so that Down alone can reach the wanted one whatever was
    // chosen before.
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentIndex() < index)
        QTest::keyClick(list, Qt::Key_Down);
}

// Opens the Import window from the Entry window by its key and chooses the file there.
FrmImport* importFrom(EntryWindow& entry, const QString& csv)
{
    QTest::keyClick(entry.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    FrmImport* window = importWindow();
    if (!window)
        return nullptr;
    // The file is queued before the click, because the button asks for it while the click is still
    // being handled.
    entry.dialogs.chooseNextFile(csv);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdChoose")), Qt::LeftButton);
    return window;
}

} // namespace

class TestFrmImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnceByItsButtonAndKeys();
    void previewsMapsDryRunsAndImports();
    void cancelWritesNothing();
    void backupFromEitherWindow();
    void restoreFromTheImportWindow();
    void lookAlikesAreRefusedUnlessTheBoxIsTicked();
};

void TestFrmImport::opensOnceByItsButtonAndKeys()
{
    EntryWindow entry(fillDirectory);
    entry.click("CmdOpenImport");
    FrmImport* window = importWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Import"));
    QCOMPARE(entry.control<QPushButton>("CmdOpenImport")->text(), QStringLiteral("Import"));
    // The button comes last in the Entry window's tab order.
    entry.control("CmdOpenExport")->setFocus();
    QTest::keyClick(entry.control("CmdOpenExport"), Qt::Key_Tab);
    QCOMPARE(entry.focused(), QStringLiteral("CmdOpenImport"));

    entry.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(entry.window.get()));
    // Text is typed first so that a shortcut taken as typing would show up as an extra letter. The
    // Entry window is expected to write capitals, while the Search window further down keeps "ab"
    // as typed.
    entry.type("TxtName", QStringLiteral("ab"));
    QTest::keyClick(entry.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(importWindow(), window);
    QCOMPARE(entry.box("TxtName")->text(), QStringLiteral("AB"));
    // Has to go before the second half: importWindow() would otherwise find this window and the
    // check of the Search window's shortcut would pass without a new one.
    delete window;

    SearchWindow search(fillDirectory);
    search.type("TxtName", QStringLiteral("ab"));
    QTest::keyClick(search.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(importWindow());
    QCOMPARE(search.box("TxtName")->text(), QStringLiteral("ab"));
    delete importWindow();
}

void TestFrmImport::previewsMapsDryRunsAndImports()
{
    EntryWindow entry(fillDirectory);
    // Kept to show that the dry run adds no record.
    const qint64 before = entry.db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstReco")).toLongLong();
    QCOMPARE(entry.db.scalar(QStringLiteral("SELECT MAX(Id) FROM MstReco")).toLongLong(), 40000);
    // Of the three records NOBODY is refused and the other two are taken. A refused line uses up
    // no serial number, so RAM KUMAR becomes 40001 and SITA 40002.
    const QString csv = FileBytes::write(entry.db.folder() + QStringLiteral("/contacts.csv"),
        "Title,Full Name,Street,Town,Handy,Notes\r\nMr,RAM KUMAR,12 MG ROAD,JAIPUR,9829012345,x\r\n"
        "Sir,NOBODY,A,KOTA,,y\r\nMrs,SITA,B,AGRA,9414000001,z\r\n");
    FrmImport* window = importFrom(entry, csv);
    QVERIFY(window);

    auto* preview = controlIn<QTableWidget>(*window, "TblPreview");
    QCOMPARE(preview->columnCount(), 6);
    // Three records give four rows, because row 0 holds no record: SITA, the third one, is in row
    // 3. The names from the first line of the file are in the table's header.
    QCOMPARE(preview->rowCount(), 4);
    QCOMPARE(preview->horizontalHeaderItem(4)->text(), QStringLiteral("Handy"));
    QCOMPARE(preview->item(3, 1)->text(), QStringLiteral("SITA"));
    QCOMPARE(controlIn<QComboBox>(*window, "CmbTarget1")->currentText(), QStringLiteral("Name"));
    // "Full Name" was matched to a field by itself, but "Handy" was not, so that column would be
    // left out unless the operator picks Mobile for it.
    QCOMPARE(controlIn<QComboBox>(*window, "CmbTarget4")->currentText(), QStringLiteral("(not read)"));
    pick(controlIn<QComboBox>(*window, "CmbTarget4"), QStringLiteral("Mobile"));

    click(window, "CmdDryRun");
    auto* summary = controlIn<QLabel>(*window, "LblSummary");
    QCOMPARE(summary->text(),
        QStringLiteral("2 would be imported (serial numbers 40,001-40,002), 1 refused, see %1.rejects.csv").arg(csv));
    // The dry run already names the numbers the import will give, yet the count of records must be
    // the same as before.
    QCOMPARE(entry.db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstReco")).toLongLong(), before);

    click(window, "CmdImport");
    QCOMPARE(summary->text(),
        QStringLiteral("2 imported (serial numbers 40,001-40,002), 1 refused, see %1.rejects.csv").arg(csv));
    QCOMPARE(entry.db.scalar(QStringLiteral("SELECT Mob FROM MstReco WHERE Id = ?"), {40002}).toDouble(), 9414000001.0);
    // The file says "Mrs" and the record holds "MRS.", so the title is turned into the directory's
    // own form on the way in.
    QCOMPARE(entry.db.scalar(QStringLiteral("SELECT Init FROM MstReco WHERE Id = ?"), {40002}).toString(),
        QStringLiteral("MRS."));
    click(window, "CmdOpenRejects");
    QCOMPARE(entry.dialogs.shownFolders(), QStringList{entry.db.folder()});
    {
        // The folder is made first, because saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
        QVERIFY(window->grab().save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath("import-window.png")));
    }
    delete window;
}

void TestFrmImport::cancelWritesNothing()
{
    EntryWindow entry(fillDirectory);
    QByteArray bytes = "Name,Salutation,Address,City\n";
    // The list is this long so that the import is still running when the timer below first fires,
    // after 50 milliseconds.
    for (int i = 0; i < 200000; ++i)
        bytes += "PERSON " + QByteArray::number(i) + ",MR.,SOME ADDRESS,KOTA\n";
    const QString csv = FileBytes::write(entry.db.folder() + QStringLiteral("/big.csv"), bytes);
    // The whole file is kept and compared byte by byte at the end, which is stricter than counting
    // records.
    const QByteArray before = FileBytes::read(entry.db.path());
    QTest::keyClick(entry.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    FrmImport* window = importWindow();
    QVERIFY(window);
    entry.dialogs.chooseNextFile(csv);
    click(window, "CmdChoose");

    // The progress dialog shows while the import runs on; its Cancel is pressed then.
    bool cancelled = false;
    // The click on Import returns once the import has ended, so Cancel has to be pressed from a
    // timer that was started beforehand and fires while events are handled during the work.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            // The flag keeps later ticks from pressing Cancel again, and it also proves afterwards
            // that the dialog was seen at all.
            if (progress && progress->isVisible() && !cancelled) {
                cancelled = true;
                auto* cancel = progress->findChild<QPushButton*>();
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
    });
    watch.start(50);
    click(window, "CmdImport");
    watch.stop();
    QVERIFY(cancelled);
    QCOMPARE(controlIn<QLabel>(*window, "LblSummary")->text(), QStringLiteral("Cancelled: nothing was imported."));
    QCOMPARE(FileBytes::read(entry.db.path()), before);
    // A cancelled import must leave no list of refused records behind either.
    QVERIFY(!QFile::exists(csv + QStringLiteral(".rejects.csv")));
    delete window;
}

void TestFrmImport::backupFromEitherWindow()
{
    EntryWindow entry(fillDirectory);
    const QString copy = entry.db.folder() + QStringLiteral("/backup.db");
    entry.dialogs.chooseNextFile(copy);
    QTest::keyClick(entry.control("TxtName"), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(
        entry.dialogs.texts().last(), QStringLiteral("The directory was copied to %1 and the copy checked.").arg(copy));
    // An empty text means that no problem was found in the copy.
    QCOMPARE(Backup::problemWith(copy), QString());

    SearchWindow search(fillDirectory);
    const QString second = search.db.folder() + QStringLiteral("/second.db");
    search.dialogs.chooseNextFile(second);
    QTest::keyClick(search.control("TxtName"), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(search.dialogs.texts().last(),
        QStringLiteral("The directory was copied to %1 and the copy checked.").arg(second));
    QVERIFY(QFile::exists(second));
}

void TestFrmImport::restoreFromTheImportWindow()
{
    EntryWindow entry(fillDirectory);
    const QString backup = entry.db.folder() + QStringLiteral("/backup.db");
    // The copy is made before the records are deleted, so records found at the end can have come
    // from the restored file alone.
    Backup::copy(entry.db.path(), backup);
    entry.db.exec(QStringLiteral("DELETE FROM MstReco"));
    QTest::keyClick(entry.control("TxtName"), Qt::Key_I, Qt::ControlModifier);
    FrmImport* window = importWindow();
    QVERIFY(window);

    // A file that is no directory is refused before anything is asked.
    const QString text = FileBytes::write(entry.db.folder() + QStringLiteral("/notes.db"), "not a database");
    entry.dialogs.chooseNextFile(text);
    click(window, "CmdRestore");
    QVERIFY2(entry.dialogs.texts().last().contains(QStringLiteral("cannot be restored")),
        qPrintable(entry.dialogs.texts().last()));

    // Two things are queued for one click: the file to restore and the Yes to the question that
    // follows. The refused file above needed no answer, as it fails before the question.
    entry.dialogs.chooseNextFile(backup);
    entry.dialogs.answerNext(ui::Answer::Yes);
    click(window, "CmdRestore");
    QVERIFY2(entry.dialogs.texts().last().startsWith(backup + QStringLiteral(" was restored")),
        qPrintable(entry.dialogs.texts().last()));
    // The windows read the restored file at once.
    entry.window->activateWindow();
    // The shared connection must be open again after the file under it was replaced, and the count
    // must be read through it.
    QVERIFY(Module1::DbConnection().isOpen());
    QVERIFY(Module1::DbConnection().execute(Queries::recordCount()).value(0).toInt() > 0);
    delete window;
}

void TestFrmImport::lookAlikesAreRefusedUnlessTheBoxIsTicked()
{
    EntryWindow entry(fillDirectory);
    const QString backup = entry.db.folder() + QStringLiteral("/backup.db");
    // Taken while 40000 is still the newest record, which is what both windows must show again
    // after the restore at the end.
    Backup::copy(entry.db.path(), backup);
    QTest::keyClick(entry.control("TxtName"), Qt::Key_F3);
    auto* search = shownWindow<FrmSearchUpdate>();
    QVERIFY(search);
    auto* searchLast = search->findChild<ui::TextBox*>(QStringLiteral("TxtLast"));
    auto* searchStates = search->findChild<QComboBox*>(QStringLiteral("cmbState"));
    QVERIFY(searchLast && searchStates);
    // The state is not in the list yet, so finding it later shows that the import refreshed the
    // Search window.
    QVERIFY(searchStates->findText(QStringLiteral("PUNE ")) < 0);
    QVERIFY(entry.box("TxtLast")->text().startsWith(QStringLiteral("40000  ")));

    // The first line differs from record 2, RAM LAL in NEW DELHI, in case, in a double space and
    // in a full stop, and must still count as the same person. GEETA is new and brings a new
    // state.
    const QString csv = FileBytes::write(entry.db.folder() + QStringLiteral("/alike.csv"),
        "Title,Full Name,Street,Town,State\r\nMr,Ram  Lal.,A,New delhi,\r\nMrs,GEETA,B,PUNE,PUNE\r\n");
    entry.window->activateWindow();
    FrmImport* window = importFrom(entry, csv);
    QVERIFY(window);
    auto* summary = controlIn<QLabel>(*window, "LblSummary");
    auto* allow = controlIn<QCheckBox>(*window, "ChkAllowLookAlikes");
    QVERIFY(!allow->isChecked());

    click(window, "CmdImport");
    QCOMPARE(
        summary->text(), QStringLiteral("1 imported (serial number 40,001), 1 refused, see %1.rejects.csv").arg(csv));
    // Reads the refused lines back as rows, so the reason can be checked by the name of its
    // column.
    const QJsonArray rejects = readExportBack("csv", csv + QStringLiteral(".rejects.csv")).value("rows").toArray();
    QCOMPARE(rejects.size(), 1);
    QCOMPARE(rejects[0].toObject().value("Reason").toString(),
        QStringLiteral("looks the same as record 2 RAM LAL, NEW DELHI"));
    // Both windows show the new newest record at once, and its state is in the list of states.
    QTRY_VERIFY2(entry.box("TxtLast")->text().startsWith(QStringLiteral("40001  GEETA")),
        qPrintable(entry.box("TxtLast")->text()));
    QVERIFY2(searchLast->text().startsWith(QStringLiteral("40001  GEETA")), qPrintable(searchLast->text()));
    QVERIFY(searchStates->findText(QStringLiteral("PUNE ")) >= 0);

    allow->setFocus();
    QTest::keyClick(allow, Qt::Key_Space);
    QVERIFY(allow->isChecked());
    click(window, "CmdImport");
    // With the box ticked both lines go in as 40002 and 40003, GEETA too, although 40001 is
    // already the same person from the first run. Nothing is refused, so the summary names no
    // file.
    QCOMPARE(summary->text(), QStringLiteral("2 imported (serial numbers 40,002-40,003), 0 refused"));
    QTRY_VERIFY(entry.box("TxtLast")->text().startsWith(QStringLiteral("40003  GEETA")));

    // A restore puts the backup's newest record back in both windows.
    entry.dialogs.chooseNextFile(backup);
    entry.dialogs.answerNext(ui::Answer::Yes);
    click(window, "CmdRestore");
    QTRY_VERIFY2(
        entry.box("TxtLast")->text().startsWith(QStringLiteral("40000  ")), qPrintable(entry.box("TxtLast")->text()));
    QVERIFY2(searchLast->text().startsWith(QStringLiteral("40000  ")), qPrintable(searchLast->text()));
    delete window;
    delete search;
}

QTEST_MAIN(TestFrmImport)
#include "test_frmimport.moc"
