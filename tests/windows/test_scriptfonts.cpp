/*
 * Opens the Search window on a directory that holds both Latin and Kruti Dev records, and checks
 * which font each text is drawn in. Browse lines, Find window lines and suggestions must follow
 * the record or value they show, while the record boxes, the script label and the salutation list
 * must switch together. The helpers turn what is on screen into maps or string lists, so that one
 * comparison covers a whole list or form. The expected numbers and names depend on the records of
 * fillDirectory and fillMixed, so a change to those records means changing the expectations too.
 */
#include "support/FindWindow.h"
#include "support/SearchWindow.h"
#include "support/StoredScript.h"

#include "hindi/RecordScript.h"
#include "readers/ShownLists.h"
#include "ui/ComboBox.h"
#include "ui/HindiFont.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/TextBox.h"
#include "windows/FrmFind.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

namespace {

// Stands first in the Hindi salutation list, and is also expected among the states and the cities.
const QString HindiPrompt = QStringLiteral("%& PkqU® &%");
// The order counts: item 0 is the prompt, and choosing item 1 for a Latin record must store MR.
const QStringList LatinSalutations = {"<-Select Init->", "MR.", "MRS.", "MISS", "DR.", "MS.", "MX."};
const char* const RecordBoxes[] = {"TxtName", "TxtAdd", "TxtCity", "TxtDist", "TxtState"};

bool isHindi(const QFont& font)
{
    // QFont::family gives the family asked for, not the one the system found, so the answer does
    // not depend on the font being installed.
    return font.family() == ui::KrutiDevFamily;
}

// "Hindi" when all five record boxes are drawn in the Kruti Dev font, "Latin" when all are in the
// Entry window's Latin font.
QString boxesLook(const SearchWindow& w)
{
    int hindi = 0;
    int latin = 0;
    for (const char* name : RecordBoxes) {
        hindi += isHindi(w.control(name)->font());
        latin += w.control(name)->font().family() == QLatin1String("Times New Roman");
    }
    // Four Hindi boxes and one Latin give the counts 4 and 1; neither reaches 5, so the look is
    // mixed and equals no expected one.
    return hindi == 5 ? QStringLiteral("Hindi") : latin == 5 ? QStringLiteral("Latin") : QStringLiteral("mixed");
}

// What the window shows of the record's script: the boxes' look, the label, and the salutation
// list's first item and chosen text.
QStringList scriptShown(const SearchWindow& w)
{
    const auto* salutations = w.control<ui::ComboBox>("CmbInit");
    // The five entries stand in the order that hindiShown and latinShown build. An empty
    // salutation list gives an empty string for its first item and so fails the comparison.
    return {boxesLook(w), w.control<QLabel>("LblScript")->text(), w.items("CmbInit").value(0), salutations->text(),
        isHindi(salutations->font()) ? QStringLiteral("Hindi") : QStringLiteral("Latin")};
}

// What scriptShown gives for a Hindi form. Pass HindiPrompt as the salutation when none is chosen.
QStringList hindiShown(const QString& salutation)
{
    return {"Hindi", "Hindi", HindiPrompt, salutation, "Hindi"};
}

QStringList latinShown(const QString& salutation)
{
    return {"Latin", "Latin", LatinSalutations[0], salutation, "Latin"};
}

// The directory of the Search window's tests, and a Latin record in a Hindi state: its name, its
// city and its state alone, with the Kruti Dev salutation an older version wrote over it, read as
// Kruti Dev; its address tells otherwise.
void fillMixed(TestDatabase& db)
{
    fillDirectory(db);
    // The PIN 226010 lets the Find window's test reach this record by typing 2260, together with
    // record 1.
    db.addRecord(
        {{"Id", 9}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "RAM "}, {"Addres", "MAIN ROAD NEAR TEMPLE "}, {"City", "- "},
            {"State", "mRrj izns'k "}, {"Dist", "- "}, {"Pin", 226010.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 0.0}});
    // The reverse case: Kruti Dev texts under the state DELHI. This gives that state a Hindi line
    // and a Hindi city beside its Latin ones.
    db.addRecord(
        {{"Id", 7}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "lqjs'k "}, {"Addres", "xyh ua- 4 "}, {"City", "Nrjiqj "},
            {"State", "DELHI "}, {"Dist", "Nrjiqj "}, {"Pin", 0.0}, {"Std", 0.0}, {"Phone", 0.0}, {"Mob", 0.0}});
}

