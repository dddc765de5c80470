/*
 * Drives the Labels window with key presses and mouse clicks and checks what it previews, saves
 * and prints. Each test builds an entry or search window, opens Labels from it and finds it again
 * through openLabelsWindow, since nothing hands the window over. Filters and sheets are set with
 * choose; the outcome is read from the count's text, from the preview's pixels through inkIn, or
 * from a PDF turned back into text. Answers to the file and print dialogs are set in entry.dialogs
 * before the click that opens the dialog. cleanup removes a window left open, so that the next
 * test cannot find it.
 */
#include "support/EntryWindow.h"
#include "support/PdfReader.h"
#include "support/Screenshot.h"
#include "support/SearchWindow.h"

#include "labels/Sheets.h"
#include "windows/FrmLabels.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The first visible Labels window, or null. A closed window that still waits for its deletion is
// hidden, so it does not count as open.
FrmLabels* openLabelsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* labels = qobject_cast<FrmLabels*>(window); labels && labels->isVisible())
            return labels;
    }
    return nullptr;
}

// Chooses an item as an operator does: the list focused, then the arrow keys. False when the
// list has no such item.
bool choose(QWidget& window, const char* list, const QString& item)
{
    auto* box = controlIn<QComboBox>(window, list);
    // findText compares the whole text and its case by default: "A4-2x7" alone would not find
    // "A4-2x7 (A4)".
    const int index = box->findText(item);
    if (index < 0) {
        qWarning("%s is not in %s", qPrintable(item), list);
        return false;
    }
    box->setFocus();
    // Home gives a known start, row 0, so index presses of Down end on the item. The rows passed
    // on the way become current too, and the window reacts to them.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // Fails the choice when a key was not taken or a disabled row was stepped over.
    return box->currentIndex() == index;
}

