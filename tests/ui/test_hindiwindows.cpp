/*
 * Runs the Entry, Search and Find windows on a test database, works them by keyboard and mouse,
 * and checks which font really draws each text. drawnTexts collects the texts of one control with
 * their fonts; checkDrawnTexts judges them for a whole window and returns the names of the
 * controls set in Kruti Dev. It reports a fault to Qt Test but cannot stop its caller, so the
 * tests ask currentTestFailed right after it. The windows are also saved as pictures once their
 * checks have passed.
 */
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"

#include "readers/ShownLists.h"
#include "support/FindWindow.h"
#include "ui/ComboBox.h"
#include "ui/HindiFont.h"
#include "ui/ListBox.h"
#include "ui/TextBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTest>

namespace {

// A text as a control draws it.
struct Drawn {
    QString text;
    // The font as the control asks for it, before substitution: its family can be Kruti Dev 010 on
    // a machine that does not have that font.
    QFont font;
};

// Every text a control shows in the font it is drawn in: its caption or contents, and each line
// or item of its list in the line's own font.
QList<Drawn> drawnTexts(const QWidget* control)
{
    // The kind of widget decides where its text is found. One that matches none of the kinds below
    // yields an empty list and so passes unchecked; a new kind of control needs its own branch.
    const QFont font = control->font();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return {{label->text(), font}};
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return {{button->text(), font}};
    if (const auto* box = qobject_cast<const ui::TextBox*>(control))
        return {{box->text(), font}};
    // Line breaks are taken out because they draw nothing, and a font need not have a glyph for
    // them.
    if (const auto* box = qobject_cast<const ui::MultiLineTextBox*>(control))
        return {{box->text().remove(u'\n'), font}};
    QList<Drawn> drawn;
    // The text in the box is drawn in the control's own font, but an item of the list can have
    // another, so the items are asked for row by row.
    if (const auto* list = qobject_cast<const ui::ComboBox*>(control)) {
        drawn.append({list->text(), font});
        for (int i = 0; i < list->listCount(); ++i)
            drawn.append({list->itemText(i), shown::rowFont(*list->view(), i)});
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        // A view may have no model; it then shows no text. The cells of one row share the row's
        // font.
        const QAbstractItemModel* model = view->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                drawn.append({model->index(row, column).data().toString(), shown::rowFont(*view, row)});
        }
    }
    return drawn;
}

// Checks every text the window's controls show against the font it is drawn in: a Kruti Dev 010
// text gets our font, bold where asked, and every character is in the font that draws it, so that
// nothing falls back to another face. Gives the names of the controls that draw Kruti Dev text.
QStringList checkDrawnTexts(const QWidget& window)
{
    QStringList hindi;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Skips children without a name, and those hidden within the window. isVisibleTo leaves
        // aside whether the window itself is on screen.
        if (control->objectName().isEmpty() || !control->isVisibleTo(&window))
            continue;
        for (const Drawn& drawn : drawnTexts(control)) {
            // fromFont resolves substitutes and gives the face that really draws; drawn.font still
            // carries the name asked for. The checks below compare the two.
            const QRawFont raw = QRawFont::fromFont(drawn.font);
            const QString where = control->objectName() + QStringLiteral(" (\"") + drawn.text + QStringLiteral("\")");
            if (drawn.font.family() == ui::KrutiDevFamily) {
                // A control is listed once, however many of its rows are in Kruti Dev. An empty
                // text counts too, since the font alone decides.
                if (!hindi.contains(control->objectName()))
                    hindi.append(control->objectName());
                if (raw.familyName().compare(ui::HindiFontFamily, Qt::CaseInsensitive) != 0) {
                    QTest::qFail(
                        qPrintable(where + QStringLiteral(" is drawn in ") + raw.familyName()), __FILE__, __LINE__);
                    // qFail records the failure but does not leave the function. Returning at once
                    // keeps it to one message; the empty list goes to the caller, which has to
                    // look at currentTestFailed.
                    return {};
                }
                // Works both ways: bold text drawn in the regular face fails, and so does regular
                // text drawn in the bold one.
                if (drawn.font.bold() != (raw.styleName() == QStringLiteral("Bold"))) {
                    QTest::qFail(qPrintable(where + QStringLiteral(" has the wrong weight")), __FILE__, __LINE__);
                    return {};
                }
            }
            // Applies to Latin texts as well. A character missing from the face would be borrowed
            // from another font on screen, which is easy to overlook in a picture.
            for (QChar c : drawn.text) {
                if (!raw.supportsCharacter(c)) {
                    QTest::qFail(qPrintable(QStringLiteral("%1 shows '%2' (U+%3), which %4 lacks")
                                                .arg(where, c)
                                                .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                                .arg(raw.familyName())),
                        __FILE__, __LINE__);
                    return {};
                }
            }
        }
    }
    return hindi;
}

// A picture of the window as it is on screen, for the README.
bool saveScreenshot(QWidget& window, const QString& name)
{
    // The result of mkpath is not needed: if the folder could not be made, save fails and the
    // function returns false.
    QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
    const QPixmap picture = window.grab();
    return !picture.isNull() && picture.save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath(name));
}

} // namespace

class TestHindiWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void entryWindowShowsItsHindiCaptionsInOurFont();
    void searchWindowShowsARecordInOurFont();
    void findWindowListsKrutiDevRecordsInOurFont();
    void searchWindowShowsEachRecordInItsScript();
};

void TestHindiWindows::initTestCase()
{
    // A skip here skips the whole class. With the real font installed no substitution takes place,
    // and checkDrawnTexts would report its family as the wrong one.
    if (QFontDatabase::families().contains(ui::KrutiDevFamily))
        QSKIP("Kruti Dev 010 is installed here; these tests are for a machine with only free fonts");
}

void TestHindiWindows::entryWindowShowsItsHindiCaptionsInOurFont()
{
    EntryWindow w(fillDirectory);
    QVERIFY(w.loaded);
    const QStringList hindi = checkDrawnTexts(*w.window);
    // Stops here if checkDrawnTexts recorded a failure; otherwise the empty list it returned would
    // lead to misleading messages below.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(hindi.contains(QStringLiteral("Label12")));
    QVERIFY(hindi.contains(QStringLiteral("Label15")));
    QVERIFY(saveScreenshot(*w.window, QStringLiteral("entry-window.png")));
}

void TestHindiWindows::searchWindowShowsARecordInOurFont()
{
    SearchWindow w(fillDirectory);
    QVERIFY(w.loaded);
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(w.box("TxtName")->text().trimmed(), QStringLiteral("jke yky"));
    const int state = w.items("cmbState").indexOf(QStringLiteral("mRrj izns'k "));
    // indexOf gives -1 for a missing entry, and the first entry, 0, is refused too. The text
    // looked for ends in a space, as the entries of the list do.
    QVERIFY(state > 0);
    w.choose("cmbState", state);
    // A list without lines has no text to check, and List_month would then be missing from the
    // names returned below.
    QVERIFY(!w.lines().isEmpty());
    const QStringList hindi = checkDrawnTexts(*w.window);
    QVERIFY(!QTest::currentTestFailed());
    for (const char* name : {"Label12", "Label15", "Label8", "CmdFind", "CmdBack1", "TxtName", "TxtAdd", "TxtCity",
             "TxtState", "cmbState", "CmbInit", "List_month"})
        QVERIFY2(hindi.contains(QString::fromLatin1(name)), name);
    QVERIFY(saveScreenshot(*w.window, QStringLiteral("search-window.png")));
}

void TestHindiWindows::findWindowListsKrutiDevRecordsInOurFont()
{
    EntryWindow w(fillDirectory);
    QVERIFY(w.loaded);
    QTest::keyClick(w.control("TxtName"), Qt::Key_F, Qt::ControlModifier);
    QWidget* find = nullptr;
    // The Find window is a top-level window of its own, not a child of the Entry window, so it is
    // looked for among the application's windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("FrmFind") && window->isVisible())
            find = window;
    }
    QVERIFY(find);
    QVERIFY(QTest::qWaitForWindowActive(find));
    // Alt+H turns the search box to Kruti Dev. The change of font is awaited before typing, so
    // that the keys go into a box already set to Hindi.
    QTest::keyClick(find, Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(find->findChild<QWidget*>(QStringLiteral("TxtFind"))->font().family(), ui::KrutiDevFamily);
    QTest::keyClicks(find->findChild<QWidget*>(QStringLiteral("TxtFind")), QStringLiteral("mRrj"));
    QCOMPARE(find->findChild<QLabel*>(QStringLiteral("LabFound"))->text(), QStringLiteral("2 found"));
    const QStringList hindi = checkDrawnTexts(*find);
    QVERIFY(!QTest::currentTestFailed());
    for (const char* name : {"TxtFind", "LstFound"})
        QVERIFY2(hindi.contains(QString::fromLatin1(name)), name);
    QVERIFY(saveScreenshot(*find, QStringLiteral("find-window.png")));
}