// Each line's serial number and whether it is drawn in the Kruti Dev font; a Latin line must be
// in the list's Latin font, and every line as tall as its font.
QMap<qint64, bool> lineLooks(const QAbstractItemView& view, const std::function<qint64(int)>& serialNumberOf)
{
    // Keyed by serial number, so the order of the lines does not matter to the callers; two lines
    // with the same number would become one entry.
    QMap<qint64, bool> looks;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QFont font = shown::rowFont(view, row);
        // A Latin line may be in Arial or in the family of its window, since the browse list and
        // the Find window's list share this check.
        if (!isHindi(font) && font.family() != QLatin1String("Arial")
            && font.family() != view.window()->font().family())
            QTest::qFail(
                qPrintable(QStringLiteral("line %1 is drawn in %2").arg(row).arg(font.family())), __FILE__, __LINE__);
        // Compares the row's height with that of the line's own font, so a row sized for another,
        // smaller font is noticed.
        if (view.visualRect(view.model()->index(row, 0)).height() < QFontMetrics(font).height())
            QTest::qFail(qPrintable(QStringLiteral("line %1 is cut").arg(row)), __FILE__, __LINE__);
        looks.insert(serialNumberOf(row), isHindi(font));
    }
    return looks;
}

QMap<qint64, bool> browseLooks(const SearchWindow& w)
{
    const auto* list = w.control<ui::ListBox>("List_month");
    // The serial number is read from the first 12 characters. Text that is no number gives 0, a
    // key that no expectation holds.
    return lineLooks(*list, [list](int row) { return list->line(row).left(12).trimmed().toLongLong(); });
}

QVariantMap record(TestDatabase& db, int serialNumber)
{
    // A number without a record gives an empty map, whose fields read as empty strings and fail
    // the callers' comparisons.
    return db.rows(QStringLiteral("SELECT * FROM MstReco WHERE Id = ?"), {serialNumber}).value(0);
}

} // namespace

Q_DECLARE_METATYPE(hindi::Script)

class TestScriptFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browseListDrawsEachLineInItsRecordsFont_data();
    void browseListDrawsEachLineInItsRecordsFont();
    void statesAndCitiesAreDrawnInTheirOwnFont();
    void findWindowDrawsEachLineInItsRecordsFont_data();
    void findWindowDrawsEachLineInItsRecordsFont();
    void suggestionsAreDrawnInTheirValuesFont_data();
    void suggestionsAreDrawnInTheirValuesFont();
    void nextAndPreviousShowEachRecordInItsFont();
    void everyWayOfShowingARecordUsesItsFont_data();
    void everyWayOfShowingARecordUsesItsFont();
    void theLabelSwitchesTheShownRecord();
    void anEmptyFormIsHindi_data();
    void anEmptyFormIsHindi();
    void theNewestRecordIsDrawnInItsFont();
    void updatingKeepsTheRecordsScript_data();
    void updatingKeepsTheRecordsScript();
};

