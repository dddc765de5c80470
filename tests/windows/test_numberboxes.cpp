/*
 * Checks how the Entry and Search windows treat a number that is too long for its box to show. One
 * table of cases feeds the save and update tests through addNumberCases, and a row carries either
 * the exact refusal or the value the database must hold afterwards. A test fills a window over the
 * directory made by fillDirectory, enters the text, presses the button and then reads the dialogs,
 * the focus and the MstReco table. Two further tests fix the order of refusals: a missing city or
 * serial number is reported ahead of the misfit number.
 */
#include "data/Conversions.h"
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <type_traits>

namespace {
enum class Window { Entry, Search };
} // namespace

// Lets Window be a test data column. The macro has to stand at global scope, so the unnamed
// namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(Window)

namespace {

// A number put into a box, and either the refusal it gets or the value stored.
struct NumberCase {
    const char* box;
    // Goes into the SELECT text through arg(), since a column name cannot be a bound value.
    const char* column;
    const char* text;
    const char* refusal; // empty: taken
    // Read only when refusal is empty; the refused rows carry 0 as a filler.
    double stored;
};

// What counts is the length of the number written out, not of the text typed: 1e10 is four
// characters in the box but 11 digits as 10000000000, too many for 7. 9.99e6 becomes 9990000 and
// fills the 7 exactly. The message says digits for a plain whole number and characters once a
// sign, point or exponent is counted.
const NumberCase Cases[] = {
    {"TxtPin", "Pin", "1e10", "The PinCode does not fit in its box: 10000000000 has 11 digits, the box shows 7.", 0},
    {"TxtPin", "Pin", "1e999",
        "The PinCode does not fit in its box: 1.79769313486232E+308 has 21 characters, the box shows 7.", 0},
    {"TxtPin", "Pin", "-1e6", "The PinCode does not fit in its box: -1000000 has 8 characters, the box shows 7.", 0},
    {"TxtPin", "Pin", "1.23e-5", "The PinCode does not fit in its box: 1.23E-05 has 8 characters, the box shows 7.", 0},
    {"TxtStd", "Std", "1e5", "The STD Code does not fit in its box: 100000 has 6 digits, the box shows 5.", 0},
    {"TxtPhone", "Phone", "1e9", "The Phone does not fit in its box: 1000000000 has 10 digits, the box shows 9.", 0},
    {"TxtMob", "Mob", "1e10", "The Mobile does not fit in its box: 10000000000 has 11 digits, the box shows 10.", 0},
    {"TxtPin", "Pin", "226001", "", 226001},
    {"TxtPin", "Pin", "9.99e6", "", 9990000},
    {"TxtPin", "Pin", "1.5e-7", "", 1.5e-7},
    {"TxtPin", "Pin", "", "", 0},
    {"TxtStd", "Std", "1e4", "", 10000},
    {"TxtPhone", "Phone", "12abc", "", 12},
    {"TxtMob", "Mob", "9876543210", "", 9876543210},
    {"TxtMob", "Mob", "9.9e9", "", 9900000000},
};

// One row per case in each window given.
void addNumberCases(std::initializer_list<Window> windows)
{
    // The values streamed into a row below must follow this column order and these types, and
    // QFETCH finds them by these names.
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("stored");
    for (const Window window : windows) {
        for (const NumberCase& c : Cases) {
            // A row is named like "Entry, TxtPin 1e10"; the word empty stands in for an empty text
            // so that the name still tells the case.
            QTest::addRow("%s, %s %s", window == Window::Entry ? "Entry" : "Search", c.box, *c.text ? c.text : "empty")
                << window << QByteArray(c.box) << QString::fromLatin1(c.column) << QString::fromLatin1(c.text)
                << QString::fromLatin1(c.refusal) << c.stored;
        }
    }
}

// Puts the text into an emptied box as an operator does: typed in the Search window, pasted
// in the Entry window, whose number boxes drop the letters typed.
template <typename W> void enter(const W& w, const char* box, const QString& text)
{
    w.box(box)->clear();
    if constexpr (std::is_same_v<W, EntryWindow>) {
        // Replaces whatever the clipboard held. Ctrl+V then brings in texts such as 1e10 with
        // their letter.
        QGuiApplication::clipboard()->setText(text);
        w.control(box)->setFocus();
        QTest::keyClick(w.control(box), Qt::Key_V, Qt::ControlModifier);
    } else {
        w.type(box, text);
    }
}

// The least a save takes in each window: a salutation, a name, an address and a city.
void fillLeastEntry(const EntryWindow& w, const QString& city = QStringLiteral("AGRA"))
{
    w.chooseSalutation(1);
    w.type("TxtName", QStringLiteral("RAM"));
    w.type("TxtAdd", QStringLiteral("MAIN ROAD"));
    w.type("TxtCity", city);
}

// Overloaded on the window type, as save is below, so that the templates and the generic lambda
// can call one name for either window.
void fillLeastEntry(const SearchWindow& w, const QString& city = QStringLiteral("vkxjk"))
{
    w.choose("CmbInit", 1);
    w.type("TxtName", QStringLiteral("jke"));
    w.type("TxtAdd", QStringLiteral("ekxZ"));
    w.type("TxtCity", city);
}

void save(const EntryWindow& w)
{
    w.save();
}

void save(const SearchWindow& w)
{
    w.click("Comm_Save");
}

ui::Icon refusalIcon(Window window)
{
    return window == Window::Entry ? ui::Icon::Information : ui::Icon::Critical;
}

// The directory starts with 5 records, so 5 after a save means nothing was added and 6 means one
// was.
int recordCount(TestDatabase& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt();
}

// Fetches the current row itself, so it must be called from a running data-driven test. A failed
// QCOMPARE returns from this function alone, which is why the caller does nothing after it.
template <typename W> void checkSave(Window window)
{
    QFETCH(QByteArray, box);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    W w(fillDirectory);
    fillLeastEntry(w);
    enter(w, box.constData(), text);
    // Makes sure the text arrived whole: if the box had dropped the e of 1e10, the rest would test
    // another number.
    QCOMPARE(w.box(box.constData())->text(), text);
    // The directory holds a record of the same name and city: saved anyway.
    w.dialogs.answerNext(ui::Answer::Yes);
    save(w);

    if (!refusal.isEmpty()) {
        // The whole list is compared, so the refusal must be the one dialog shown: the question
        // answered above must not come up before it.
        QCOMPARE(w.dialogs.texts(), QStringList{refusal});
        QCOMPARE(w.dialogs.last().icon, refusalIcon(window));
        QCOMPARE(w.focused(), QString::fromLatin1(box));
        QCOMPARE(w.box(box.constData())->text(), text);
        QCOMPARE(recordCount(w.db), 5);
        return;
    }
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Save !!"));
    QCOMPARE(recordCount(w.db), 6);
    // 40001 is the serial number the first record added to this directory gets.
    const QVariant value = w.db.scalar(QStringLiteral("SELECT %1 FROM MstReco WHERE Id = 40001").arg(column));
    QCOMPARE(value.toDouble(), stored);
}

} // namespace

class TestNumberBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveRefusesANumberItsBoxCannotShow_data();
    void saveRefusesANumberItsBoxCannotShow();
    void saveRefusesAnIncompleteEntryFirst_data();
    void saveRefusesAnIncompleteEntryFirst();
    void updateRefusesANumberItsBoxCannotShow_data();
    void updateRefusesANumberItsBoxCannotShow();
    void updateAsksForTheSerialNumberFirst();
};

void TestNumberBoxes::saveRefusesANumberItsBoxCannotShow_data()
{
    addNumberCases({Window::Entry, Window::Search});
}

void TestNumberBoxes::saveRefusesANumberItsBoxCannotShow()
{
    QFETCH(Window, window);
    if (window == Window::Entry)
        checkSave<EntryWindow>(window);
    else
        checkSave<SearchWindow>(window);
}

void TestNumberBoxes::saveRefusesAnIncompleteEntryFirst_data()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("Entry") << Window::Entry;
    QTest::newRow("Search") << Window::Search;
}

// City Blank is the last of the entry's refusals: a number refused before it would show here.
void TestNumberBoxes::saveRefusesAnIncompleteEntryFirst()
{
    QFETCH(Window, window);
    // Takes the window as auto&& because each call below passes a temporary, which lives until the
    // call ends.
    auto check = [window](auto&& w) {
        fillLeastEntry(w, QString());
        enter(w, "TxtPin", QStringLiteral("1e10"));
        save(w);
        QCOMPARE(w.dialogs.texts(), QStringList{"City Blank"});
        QCOMPARE(w.dialogs.last().icon, refusalIcon(window));
        QCOMPARE(w.focused(), QStringLiteral("TxtCity"));
        QCOMPARE(recordCount(w.db), 5);
    };
    if (window == Window::Entry)
        check(EntryWindow(fillDirectory));
    else
        check(SearchWindow(fillDirectory));
}

