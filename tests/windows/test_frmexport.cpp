/*
 * Opens the Export window from its callers, runs exports with it and reads the written files back
 * to compare them with the directory's records. The window is reached in two ways: through the
 * Entry or Search window, where exportWindow finds it among the open windows, or directly as an
 * ExportWindow. In a run the file name is handed to the dialogs first, then Export is clicked, and
 * the test waits for that button to come back before it looks at messages or files. The export
 * goes on while events are handled, which is what lets one test cancel it midway.
 */
#include "support/EntryWindow.h"
#include "support/ExportReadBack.h"
#include "support/SearchWindow.h"

#include "ui/ComboBox.h"
#include "windows/FrmExport.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes over the constructors of OpenWindow, so a test can pass a function that fills the database
// before the window opens.
struct ExportWindow : OpenWindow<FrmExport> {
    using OpenWindow::OpenWindow;

    void choose(const char* list, const QString& text) const
    {
        auto* combo = control<ui::ComboBox>(list);
        const int index = combo->findText(text);
        // Refuses both -1, for a text not in the list, and 0, the entry the list starts with,
        // which is no choice.
        QVERIFY2(index > 0, qPrintable(text));
        combo->setFocus();
        // Home gives a known start, then Down is pressed until the index is reached. The keys
        // change the list as a user would, so the window reacts to each step.
        QTest::keyClick(combo, Qt::Key_Home);
        while (combo->listIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    // Waits for the run to end, as the Export button comes back.
    bool waitForTheEnd() const
    {
        // qWaitFor handles events while it waits, so the run can go on. It gives false if 20
        // seconds pass first.
        return QTest::qWaitFor([this] { return control<QPushButton>("CmdExport")->isEnabled(); }, 20000);
    }
};

// The callers' tests hold no pointer to the window, so it is searched for by class. Hidden windows
// are passed over, and the result is null if none is open.
FrmExport* exportWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FrmExport*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

enum class Opening { EntryButton, EntryKeyInTheNameBox, SearchKeyInTheNameBox };

// Keeps the order of the rows in the file, so comparing with a list checks the order of the
// records as well as the choice.
QStringList serialsOfCsv(const QString& path)
{
    QStringList serials;
    for (const QJsonValue row : readExportBack("csv", path).value("rows").toArray())
        serials.append(row.toObject().value("Serial").toString());
    return serials;
}

} // namespace

class TestFrmExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnceByItsButtonAndKey_data();
    void opensOnceByItsButtonAndKey();
    void exportsTheChosenRecords_data();
    void exportsTheChosenRecords();
    void cardsWithTheirPhotos();
    void showsProgressAndCancels();
    void screenshot();
};

void TestFrmExport::opensOnceByItsButtonAndKey_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::newRow("the Entry window's button") << Opening::EntryButton;
    QTest::newRow("Ctrl+E in the Entry window's name box") << Opening::EntryKeyInTheNameBox;
    QTest::newRow("Ctrl+E in the Search window's name box") << Opening::SearchKeyInTheNameBox;
}