void TestScriptFonts::browseListDrawsEachLineInItsRecordsFont_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QList<qint64>>("hindiLines");
    QTest::addColumn<QList<qint64>>("latinLines");
    // Records 1 and 3 are Hindi; record 9 is the Latin one that fillMixed puts in this state.
    QTest::newRow("a Hindi state with a Latin record") << "mRrj izns'k "
                                                       << "" << QList<qint64>{1, 3} << QList<qint64>{9};
    QTest::newRow("a Latin state with a Hindi record") << "DELHI "
                                                       << "" << QList<qint64>{7} << QList<qint64>{2, 40000};
    QTest::newRow("narrowed to a Latin city") << "DELHI "
                                              << "NEW DELHI " << QList<qint64>{} << QList<qint64>{2, 40000};
    QTest::newRow("narrowed to a Hindi city") << "DELHI "
                                              << "Nrjiqj " << QList<qint64>{7} << QList<qint64>{};
}

void TestScriptFonts::browseListDrawsEachLineInItsRecordsFont()
{
    QFETCH(QString, state);
    QFETCH(QString, city);
    QFETCH(QList<qint64>, hindiLines);
    QFETCH(QList<qint64>, latinLines);
    SearchWindow w(fillMixed);
    // Looked up by text because the position depends on the data. The trailing space belongs to
    // the item; without it indexOf would give -1.
    w.choose("cmbState", int(w.items("cmbState").indexOf(state)));
    if (!city.isEmpty())
        w.choose("CmbCity", int(w.items("CmbCity").indexOf(city)));
    // Both lists go into one map, so the comparison also fails on a line that is missing or one
    // that should not be listed.
    QMap<qint64, bool> expected;
    for (qint64 serialNumber : hindiLines)
        expected.insert(serialNumber, true);
    for (qint64 serialNumber : latinLines)
        expected.insert(serialNumber, false);
    QCOMPARE(browseLooks(w), expected);
}

void TestScriptFonts::statesAndCitiesAreDrawnInTheirOwnFont()
{
    SearchWindow w(fillMixed);
    const auto* states = w.control<ui::ComboBox>("cmbState");
    QMap<QString, bool> looks;
    for (int i = 0; i < states->listCount(); ++i)
        looks.insert(states->itemText(i), isHindi(shown::rowFont(*states->view(), i)));
    // The prompt counts as Hindi; the two states are judged by their own letters, not by the
    // records in them.
    QCOMPARE(looks, (QMap<QString, bool>{{HindiPrompt, true}, {"DELHI ", false}, {"mRrj izns'k ", true}}));
    // Nothing is chosen yet, so the closed box shows the prompt and has its font.
    QVERIFY(isHindi(states->font()));
    w.choose("cmbState", int(w.items("cmbState").indexOf("DELHI ")));
    QVERIFY(!isHindi(states->font()));
    // Read after the state is chosen, because the expected cities are those of DELHI: one Latin
    // and one Hindi.
    const auto* cities = w.control<ui::ComboBox>("CmbCity");
    looks.clear();
    for (int i = 0; i < cities->listCount(); ++i)
        looks.insert(cities->itemText(i), isHindi(shown::rowFont(*cities->view(), i)));
    QCOMPARE(looks, (QMap<QString, bool>{{HindiPrompt, true}, {"NEW DELHI ", false}, {"Nrjiqj ", true}}));
    w.choose("CmbCity", int(w.items("CmbCity").indexOf("Nrjiqj ")));
    QVERIFY(isHindi(cities->font()));
    // Goes back to a Hindi state, since a box that could just turn Latin would have passed so far.
    w.choose("cmbState", int(w.items("cmbState").indexOf("mRrj izns'k ")));
    QVERIFY(isHindi(states->font()));
}

void TestScriptFonts::findWindowDrawsEachLineInItsRecordsFont_data()
{
    QTest::addColumn<bool>("hindiMode");
    QTest::newRow("Latin mode") << false;
    QTest::newRow("Hindi mode") << true;
}