void TestNumberBoxes::updateRefusesANumberItsBoxCannotShow_data()
{
    addNumberCases({Window::Search});
}

void TestNumberBoxes::updateRefusesANumberItsBoxCannotShow()
{
    QFETCH(QByteArray, box);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    const QString recordOne = QStringLiteral("SELECT * FROM MstReco WHERE Id = 1");
    SearchWindow w(fillDirectory);
    // The whole row is kept, taken before anything is entered, so that a refused update which had
    // already written the new name would show as a difference.
    const QVariantMap before = w.db.rows(recordOne).value(0);
    w.lookUp(QStringLiteral("1"));
    w.retype("TxtName", QStringLiteral("u;k uke"));
    enter(w, box.constData(), text);
    w.click("CmdUpdate");

    if (!refusal.isEmpty()) {
        QCOMPARE(w.dialogs.texts(), QStringList{refusal});
        QCOMPARE(w.dialogs.last().icon, ui::Icon::Critical);
        QCOMPARE(w.focused(), QString::fromLatin1(box));
        QCOMPARE(w.box(box.constData())->text(), text);
        QCOMPARE(w.db.rows(recordOne).value(0), before);
        return;
    }
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Updated Sucesfully !!"));
    const QString value = QStringLiteral("SELECT %1 FROM MstReco WHERE Id = 1").arg(column);
    QCOMPARE(w.db.scalar(value).toDouble(), stored);
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 1")).toString(), QStringLiteral("u;k uke "));

    // Found again, the box shows the number whole, and another update keeps it.
    w.dialogs.clear();
    w.lookUp(QStringLiteral("1"));
    // The expected text is made from the stored value, not from what was entered: 12abc was stored
    // as 12 and comes back as 12.
    QCOMPARE(w.box(box.constData())->text(), NumberText(stored));
    w.click("CmdUpdate");
    QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Record Updated Sucesfully !!"));
    QCOMPARE(w.db.scalar(value).toDouble(), stored);
}

void TestNumberBoxes::updateAsksForTheSerialNumberFirst()
{
    SearchWindow w(fillDirectory);
    w.lookUp(QStringLiteral("1"));
    enter(w, "TxtPin", QStringLiteral("1e10"));
    // The record stays on show with its misfit Pin, but the update no longer has a serial number
    // to go by.
    w.box("TxtGoTo")->clear();
    w.click("CmdUpdate");
    QCOMPARE(w.dialogs.texts(), QStringList{"Enter No."});
    QCOMPARE(w.focused(), QStringLiteral("TxtGoTo"));
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Pin FROM MstReco WHERE Id = 1")).toDouble(), 226001.0);
}

QTEST_MAIN(TestNumberBoxes)
#include "test_numberboxes.moc"