void press(QWidget& window, const char* name)
{
    auto* button = controlIn<QPushButton>(window, name);
    // When it fails, QVERIFY2 leaves only this function: the test is marked failed and the caller
    // goes on to its next line.
    QVERIFY2(button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QString countText(QWidget& window)
{
    return controlIn<QLabel>(window, "LblCount")->text();
}

// Whether the preview shows ink in a label's text, on the sheet's table.
bool inkIn(QWidget& window, const Labels::Sheet& sheet, int position)
{
    const QImage page = controlIn<QLabel>(window, "LblPreview")->pixmap().toImage();
    // One scale serves both axes: a preview 420 dots wide for a page 210 wide gives 2. Without a
    // picture the scale is 0, both loops are empty and the answer is false.
    const double dotsPerMm = page.width() / sheet.pageSize().width();
    // Positions count from 0, while the window's start number counts from 1: start 24 is position
    // 23.
    const QRectF area = sheet.textArea(position);
    for (int y = int(area.top() * dotsPerMm); y < int(area.bottom() * dotsPerMm); ++y) {
        for (int x = int(area.left() * dotsPerMm); x < int(area.right() * dotsPerMm); ++x) {
            // qGray gives 0 for black to 255 for white, so a pale dot of 200, as at the edge of a
            // smoothed letter, is no ink.
            if (qGray(page.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

class TestFrmLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void opensFromBothWindowsByItsKeyAndButton();
    void thePreviewFollowsEveryChoice();
    void savePdfWritesTheChosenLabels();
    void printGoesThroughThePrintDialog();
};

// Qt Test calls cleanup by name after each test function, also after one that failed half-way.
// Deleting null does nothing.
void TestFrmLabels::cleanup()
{
    delete openLabelsWindow();
}

void TestFrmLabels::opensFromBothWindowsByItsKeyAndButton()
{
    EntryWindow entry(fillDirectory);
    QVERIFY(entry.loaded);
    // The button comes after the window's own controls.
    QCOMPARE(entry.control<QPushButton>("CmdLabels")->text(), QStringLiteral("Labels"));
    QCOMPARE(entry.control("CmdOpenImport")->nextInFocusChain(), entry.control("CmdLabels"));
    entry.click("CmdLabels");
    FrmLabels* labels = openLabelsWindow();
    QVERIFY(labels);
    QCOMPARE(labels->windowTitle(), QStringLiteral("Labels"));
    labels->close();
    // The window opened by the button has to be gone before Ctrl+P is tried, or the next check
    // would find that one.
    QTRY_VERIFY(!openLabelsWindow());

    QTest::keyClick(entry.control("TxtName"), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(openLabelsWindow());
    // Typing goes on in the box: the key is no letter of it.
    QCOMPARE(entry.box("TxtName")->text(), QString());
    // Deleted here so that the window found below can only be the one opened from the Search
    // window.
    delete openLabelsWindow();

    SearchWindow search;
    QVERIFY(search.loaded);
    QTest::keyClick(search.control("TxtName"), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(openLabelsWindow());
}

void TestFrmLabels::thePreviewFollowsEveryChoice()
{
    EntryWindow entry(fillDirectory);
    QTest::keyClick(entry.control("TxtName"), Qt::Key_P, Qt::ControlModifier);
    FrmLabels* labels = openLabelsWindow();
    QVERIFY(labels);
    const Labels::Sheet& a4 = *Labels::sheetNamed(QStringLiteral("A4-3x8"));
    // No filter is set yet: all five records fill positions 0 to 4, so 4 has ink and 5 has none.
    QCOMPARE(countText(*labels), QStringLiteral("5 records, 1 page"));
    QVERIFY(inkIn(*labels, a4, 4));
    QVERIFY(!inkIn(*labels, a4, 5));

    // The Kruti Dev state as Unicode Devanagari.
    QVERIFY(choose(*labels, "CmbState", QStringLiteral("उत्तर प्रदेश")));
    QCOMPARE(countText(*labels), QStringLiteral("2 records, 1 page"));
    QVERIFY(inkIn(*labels, a4, 1));
    QVERIFY(!inkIn(*labels, a4, 2));
    QVERIFY(choose(*labels, "CmbCity", QStringLiteral("लखनऊ")));
    QCOMPARE(countText(*labels), QStringLiteral("1 record, 1 page"));
    // The count already reads 1 record because of the city. With the city opened again, the
    // category has to bring it down from the state's two.
    QVERIFY(choose(*labels, "CmbCity", QStringLiteral("(every city)")));
    QVERIFY(choose(*labels, "CmbCategory", QStringLiteral("दानशता")));
    QCOMPARE(countText(*labels), QStringLiteral("1 record, 1 page"));

    auto* start = controlIn<QSpinBox>(*labels, "SpnStart");
    start->setFocus();
    // Selects the old number so that 24 replaces it; typed beside a 1 it would read 124.
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, QStringLiteral("24"));
    QTest::keyClick(start, Qt::Key_Enter);
    QCOMPARE(start->value(), 24);
    QVERIFY(!inkIn(*labels, a4, 0));
    QVERIFY(inkIn(*labels, a4, 23));

    QVERIFY(choose(*labels, "CmbSheet", QStringLiteral("A4-2x7 (A4)")));
    // Two by seven labels make 14. The lower maximum pulls the start down from 24 to 14, which
    // puts the record at position 13.
    QCOMPARE(start->maximum(), 14);
    QCOMPARE(start->value(), 14);
    QVERIFY(inkIn(*labels, *Labels::sheetNamed(QStringLiteral("A4-2x7")), 13));
    QVERIFY(saveScreenshot(*labels, QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("labels-window.png")));
}

void TestFrmLabels::savePdfWritesTheChosenLabels()
{
    EntryWindow entry(fillDirectory);
    entry.click("CmdLabels");
    FrmLabels* labels = openLabelsWindow();
    QVERIFY(labels);
    QVERIFY(choose(*labels, "CmbState", QStringLiteral("DELHI")));
    QCOMPARE(countText(*labels), QStringLiteral("2 records, 1 page"));
    QTemporaryDir out;
    // The dialog's name without its ending gets one.
    entry.dialogs.chooseNextFile(out.filePath(QStringLiteral("delhi")));
    press(*labels, "CmdSavePdf");
    const QString pdf = out.filePath(QStringLiteral("delhi.pdf"));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(entry.dialogs.last().text, QStringLiteral("2 labels on 1 page saved to ") + pdf);
    const QString text = PdfReader::text(pdf);
    QVERIFY2(text.contains(QStringLiteral("MR. RAM LAL\nMAIN ROAD\nNEW DELHI, DIST. DELHI\nDELHI - 110001")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("MR. BIG")));
    // The Delhi RAM LAL is written in Latin letters; राम would come from the Uttar Pradesh record,
    // which the state leaves out.
    QVERIFY(!text.contains(QStringLiteral("राम")));

    // Closing the dialog writes nothing and says nothing.
    entry.dialogs.clear();
    // No file name is set this time, which stands for a dialog closed without a choice.
    press(*labels, "CmdSavePdf");
    QVERIFY(entry.dialogs.shown().isEmpty());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

void TestFrmLabels::printGoesThroughThePrintDialog()
{
    EntryWindow entry(fillDirectory);
    entry.click("CmdLabels");
    FrmLabels* labels = openLabelsWindow();
    QVERIFY(labels);
    QVERIFY(choose(*labels, "CmbState", QStringLiteral("DELHI")));
    controlIn<QWidget>(*labels, "OptList")->setFocus();
    // Space checks the focused option as an operator would; the printout is then a list of
    // records, not labels.
    QTest::keyClick(controlIn<QWidget>(*labels, "OptList"), Qt::Key_Space);
    QTemporaryDir out;
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    // Sends the printout to a file, so that its text can be read back below.
    entry.dialogs.printNextTo(printed);
    press(*labels, "CmdPrint");
    QCOMPARE(entry.dialogs.printDialogs(), 1);
    QVERIFY(QFile::exists(printed));
    QCOMPARE(entry.dialogs.last().text, QStringLiteral("2 records listed on 1 page sent to the printer"));
    const QString text = PdfReader::text(printed);
    QVERIFY2(text.contains(QStringLiteral("State DELHI: 2 records")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("RAM LAL")));

    // Cancelled in the dialog: nothing printed.
    entry.dialogs.clear();
    press(*labels, "CmdPrint");
    // The count runs on through clear(): 2 shows that the dialog did open again, and that nothing
    // was printed because it was cancelled.
    QCOMPARE(entry.dialogs.printDialogs(), 2);
    QVERIFY(entry.dialogs.shown().isEmpty());
}

QTEST_MAIN(TestFrmLabels)
#include "test_frmlabels.moc"