void TestScriptFonts::findWindowDrawsEachLineInItsRecordsFont()
{
    QFETCH(bool, hindiMode);
    SearchWindow w(fillMixed);
    // Ctrl+F is sent to the number box of the Search window and must open the Find window, which
    // findWindow then looks for.
    QTest::keyClick(w.control("TxtGoTo"), Qt::Key_F, Qt::ControlModifier);
    FrmFind* find = findWindow();
    QVERIFY(find);
    if (hindiMode)
        QTest::keyClick(find, Qt::Key_H, Qt::AltModifier);
    // Waits, with events being handled, until the check box agrees with the mode; in Latin mode it
    // may agree at once.
    QTRY_COMPARE(find->findChild<QCheckBox*>(QStringLiteral("ChkHindi"))->isChecked(), hindiMode);
    // The PIN numbers of a Hindi and a Latin record begin alike.
    QTest::keyClicks(find->findChild<QWidget*>(QStringLiteral("TxtFind")), QStringLiteral("2260"));
    const auto* list = find->findChild<QTreeView*>(QStringLiteral("LstFound"));
    const QMap<qint64, bool> looks
        = lineLooks(*list, [list](int row) { return list->model()->index(row, 0).data().toLongLong(); });
    // The same map is expected in both modes: the font of a line follows its record, not the mode
    // chosen for typing.
    QCOMPARE(looks, (QMap<qint64, bool>{{1, true}, {9, false}}));
    find->close();
}

void TestScriptFonts::suggestionsAreDrawnInTheirValuesFont_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("hindiValues");
    QTest::addColumn<QStringList>("latinValues");
    // N begins both Nrjiqj and NEW DELHI, so one letter brings up a value of either script. The
    // values are expected without the trailing space they are stored with.
    QTest::newRow("City") << "TxtCity"
                          << "N"
                          << "LstVwEdCd" << QStringList{"Nrjiqj"} << QStringList{"NEW DELHI"};
    QTest::newRow("State, every value") << "TxtState"
                                        << "%"
                                        << "LstViewState" << QStringList{"mRrj izns'k"} << QStringList{"DELHI"};
}

void TestScriptFonts::suggestionsAreDrawnInTheirValuesFont()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, list);
    QFETCH(QStringList, hindiValues);
    QFETCH(QStringList, latinValues);
    SearchWindow w(fillMixed);
    w.type(qPrintable(box), typed);
    const auto* entries = w.control<ui::ListView>(qPrintable(list));
    QStringList hindi;
    QStringList latin;
    // Rows count from 0 but entries from 1, so row 0 is entry 1. The font alone decides which list
    // a value joins, so a wrongly drawn value turns up in the wrong one.
    for (int i = 0; i < entries->entryCount(); ++i)
        (isHindi(shown::rowFont(*entries, i)) ? hindi : latin).append(entries->subItem(i + 1));
    QCOMPARE(hindi, hindiValues);
    QCOMPARE(latin, latinValues);
    // Picking a value keeps the box's own font.
    QTest::keyClick(w.control(qPrintable(box)), Qt::Key_Down);
    // Return goes to whichever widget has the focus after Down, not to the box by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // No record is shown, so the form is Hindi and must stay so whatever the script of the value
    // picked.
    QVERIFY(isHindi(w.control(qPrintable(box))->font()));
}

void TestScriptFonts::nextAndPreviousShowEachRecordInItsFont()
{
    SearchWindow w(fillMixed);
    w.lookUp(QStringLiteral("1"));
    QCOMPARE(scriptShown(w), hindiShown("Jh"));
    // Kept to compare with when the walk 1, 2, 3, 2, 1 comes back to the first record.
    const QString hindiName = w.box("TxtName")->text();
    w.click("CmdNext");
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("RAM LAL "));
    QCOMPARE(scriptShown(w), latinShown("MRS."));
    // Compares the whole list, so that a new prompt above the old salutations would not pass.
    QCOMPARE(w.items("CmbInit"), LatinSalutations);
    w.click("CmdNext");
    // Record 3's salutation is in neither list: the prompt shows.
    QCOMPARE(scriptShown(w), hindiShown(HindiPrompt));
    // Going back switches Hindi to Latin and then Latin to Hindi, so Previous is tried in both
    // directions as Next was.
    w.click("CmdPrev");
    QCOMPARE(scriptShown(w), latinShown("MRS."));
    w.click("CmdPrev");
    QCOMPARE(w.box("TxtName")->text(), hindiName);
    QCOMPARE(scriptShown(w), hindiShown("Jh"));
    // E-mail and web site stay Latin throughout.
    QVERIFY(!isHindi(w.control("TxtEmail")->font()));
    QVERIFY(!isHindi(w.control("TxtWeb")->font()));
}

