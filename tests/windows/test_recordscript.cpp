/*
 * Stores one record for each data row by the route that row names, reads it back from MstReco and
 * compares the script storedScript finds in it with the expected one. The Entry, Search and
 * Updated routes work through the windows' own boxes and buttons, so what is judged is the text as
 * the window stored it; the import route writes the row directly. The five texts travel as a
 * QStringList in one fixed order, which the typing, the box names and the unpacking share. A route
 * must have stored its record before newestRecord is called.
 */
#include "support/EntryWindow.h"
#include "support/SearchWindow.h"
#include "support/StoredScript.h"

#include "hindi/RecordScript.h"
#include "ui/TextBox.h"

#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(hindi::Script)

namespace {

// How a record came into the directory.
enum class Made {
    Entry, // typed into the Entry window and saved
    Search, // typed into the Search and Update window and saved
    Updated, // saved in the Entry window, then found and updated in the Search and Update window
    Imported, // stored as an import stores it
};

// Name, address, city, district and state, as typed (or imported).
struct Typed {
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
};

// In the order of textsOf, because typeInto pairs box and text by index.
const char* const Boxes[] = {"TxtName", "TxtAdd", "TxtCity", "TxtDist", "TxtState"};

// The test unpacks typed[0] to typed[4] in this same order, so a change here has to be made there
// and in Boxes too.
QStringList textsOf(const Typed& typed)
{
    return {typed.name, typed.address, typed.city, typed.district, typed.state};
}

// Types key by key. keyClicks types ASCII only: the Windows-1252 upper half goes as key events
// that carry their text, as the operators' keyboard layout sends them.
template <typename Window> void typeInto(const OpenWindow<Window>& w, const Typed& typed)
{
    const QStringList texts = textsOf(typed);
    for (int i = 0; i < 5; ++i) {
        QWidget* box = w.control(Boxes[i]);
        // The keys are sent straight to the box; the focus is moved for the focus events that
        // going from box to box causes.
        box->setFocus();
        for (const QChar c : texts[i]) {
            // In y[kuÅ the k is 0x6B and goes through keyClicks, while Å is 0xC5 and goes as a key
            // event carrying its text.
            if (c.unicode() < 0x80)
                QTest::keyClicks(box, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

QVariantMap newestRecord(TestDatabase& db)
{
    // Newest means the highest Id. On an empty table value(0) gives an empty map, which the test
    // catches before it judges the script.
    return db.rows(QStringLiteral("SELECT * FROM MstReco ORDER BY Id DESC LIMIT 1")).value(0);
}

} // namespace

class TestRecordScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decidesByTheStoredRecord_data();
    void decidesByTheStoredRecord();
};

void TestRecordScript::decidesByTheStoredRecord_data()
{
    QTest::addColumn<int>("made");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("salutation"); // for an imported record
    QTest::addColumn<hindi::Script>("script");
    // The salutation comes last and defaults to empty because just the import route reads it; the
    // windows' routes choose theirs from the list.
    auto row = [](const char* name, Made made, const Typed& typed, hindi::Script script, const char* salutation = "") {
        QTest::newRow(name) << int(made) << textsOf(typed) << QString::fromUtf8(salutation) << script;
    };
    using enum hindi::Script;
    row("Entry window: capitals, state as typed", Made::Entry,
        {"ram lal sharma", "12 gandhi marg", "lucknow", "Lucknow", "Uttar Pradesh"}, Latin);
    row("Entry window: district and state in small letters", Made::Entry,
        {"sita devi", "near shiv mandir", "agra", "agra", "uttar pradesh"}, Latin);
    // The name is stored as KAMAL KISHORE, while the state stays rajasthan in small letters, so
    // the stored record mixes both.
    row("Entry window: words that read as Kruti Dev in small letters", Made::Entry,
        {"kamal kishore", "vikas nagar", "kota", "kota", "rajasthan"}, Latin);
    row("Entry window: punctuation in the address", Made::Entry,
        {"mohammed iqbal", "h.no. 12/3, old city", "aligarh", "", "UP"}, Latin);
    row("Entry window: the least a save takes", Made::Entry, {"x", "y", "z", "", ""}, Latin);
    row("Search window: every text", Made::Search, {"jke yky 'kekZ", "12 xka/kh ekxZ", "y[kuÅ", "y[kuÅ", "mÙkj izns'k"},
        KrutiDev);
    row("Search window: the least a save takes", Made::Search, {"jke", "ekxZ", "vkxjk", "", ""}, KrutiDev);
    // The state is spelled mRrj here, not mÙkj as in other rows, which keeps all five texts below
    // 128.
    row("Search window: no conjunct, no sign above 127", Made::Search,
        {"lhrk nsoh", "fudV eafnj", "vkxjk", "vkxjk", "mRrj izns'k"}, KrutiDev);
    // Å, ã, ¡ and Ù lie above 127, so this row also exercises the key events in typeInto.
    row("Search window: Windows-1252 upper half", Made::Search, {"Å\"kk", "czãiqjh", ">k¡lh", ">k¡lh", "mÙkj izns'k"},
        KrutiDev);
    row("Search window: the aa sign after a letter its one sign", Made::Search, {"jke", "xkao", "jkeuxj", "", ""},
        KrutiDev);
    row("Search window: small letters only", Made::Search, {"eukst frokjh", "xyh ua- 5", "jkaph", "", ""}, KrutiDev);
    row("Entry window, then updated in the Search window", Made::Updated,
        {"ram lal", "main road", "new delhi", "New Delhi", "Delhi"}, Latin);
    row("Entry window, then updated in the Search window: capitals that read as Kruti Dev syllables", Made::Updated,
        {"tom", "jim", "bhuj", "", ""}, Latin);
    row("Entry window, then updated in the Search window, state in small letters", Made::Updated,
        {"geeta", "b-4 sector 12", "noida", "gautam buddh nagar", "uttar pradesh"}, Latin);
    row("imported: Unicode Devanagari", Made::Imported, {"राम लाल", "12 गांधी मार्ग", "लखनऊ", "लखनऊ", "उत्तर प्रदेश"},
        Devanagari, "श्री");
    // The salutation is Latin but the texts are Devanagari, and the expected script follows the
    // texts.
    row("imported: Unicode Devanagari, Latin salutation", Made::Imported,
        {"सीता देवी", "शिव मंदिर के पास", "आगरा", "", ""}, Devanagari, "Mrs.");
    row("imported: Latin in mixed case", Made::Imported,
        {"Ram Lal Sharma", "12 Gandhi Marg", "Lucknow", "Lucknow", "Uttar Pradesh"}, Latin, "Mr.");
    row("imported: Latin in small letters", Made::Imported,
        {"sunil yadav", "laxmi nagar", "delhi", "east delhi", "delhi"}, Latin);
    // An apostrophe also stands in the Kruti Dev izns'k, so the sign alone must not decide the
    // script.
    row("imported: Latin with an apostrophe", Made::Imported,
        {"Joseph D'Souza", "St. Mary's Church Road", "Panaji", "North Goa", "Goa"}, Latin, "Mr.");
}

void TestRecordScript::decidesByTheStoredRecord()
{
    QFETCH(int, made);
    QFETCH(QStringList, typed);
    QFETCH(QString, salutation);
    QFETCH(hindi::Script, script);
    const Typed texts{typed[0], typed[1], typed[2], typed[3], typed[4]};
    // Declared outside the switch because the window and its database end with the braces of their
    // case, while the record is judged afterwards.
    QVariantMap stored;
    switch (Made(made)) {
    case Made::Entry: {
        EntryWindow w;
        w.chooseSalutation(1);
        typeInto(w, texts);
        w.save();
        stored = newestRecord(w.db);
        // Saved as the Entry window saves: the name in capitals, the state as typed.
        QCOMPARE(stored.value("Nm").toString().trimmed(), texts.name.toUpper());
        QCOMPARE(stored.value("State").toString().trimmed(), texts.state);
        break;
    }
    case Made::Search: {
        SearchWindow w;
        // Jherh, a salutation with nothing of its own to tell.
        w.choose("CmbInit", 2);
        typeInto(w, texts);
        w.click("Comm_Save");
        stored = newestRecord(w.db);
        // Compared without toUpper, unlike the Entry window's name: in Kruti Dev a capital is
        // another sign, so the letters must be kept as typed.
        QCOMPARE(stored.value("Nm").toString().trimmed(), texts.name);
        break;
    }
    case Made::Updated: {
        EntryWindow w;
        // The salutation chosen here is the one that the update is later expected to store as MR.
        w.chooseSalutation(1);
        typeInto(w, texts);
        w.save();
        const QString serial = newestRecord(w.db).value("Id").toString();
        w.click("CmdSearchUpdate");
        FrmSearchUpdate* search = nullptr;
        // Keeps the first FrmSearchUpdate among the top-level windows; if the click opened none,
        // search stays null and the check below ends the test.
        for (QWidget* window : QApplication::topLevelWidgets())
            search = search ? search : qobject_cast<FrmSearchUpdate*>(window);
        QVERIFY(search);
        // Declared after w, so the Search window is destroyed before the Entry window and its
        // database, also when a comparison returns early.
        std::unique_ptr<FrmSearchUpdate> closeAtEnd(search);
        search->findChild<ui::TextBox*>(QStringLiteral("TxtGoTo"))->setText(serial);
        // Find has to come before Update, which stores the record being shown.
        QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("CmdFind")), Qt::LeftButton);
        QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("CmdUpdate")), Qt::LeftButton);
        stored = newestRecord(w.db);
        // The update offers a Latin record the Latin salutations, and stores the one shown.
        QCOMPARE(stored.value("Init").toString().trimmed(), QStringLiteral("MR."));
        QCOMPARE(stored.value("Nm").toString().trimmed(), texts.name.toUpper());
        break;
    }
    case Made::Imported: {
        TestDatabase db;
        db.create();
        // The texts go in exactly as the row gives them, without the capitals of the Entry window.
        db.addRecord({{"Id", 1}, {"Init", salutation}, {"InitId", 1}, {"Nm", texts.name}, {"Addres", texts.address},
            {"City", texts.city}, {"Dist", texts.district}, {"State", texts.state}, {"Pin", 0.0}, {"Std", 0.0},
            {"Phone", 0.0}, {"Mob", 0.0}});
        stored = newestRecord(db);
        break;
    }
    }
    // Ends the test here if nothing was stored, so that a failed save is not reported as a wrong
    // script.
    QVERIFY(!stored.isEmpty());
    QCOMPARE(storedScript(stored), script);
}

QTEST_MAIN(TestRecordScript)
#include "test_recordscript.moc"