void TestFrmExport::opensOnceByItsButtonAndKey()
{
    QFETCH(Opening, opening);
    // Only one of the two is made for a row. Both are declared out here so that the one in use
    // outlives the calls to open below.
    std::unique_ptr<EntryWindow> entry;
    std::unique_ptr<SearchWindow> search;
    QWidget* anchor = nullptr;
    if (opening == Opening::SearchKeyInTheNameBox) {
        search = std::make_unique<SearchWindow>(fillDirectory);
        anchor = search->window.get();
    } else {
        entry = std::make_unique<EntryWindow>(fillDirectory);
        anchor = entry->window.get();
    }
    // Called twice: the first call must make the Export window, the second must come back to the
    // same one.
    auto open = [&] {
        if (opening == Opening::EntryButton) {
            entry->click("CmdOpenExport");
        } else if (opening == Opening::EntryKeyInTheNameBox) {
            entry->type("TxtName", QStringLiteral("ab"));
            QTest::keyClick(entry->control("TxtName"), Qt::Key_E, Qt::ControlModifier);
        } else {
            search->type("TxtName", QStringLiteral("ab"));
            QTest::keyClick(search->control("TxtName"), Qt::Key_E, Qt::ControlModifier);
        }
    };
    open();
    FrmExport* window = exportWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Export"));
    // The key typed nothing into the box it was pressed in.
    if (entry && opening == Opening::EntryKeyInTheNameBox)
        QCOMPARE(entry->box("TxtName")->text(), QStringLiteral("AB"));
    // The Search window's name box leaves small letters as they are, where the Entry window's
    // turns them into capitals.
    if (search)
        QCOMPARE(search->box("TxtName")->text(), QStringLiteral("ab"));
    // The lists are filled as the Search and Update window fills its own.
    auto* states = window->findChild<ui::ComboBox*>("cmbState");
    QCOMPARE(states->itemText(0), QStringLiteral("%& PkqU® &%"));
    QVERIFY(states->findText(QStringLiteral("mRrj izns'k ")) > 0);
    QVERIFY(window->findChild<ui::ComboBox*>("cmbCategory1")->findText(QStringLiteral("lnL;")) > 0);

    // The Export window may have become the active one. The caller has to be active again before
    // it can be given the key or the click a second time.
    anchor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(anchor));
    open();
    // The same address as before means that the open window was used again.
    QCOMPARE(exportWindow(), window);
    if (entry) {
        // The button comes last in the Entry window's tab order.
        entry->control("CmdOpenFind")->setFocus();
        QTest::keyClick(entry->control("CmdOpenFind"), Qt::Key_Tab);
        QCOMPARE(entry->focused(), QStringLiteral("CmdOpenExport"));
        QCOMPARE(entry->control<QPushButton>("CmdOpenExport")->text(), QStringLiteral("Export"));
    }
    // The window is deleted here so that exportWindow cannot find it again in the next row.
    delete window;
}

void TestFrmExport::exportsTheChosenRecords_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("serials");
    // Five records with a gap at 4, and one number above 32767.
    QTest::newRow("all") << ""
                         << ""
                         << "" << QStringList{"1", "2", "3", "5", "40000"};
    // Records 1 and 3 share this state; the next row adds a city and is left with 3.
    QTest::newRow("a state") << "mRrj izns'k "
                             << ""
                             << "" << QStringList{"1", "3"};
    QTest::newRow("a city of the state") << "mRrj izns'k "
                                         << "vkxjk "
                                         << "" << QStringList{"3"};
    QTest::newRow("a category") << ""
                                << ""
                                << "lnL;" << QStringList{"1"};
}

void TestFrmExport::exportsTheChosenRecords()
{
    QFETCH(QString, state);
    QFETCH(QString, city);
    QFETCH(QString, category);
    QFETCH(QStringList, serials);
    ExportWindow w(fillDirectory);
    // An empty column leaves its list as the window opened it. The state is chosen before the
    // city.
    if (!state.isEmpty())
        w.choose("cmbState", state);
    if (!city.isEmpty())
        w.choose("CmbCity", city);
    if (!category.isEmpty())
        w.choose("cmbCategory1", category);
    QTemporaryDir out;
    const QString path = out.filePath("chosen.csv");
    // Must be set before the click, since the click asks for the file. The name has no ending
    // here, and the window has to add .csv to it.
    w.dialogs.chooseNextFile(out.filePath("chosen"));
    w.click("CmdExport");
    // The click returns before the export is done, so the file and the message are looked at only
    // after this wait.
    QVERIFY(w.waitForTheEnd());
    QCOMPARE(w.control<QLineEdit>("TxtFile")->text(), path);
    QCOMPARE(w.dialogs.filters(), QStringList{"CSV files (*.csv)"});
    QCOMPARE(w.dialogs.shown().size(), 1);
    const QString told = w.dialogs.last().text;
    // Only the first line is compared, as notes on single records may follow it. One serial gives
    // "1 record exported", five give "5 records exported".
    QCOMPARE(told.section(u'\n', 0, 0),
        QStringLiteral("%1 record%2 exported to %3").arg(serials.size()).arg(serials.size() == 1 ? "" : "s", path));
    QCOMPARE(w.control<QLabel>("LabStatus")->text(), told.section(u'\n', 0, 0));
    // Record 3's salutation "?" makes no Devanagari.
    QCOMPARE(told.contains(QStringLiteral("\nrecord 3, salutation: ")), serials.contains("3"));
    // The file is checked last, against the same serials that were counted in the message.
    QCOMPARE(serialsOfCsv(path), serials);
}