void TestScriptFonts::everyWayOfShowingARecordUsesItsFont_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("serialNumber");
    QTest::addColumn<QString>("look");
    // Two records and three ways make six rows. Both records are in the state mRrj izns'k, so the
    // browse case can choose the same state for either.
    for (const auto& [serialNumber, look] : {std::pair{9, "Latin"}, std::pair{3, "Hindi"}}) {
        for (const char* way : {"Find", "a browse line", "the Find window"})
            QTest::addRow("%s, record %d", way, serialNumber) << QString::fromLatin1(way) << serialNumber << look;
    }
}

void TestScriptFonts::everyWayOfShowingARecordUsesItsFont()
{
    QFETCH(QString, way);
    QFETCH(int, serialNumber);
    QFETCH(QString, look);
    SearchWindow w(fillMixed);
    // Shown first in the other script, so that each way has to switch.
    w.lookUp(look == QLatin1String("Latin") ? QStringLiteral("1") : QStringLiteral("2"));
    // Without this check a way that leaves the fonts alone could pass.
    QVERIFY(boxesLook(w) != look);
    if (way == QLatin1String("Find")) {
        w.lookUp(QString::number(serialNumber));
    } else if (way == QLatin1String("a browse line")) {
        w.choose("cmbState", int(w.items("cmbState").indexOf("mRrj izns'k ")));
        auto* list = w.control<ui::ListBox>("List_month");
        // The expression has to match the whole line, so for record 3 a line beginning with 13 is
        // not taken.
        const int row = int(w.lines().indexOf(QRegularExpression(QStringLiteral("%1 .*").arg(serialNumber))));
        QVERIFY2(row >= 0, qPrintable(w.lines().join(u'|')));
        list->setFocus();
        // An item view takes its mouse events on the viewport, and visualRect is given in the
        // viewport's coordinates.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    } else {
        QTest::keyClick(w.control("TxtGoTo"), Qt::Key_F, Qt::ControlModifier);
        FrmFind* find = findWindow();
        QVERIFY(find);
        QTest::keyClicks(find->findChild<QWidget*>(QStringLiteral("TxtFind")), QString::number(serialNumber));
        QTest::keyClick(find->findChild<QWidget*>(QStringLiteral("TxtFind")), Qt::Key_Return);
        find->close();
    }
    // The number is checked before the look, so a way that showed no other record is not mistaken
    // for one with a wrong font.
    QCOMPARE(w.box("TxtGoTo")->text(), QString::number(serialNumber));
    QCOMPARE(boxesLook(w), look);
    QCOMPARE(w.control<QLabel>("LblScript")->text(), look);
}