// A record typed in the Entry window and one typed in the Search and Update window, in one state:
// each line of the state's listing, and each record shown, in the font of its script.
void TestHindiWindows::searchWindowShowsEachRecordInItsScript()
{
    EntryWindow entry(
        [](TestDatabase& db) { db.exec(QStringLiteral("INSERT INTO CateDonetion VALUES (1, 'lnL;', 11, 'vkthou')")); });
    QVERIFY(entry.loaded);
    entry.chooseSalutation(1);
    const QStringList latin = {"RAM KUMAR", "12 MAIN ROAD", "NEW DELHI", "NEW DELHI", "DELHI", "110001", "9811000001"};
    // Matches latin above and hindi below by position: value i goes into box i. A change of order
    // has to be made in all three, and in the test for i == 4, which means TxtState.
    const char* const boxes[] = {"TxtName", "TxtAdd", "TxtCity", "TxtDist", "TxtState", "TxtPin", "TxtMob"};
    for (int i = 0; i < latin.size(); ++i)
        entry.type(boxes[i], latin[i]);
    entry.save();
    entry.click("CmdSearchUpdate");
    FrmSearchUpdate* opened = nullptr;
    // Keeps the first search window found; the later windows in the list leave it unchanged.
    for (QWidget* window : QApplication::topLevelWidgets())
        opened = opened ? opened : qobject_cast<FrmSearchUpdate*>(window);
    QVERIFY(opened);
    // The test takes over the window and deletes it when it ends. Being declared after entry, it
    // goes before the Entry window does.
    const std::unique_ptr<FrmSearchUpdate> search(opened);
    QVERIFY(QTest::qWaitForWindowActive(search.get()));
    auto control = [&search](const char* name) { return search->findChild<QWidget*>(QString::fromLatin1(name)); };

    // The Hindi operator chooses the category first, and picks the state that is stored already
    // from the suggestions.
    for (const char* name : {"cmbCategory1", "cmbCategory2"}) {
        control(name)->setFocus();
        QTest::keyClick(control(name), Qt::Key_Down);
    }
    auto* salutations = search->findChild<ui::ComboBox*>(QStringLiteral("CmbInit"));
    salutations->setFocus();
    QTest::keyClick(salutations, Qt::Key_Down);
    const QStringList hindi
        = {"lqjs'k 'kekZ", "15 xka/kh ekxZ", "ubZ fnYyh", "ubZ fnYyh", "DE", "110002", "9811000002"};
    for (int i = 0; i < hindi.size(); ++i) {
        control(boxes[i])->setFocus();
        QTest::keyClicks(control(boxes[i]), hindi[i]);
        // The state is typed as "DE" and completed from the suggestions. Both records thus hold
        // the same DELHI, which puts them into one listing although their other texts differ in
        // script.
        if (i == 4) {
            QTest::keyClick(control(boxes[i]), Qt::Key_Down);
            // Return goes to whatever has the focus after the Down key, which need not be the
            // state box any more.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    }
    QCOMPARE(search->findChild<ui::TextBox*>(QStringLiteral("TxtState"))->text(), QStringLiteral("DELHI"));
    QTest::mouseClick(control("Comm_Save"), Qt::LeftButton);
    // The save was made in the search window, but its message is read from the dialogs that the
    // Entry window's helper has recorded.
    QCOMPARE(entry.dialogs.last().text, QStringLiteral("Record Save !!"));

    auto* states = search->findChild<ui::ComboBox*>(QStringLiteral("cmbState"));
    states->setFocus();
    // Steps down the list as an operator would. The entry ends in a space, and the loop ends once
    // it is shown, so DELHI must be in the list.
    while (states->text() != QLatin1String("DELHI "))
        QTest::keyClick(states, Qt::Key_Down);
    auto* list = search->findChild<ui::ListBox*>(QStringLiteral("List_month"));
    QCOMPARE(shown::lines(*list), (QStringList{"1            RAM KUMAR ", "2            lqjs'k 'kekZ "}));
    QVERIFY(shown::rowFont(*list, 0).family() != ui::KrutiDevFamily);
    QCOMPARE(shown::rowFont(*list, 1).family(), ui::KrutiDevFamily);

    // Each record chosen from the list, then both pictures side by side.
    QList<QImage> pictures;
    // Takes the Hindi record first, so that the Latin one has to turn the boxes back from Kruti
    // Dev. Row 1 is the Hindi record, row 0 the Latin one.
    for (int row : {1, 0}) {
        list->setFocus();
        // An item view receives its mouse events through the viewport, and visualRect is given in
        // the viewport's coordinates.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        const QString look = row == 1 ? QStringLiteral("Hindi") : QStringLiteral("Latin");
        QCOMPARE(search->findChild<QLabel*>(QStringLiteral("LblScript"))->text(), look);
        // Compares two truth values, so one line checks both cases: Kruti Dev for the Hindi record
        // and some other font for the Latin one.
        QCOMPARE(control("TxtName")->font().family() == ui::KrutiDevFamily, row == 1);
        const QStringList drawnHindi = checkDrawnTexts(*search);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(drawnHindi.contains(QStringLiteral("TxtName")), row == 1);
        QCOMPARE(drawnHindi.contains(QStringLiteral("CmbInit")), row == 1);
        pictures.append(search->grab().toImage());
    }
    // Wide enough for both pictures and a gap of 16 pixels, as high as the taller one. Two
    // pictures 600 wide give 1216, with the second starting at 616.
    QImage both(pictures[0].width() + pictures[1].width() + 16, std::max(pictures[0].height(), pictures[1].height()),
        QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, pictures[0]);
    painter.drawImage(pictures[0].width() + 16, 0, pictures[1]);
    // The painter must finish with the image before the image is saved.
    painter.end();
    QDir().mkpath(QStringLiteral(KALVORA_SCREENSHOT_DIR));
    QVERIFY(
        both.save(QDir(QStringLiteral(KALVORA_SCREENSHOT_DIR)).filePath(QStringLiteral("search-window-scripts.png"))));
}

QTEST_MAIN(TestHindiWindows)
#include "test_hindiwindows.moc"
