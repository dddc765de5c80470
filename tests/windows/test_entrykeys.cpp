/*
 * Types keys into the boxes of an Entry window and compares the text a box then holds with the
 * text expected. In the table tests a function ending in _data lists the rows and its partner runs
 * once for each row: it opens a new window, finds the box by name, sends the keys through typeKeys
 * and reads the result with textOf. Pasted text goes by the clipboard instead, which the whole
 * program shares, so a test fills it before pasting from it.
 */
#include "support/EntryWindow.h"
#include "ui/TextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

// Types keys one by one: "\b" is Backspace and "\n" Enter. keyClicks can only type ASCII, so
// the other characters go as key events carrying their text, as a keyboard layout sends them.
void typeKeys(QWidget* box, const QString& keys)
{
    // Setting the focus on a box that already has it changes nothing, so a second call goes on at
    // the cursor, or over the selection, that the test has left there.
    box->setFocus();
    // One QChar is one UTF-16 unit, so a key is sent for each unit. A character above U+FFFF would
    // arrive as two halves; the tables hold none.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (c == u'\n')
            QTest::keyClick(box, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClicks(box, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The two kinds of box share no text() that could be called through QWidget, so the kind is found
// by casting. The box must be one of the two, as the second cast is used without a test.
QString textOf(QWidget* box)
{
    if (auto* lines = qobject_cast<ui::MultiLineTextBox*>(box))
        return lines->text();
    return qobject_cast<ui::TextBox*>(box)->text();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot with the same name before the ending.
class TestEntryKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedKeysFollowTheBoxRule_data();
    void typedKeysFollowTheBoxRule();
    void pasteIsNeitherFilteredNorChanged_data();
    void pasteIsNeitherFilteredNorChanged();
    void clipboardKeysWorkInNumberBoxes();
    void typingGoesToTheCursorAndReplacesTheSelection();
    void altGrCharactersFollowTheBoxRule_data();
    void altGrCharactersFollowTheBoxRule();
};

void TestEntryKeys::typedKeysFollowTheBoxRule_data()
{
    // QFETCH finds a column by this name and type, so both must match the variable in the test.
    // The values of a row follow in the order of the columns.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // Capitals: name, address, city.
    QTest::newRow("name: small letters") << "TxtName"
                                         << "ram lal"
                                         << "RAM LAL";
    // These capitals lie 0x20 below their small letters: à is 0xE0 and À is 0xC0.
    QTest::newRow("name: Latin-1 accented letters") << "TxtName"
                                                    << "àéîõüçñøþ"
                                                    << "ÀÉÎÕÜÇÑØÞ";
    // Here the distance differs, so subtracting 0x20 would give the wrong character: in
    // Windows-1252 š is 0x9A and Š 0x8A, while ÿ is 0xFF and Ÿ 0x9F.
    QTest::newRow("name: small letters of 0x80-0x9F") << "TxtName"
                                                      << "šœžÿ"
                                                      << "ŠŒŽŸ";
    // Characters that a general conversion would spoil. Unicode capitals turn ß into the two
    // letters SS and µ into a Greek letter, and ÷ at 0xF7 lies 0x20 above ×, though neither is a
    // letter.
    QTest::newRow("name: no capital to take") << "TxtName"
                                              << "ßµª÷"
                                              << "ßµª÷";
    QTest::newRow("name: capitals, digits, punctuation") << "TxtName"
                                                         << "AB 12,.-/'&()@#€™"
                                                         << "AB 12,.-/'&()@#€™";
    // Backspace takes away the x typed just before it, and the c then follows the b.
    QTest::newRow("name: Backspace") << "TxtName"
                                     << "abx\bc"
                                     << "ABC";
    QTest::newRow("address: Enter starts a line") << "TxtAdd"
                                                  << "12 main rd\nnear gate"
                                                  << "12 MAIN RD\nNEAR GATE";
    // Backspace at the start of the second line joins it to the first, so the b lands right after
    // the a.
    QTest::newRow("address: Backspace over a line break") << "TxtAdd"
                                                          << "a\n\bb"
                                                          << "AB";
    QTest::newRow("city: accented") << "TxtCity"
                                    << "new délhi"
                                    << "NEW DÉLHI";
    // The last two of the 52 letters are dropped; the 50 already in the box stay.
    QTest::newRow("city: limit of 50") << "TxtCity" << QString(52, u'a') << QString(50, u'A');

    // No rule: district and state.
    QTest::newRow("district as typed") << "TxtDist"
                                       << "Agra éšÿ.,/"
                                       << "Agra éšÿ.,/";
    QTest::newRow("state as typed") << "TxtState"
                                    << "uttar Pradesh ñ"
                                    << "uttar Pradesh ñ";

    // Digits: PIN (7), STD (5), phone (9), mobile (10).
    QTest::newRow("pin: letters, full stop, slash swallowed") << "TxtPin"
                                                              << "28a.2/0x01"
                                                              << "282001";
    // The digit boxes pass codes up to 45 and the digits, 48 to 57. Full stop (46), slash (47) and
    // everything from 58 up are swallowed. Space is 32 and so passes, and it counts towards the
    // limit of 7.
    QTest::newRow("pin: space passes") << "TxtPin"
                                       << "282 001"
                                       << "282 001";
    // Backspace has code 8, under 46, and must get through or a wrong digit could not be taken
    // back.
    QTest::newRow("pin: Backspace") << "TxtPin"
                                    << "12\b3"
                                    << "13";
    QTest::newRow("phone: codes 33 to 41 pass") << "TxtPhone"
                                                << "!\"#$%&'()"
                                                << "!\"#$%&'()";
    QTest::newRow("mobile: codes 42 to 45 pass") << "TxtMob"
                                                 << "*+,- 12"
                                                 << "*+,- 12";
    QTest::newRow("phone: codes 58 and above swallowed") << "TxtPhone"
                                                         << ":;<=>?@[\\]^_`{|}~5"
                                                         << "5";
    QTest::newRow("mobile: upper half swallowed") << "TxtMob"
                                                  << "9é€ÿ£ŠÀ8"
                                                  << "98";
    // None of ā, Ω and ж exists in Windows-1252. They must vanish, and not turn into a similar
    // letter or a substitute character.
    QTest::newRow("mobile: outside the code page swallowed") << "TxtMob"
                                                             << "9ā8Ω7ж"
                                                             << "987";
    // Swallowed keys use up no room. Eight digits are typed between the letters, the first seven
    // fill the box and the 8 is dropped.
    QTest::newRow("pin: limit after swallowed keys") << "TxtPin"
                                                     << "1a2b3c4d5e6f7g8"
                                                     << "1234567";
    // The digits that pass are 0, 5, 6, 2, 9 and 1; five fit, so the 1 is lost.
    QTest::newRow("std: limit after swallowed keys") << "TxtStd"
                                                     << "0.5/6x2y9z1"
                                                     << "05629";
    QTest::newRow("mobile: limit after swallowed keys") << "TxtMob"
                                                        << "98a76b54c32d10e9"
                                                        << "9876543210";
    QTest::newRow("last record: read-only") << "TxtLast"
                                            << "ram 12"
                                            << "";
}

void TestEntryKeys::typedKeysFollowTheBoxRule()
{
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    EntryWindow w;
    // The bytes made by toLatin1 live until the end of this statement, which is long enough for
    // the lookup by name.
    QWidget* target = w.control(box.toLatin1().constData());
    typeKeys(target, keys);
    QCOMPARE(textOf(target), expected);
    // A swallowed key or a full box is passed over in silence: no message may appear.
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestEntryKeys::pasteIsNeitherFilteredNorChanged_data()
{
    // A row is played in this order: before is typed, pasted comes from the clipboard, after is
    // typed.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");

    // The keys typed around the paste still follow the rule.
    QTest::newRow("name") << "TxtName"
                          << "a"
                          << "mixed é š"
                          << "b"
                          << "Amixed é šB";
    // The pasted small letters stay small and the line break stays a break, while the a and b
    // typed around them become capitals.
    QTest::newRow("address") << "TxtAdd"
                             << "a"
                             << "o'brien road\nnear gate"
                             << "b"
                             << "Ao'brien road\nnear gateB";
    QTest::newRow("city") << "TxtCity"
                          << ""
                          << "agra"
                          << ""
                          << "agra";
    // The paste enters whole, letters, stop and slash included. Of the typed x2 only the 2 passes,
    // which makes 1a1.b/2, exactly the 7 characters the box holds.
    QTest::newRow("pin") << "TxtPin"
                         << "1"
                         << "a1.b/"
                         << "x2"
                         << "1a1.b/2";
    QTest::newRow("mobile") << "TxtMob"
                            << ""
                            << "ab.c/9é"
                            << ""
                            << "ab.c/9é";
    QTest::newRow("state") << "TxtState"
                           << "u"
                           << "P."
                           << ""
                           << "uP.";
}

void TestEntryKeys::pasteIsNeitherFilteredNorChanged()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    EntryWindow w;
    QWidget* target = w.control(box.toLatin1().constData());
    typeKeys(target, before);
    QGuiApplication::clipboard()->setText(pasted);
    // Ctrl+V is pressed as a real key, so it runs through the same key handling as typed
    // characters. Its code is 22, which the digit boxes let pass.
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    typeKeys(target, after);
    QCOMPARE(textOf(target), expected);
}

// Ctrl+A, Ctrl+C and Ctrl+X have codes below 46 and reach the box.
void TestEntryKeys::clipboardKeysWorkInNumberBoxes()
{
    EntryWindow w;
    ui::TextBox* phone = w.box("TxtPhone");
    typeKeys(phone, QStringLiteral("226-0011"));
    QTest::keyClick(phone, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(phone, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("226-0011"));
    // The cut needs the selection made by Ctrl+A, so the copy in between must leave it standing.
    // It also puts the same number on the clipboard again, for the paste below.
    QTest::keyClick(phone, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(phone->text(), QString());

    ui::TextBox* mobile = w.box("TxtMob");
    mobile->setFocus();
    QTest::keyClick(mobile, Qt::Key_V, Qt::ControlModifier);
    // All 8 characters arrive, the hyphen included, as the box has room for 10.
    QCOMPARE(mobile->text(), QStringLiteral("226-0011"));
}

void TestEntryKeys::typingGoesToTheCursorAndReplacesTheSelection()
{
    EntryWindow w;
    ui::TextBox* name = w.box("TxtName");
    typeKeys(name, QStringLiteral("lal"));
    QTest::keyClick(name, Qt::Key_Home);
    typeKeys(name, QStringLiteral("ram "));
    QCOMPARE(name->text(), QStringLiteral("RAM LAL"));
    // The cursor stands after "RAM ", where the last typing left it, so Shift+End selects just LAL
    // and the next keys replace that word.
    QTest::keyClick(name, Qt::Key_End, Qt::ShiftModifier);
    typeKeys(name, QStringLiteral("sharma"));
    QCOMPARE(name->text(), QStringLiteral("RAM SHARMA"));
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    typeKeys(name, QStringLiteral("x"));
    QCOMPARE(name->text(), QStringLiteral("X"));
    // A single undo takes back both the typed x and the removal of the text it replaced.
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("RAM SHARMA"));
}

void TestEntryKeys::altGrCharactersFollowTheBoxRule_data()
{
    QTest::addColumn<QString>("box");
    // The key is kept as an int in the table and turned back into a Qt::Key when it is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("expected");

    // The expected column holds only what the middle key adds. The test itself puts the 1 and the
    // 2 around it.
    QTest::newRow("mobile: euro sign swallowed") << "TxtMob" << int(Qt::Key_E) << "€"
                                                 << "";
    QTest::newRow("pin: at sign swallowed") << "TxtPin" << int(Qt::Key_Q) << "@"
                                            << "";
    QTest::newRow("name: accented letter in capitals") << "TxtName" << int(Qt::Key_E) << "é"
                                                       << "É";
    QTest::newRow("state: as typed") << "TxtState" << int(Qt::Key_E) << "ë"
                                     << "ë";
}

// Windows reports AltGr as Ctrl+Alt; the character it types is a typed character all the same.
void TestEntryKeys::altGrCharactersFollowTheBoxRule()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, character);
    QFETCH(QString, expected);
    EntryWindow w;
    QWidget* target = w.control(box.toLatin1().constData());
    // Digits pass in each of these boxes, so 1 and 2 frame the tested key: they show where its
    // character went and that the box still takes typing afterwards.
    typeKeys(target, QStringLiteral("1"));
    // The event carries its character along with both modifiers. Were it taken for a shortcut
    // because of them, the É would be missing between the digits.
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), character, Qt::ControlModifier | Qt::AltModifier);
    typeKeys(target, QStringLiteral("2"));
    QCOMPARE(textOf(target), QStringLiteral("1") + expected + QStringLiteral("2"));
}

// Makes the main function that runs the slots. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEntryKeys)
#include "test_entrykeys.moc"