void TestScriptFonts::theLabelSwitchesTheShownRecord()
{
    SearchWindow w(fillMixed);
    w.lookUp(QStringLiteral("2"));
    // MRS. is item 2 of the Latin list; the click must choose the item at the same place in the
    // Hindi list, which is Jherh.
    QCOMPARE(scriptShown(w), latinShown("MRS."));
    auto* label = w.control<QLabel>("LblScript");
    QTest::mouseClick(label, Qt::LeftButton);
    // The same salutation, now in the Hindi list; the texts as they were.
    QCOMPARE(scriptShown(w), hindiShown("Jherh"));
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("RAM LAL "));
    // Typing keeps the font the box shows.
    w.retype("TxtName", QStringLiteral("jke"));
    QCOMPARE(boxesLook(w), QStringLiteral("Hindi"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(scriptShown(w), latinShown("MRS."));
    // The text typed while the boxes were Hindi has to survive the switch back to Latin unchanged.
    QCOMPARE(w.box("TxtName")->text(), QStringLiteral("jke"));
    // The switch is for the record shown: the next one shows in its own script.
    QTest::mouseClick(label, Qt::LeftButton);
    w.click("CmdNext");
    QCOMPARE(boxesLook(w), QStringLiteral("Hindi"));
    w.click("CmdPrev");
    // Record 2 was not updated, so coming back to it drops the switch made by the label and shows
    // its stored script.
    QCOMPARE(scriptShown(w), latinShown("MRS."));
    QVERIFY(w.dialogs.shown().isEmpty());
    // Updated in the font switched to, it is shown so again, with the salutation of that list.
    QTest::mouseClick(label, Qt::LeftButton);
    w.click("CmdUpdate");
    QCOMPARE(w.dialogs.last().text, QStringLiteral("Record Updated Sucesfully !!"));
    QCOMPARE(scriptShown(w), hindiShown("Jherh"));
    // Read from the database, because the form alone would not show that Jherh has replaced MRS.
    // in the record.
    QCOMPARE(record(w.db, 2).value("Init").toString(), QStringLiteral("Jherh"));
}

void TestScriptFonts::anEmptyFormIsHindi_data()
{
    QTest::addColumn<QString>("how");
    // A category chosen while a record is shown offers Update, not Save.
    QTest::addColumn<bool>("saveOffered");
    QTest::newRow("at start") << "start" << true;
    QTest::newRow("after a category choice") << "category" << false;
    QTest::newRow("after a save") << "save" << true;
    QTest::newRow("after Next finds nothing") << "next" << true;
}

void TestScriptFonts::anEmptyFormIsHindi()
{
    QFETCH(QString, how);
    QFETCH(bool, saveOffered);
    SearchWindow w(fillMixed);
    // The other rows first show a Latin record, so that the empty form has to turn back to Hindi.
    // 40000 is also the highest number, which leaves Next nothing to find.
    if (how != QLatin1String("start")) {
        w.lookUp(QStringLiteral("40000"));
        QCOMPARE(scriptShown(w), latinShown("MR."));
    }
    if (how == QLatin1String("category")) {
        w.choose("cmbCategory1", 1);
    } else if (how == QLatin1String("save")) {
        // A number no record has keeps the Latin record shown, which Save stores anew as it is.
        w.lookUp(QStringLiteral("12"));
        QCOMPARE(scriptShown(w), latinShown("MR."));
        // The same record again: saved anyway.
        w.dialogs.answerNext(ui::Answer::Yes);
        // The answer must be waiting before this click, because the question comes up while the
        // click is being handled.
        w.click("Comm_Save");
        // The new number is one above the highest, 40000, although fillMixed added records 9 and 7
        // later.
        const QVariantMap saved = record(w.db, 40001);
        QCOMPARE(saved.value("Init").toString(), QStringLiteral("MR."));
        QCOMPARE(storedScript(saved), hindi::Script::Latin);
    } else if (how == QLatin1String("next")) {
        w.click("CmdNext");
        QCOMPARE(w.dialogs.last().text, QStringLiteral("Record Not Found !"));
    }
    QCOMPARE(w.box("TxtName")->text(), QString());
    QCOMPARE(scriptShown(w), hindiShown(HindiPrompt));
    // After a category choice the form offers no Save, so the rest does not apply to that row.
    if (!saveOffered)
        return;
    // A new record typed there is Hindi, as before.
    w.choose("CmbInit", 1);
    for (const char* name : {"TxtName", "TxtAdd", "TxtCity"})
        w.type(name, QStringLiteral("jke"));
    w.click("Comm_Save");
    // The bool counts as 0 or 1: in the save row 40001 is already taken by the copy, so this
    // record is 40002.
    const QVariantMap saved = record(w.db, 40001 + (how == QLatin1String("save")));
    QCOMPARE(saved.value("Init").toString(), QStringLiteral("Jh"));
    QCOMPARE(storedScript(saved), hindi::Script::KrutiDev);
}

void TestScriptFonts::theNewestRecordIsDrawnInItsFont()
{
    SearchWindow w(fillMixed);
    const auto* last = w.box("TxtLast");
    // The newest record is the one with the highest number, not the last one added, which was 7.
    // The text is the number, two spaces and the stored name.
    QCOMPARE(last->text(), QStringLiteral("40000  BIG "));
    QCOMPARE(last->font().family(), QStringLiteral("Times New Roman"));
    w.choose("CmbInit", 1);
    for (const char* name : {"TxtName", "TxtAdd", "TxtCity"})
        w.type(name, QStringLiteral("jke"));
    w.click("Comm_Save");
    QCOMPARE(last->text(), QStringLiteral("40001  jke "));
    // The same box showed a Latin name before, so the font has to change along with the text when
    // a save brings a newer record.
    QVERIFY(isHindi(last->font()));
}

void TestScriptFonts::updatingKeepsTheRecordsScript_data()
{
    QTest::addColumn<int>("serialNumber");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("salutation");
    QTest::addColumn<hindi::Script>("script");
    QTest::newRow("a Latin record") << 2 << "Ram Lal Sharma"
                                    << "new delhi"
                                    << "MR." << hindi::Script::Latin;
    // RAM alone can be read as Kruti Dev, so the address, which the update leaves as it was, has
    // to keep this record Latin.
    QTest::newRow("a Latin record read as Kruti Dev by its name alone") << 9 << "RAM"
                                                                        << "lucknow"
                                                                        << "MR." << hindi::Script::Latin;
    QTest::newRow("a Hindi record") << 3 << "lhrk nsoh"
                                    << "vkxjk"
                                    << "Jh" << hindi::Script::KrutiDev;
}

void TestScriptFonts::updatingKeepsTheRecordsScript()
{
    QFETCH(int, serialNumber);
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(QString, salutation);
    QFETCH(hindi::Script, script);
    SearchWindow w(fillMixed);
    const QString look = script == hindi::Script::Latin ? QStringLiteral("Latin") : QStringLiteral("Hindi");
    // Three rounds, because an update that tipped the record into the other script would show just
    // at the next lookup.
    for (int update = 0; update < 3; ++update) {
        w.lookUp(QString::number(serialNumber));
        QCOMPARE(boxesLook(w), look);
        // Chosen after the lookup, since the record's script decides the list: item 1 is MR. for a
        // Latin record and Jh for a Hindi one.
        w.choose("CmbInit", 1);
        w.retype("TxtName", name);
        w.retype("TxtCity", city);
        w.click("CmdUpdate");
        QCOMPARE(w.dialogs.last().text, QStringLiteral("Record Updated Sucesfully !!"));
        const QVariantMap stored = record(w.db, serialNumber);
        QCOMPARE(stored.value("Init").toString(), salutation);
        // The index is 1 in both scripts, so InitId cannot tell them apart; the text in Init does.
        QCOMPARE(stored.value("InitId").toInt(), 1);
        // Ram Lal Sharma must come back in mixed case with one space added, as this window does
        // not turn names into capitals.
        QCOMPARE(stored.value("Nm").toString(), name + u' ');
        QCOMPARE(stored.value("City").toString(), city + u' ');
        QCOMPARE(storedScript(stored), script);
        // Shown again as it was updated.
        QCOMPARE(boxesLook(w), look);
        // The space was not typed, so finding it here means that the box holds the stored form of
        // the name.
        QCOMPARE(w.box("TxtName")->text(), name + u' ');
        QCOMPARE(w.control<ui::ComboBox>("CmbInit")->text(), salutation);
    }
}

QTEST_MAIN(TestScriptFonts)
#include "test_scriptfonts.moc"