void TestFrmExport::cardsWithTheirPhotos()
{
    // The space after \xE0 ends the escape; without it the a would be read as one more hex digit.
    // No byte is zero, so the whole text gets into the array.
    const QByteArray photo("\xFF\xD8\xFF\xE0 a photo");
    ExportWindow w([&](TestDatabase& db) {
        fillDirectory(db);
        // The bytes are bound as a value and never become part of the SQL text. Code 3 ties the
        // photo to record 3.
        db.exec(QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (3, ?, ?)"), {photo, photo.size()});
    });
    w.control<QRadioButton>("OptVCard3")->click();
    QTemporaryDir out;
    w.dialogs.chooseNextFile(out.filePath("cards.vcf"));
    w.click("CmdExport");
    QVERIFY(w.waitForTheEnd());
    const QJsonArray cards = readExportBack("vcard", out.filePath("cards.vcf")).value("cards").toArray();
    QCOMPARE(cards.size(), 5);
    QCOMPARE(cards[0].toObject().value("version").toString(), "3.0");
    QCOMPARE(cards[0].toObject().value("fn").toString(), QStringLiteral("श्री राम लाल"));
    // Cards come in the order of the serials, so index 2 is record 3. Its photo is stored as
    // base64 and must decode to the very same bytes.
    QCOMPARE(QByteArray::fromBase64(cards[2].toObject().value("photo").toString().toLatin1()), photo);

    // Without photos, to the same file, chosen again.
    w.control<QCheckBox>("ChkPhotos")->click();
    w.click("CmdExport");
    QVERIFY(w.waitForTheEnd());
    // Still only the filter from the first run: the second one asked for no file and wrote over
    // the first.
    QCOMPARE(w.dialogs.filters().size(), 1);
    QVERIFY(
        !readExportBack("vcard", out.filePath("cards.vcf")).value("cards").toArray()[2].toObject().contains("photo"));
}

// A run long enough to be watched: the bar moves while the window takes clicks, and Cancel ends it
// with no file written.
void TestFrmExport::showsProgressAndCancels()
{
    // Enough records that the run is still going when Cancel is clicked. The same number is the
    // expected maximum of the bar.
    constexpr int Records = 200000;
    ExportWindow w([](TestDatabase& db) {
        // One statement counts from 1 up to the bound number and inserts a record for each step,
        // which avoids 200000 separate inserts from the test.
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                               " INSERT INTO MstReco (Id, Nm, Addres, City, State) SELECT i, 'NAME ' || i,"
                               " 'HOUSE ' || i || ', MAIN ROAD', 'JAIPUR ', 'RAJASTHAN ' FROM n"),
            {Records});
    });
    QTemporaryDir out;
    w.dialogs.chooseNextFile(out.filePath("all.csv"));
    w.click("CmdExport");
    auto* bar = w.control<QProgressBar>("PrgExport");
    // The button is off as soon as the click returns. waitForTheEnd depends on this, or it would
    // report the end at once.
    QVERIFY(!w.control<QPushButton>("CmdExport")->isEnabled());
    QVERIFY(QTest::qWaitFor([bar] { return bar->value() > 0; }, 10000));
    QCOMPARE(bar->maximum(), Records);
    // Some progress but not all of it, so the cancel that follows falls in the middle of the run.
    QVERIFY(bar->value() < Records);
    w.click("CmdCancel");
    QVERIFY(w.waitForTheEnd());
    QCOMPARE(w.control<QLabel>("LabStatus")->text(), QStringLiteral("The export was cancelled; no file was written."));
    // A cancelled run is reported in the status label alone, with no dialog.
    QVERIFY(w.dialogs.shown().isEmpty());
    // Hidden entries are listed too, so a partly written file under a hidden name would also be
    // noticed.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

void TestFrmExport::screenshot()
{
    ExportWindow w(fillDirectory);
    w.choose("cmbState", QStringLiteral("mRrj izns'k "));
    // A fixed path keeps the picture the same from run to run. Export is not clicked, so nothing
    // is written there.
    w.control<QLineEdit>("TxtFile")->setText(QStringLiteral("/home/secretary/directory.csv"));
    // mkpath makes the parent directories as well and succeeds if they exist already. The macro
    // must be a string literal for QStringLiteral to take it.
    QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
    const QPixmap picture = w.window->grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath("export-window.png")));
}

QTEST_MAIN(TestFrmExport)
#include "test_frmexport.moc"
