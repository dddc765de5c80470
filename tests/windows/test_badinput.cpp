/*
 * Sends awkward text through the windows into the directory and compares what is stored and shown
 * with what went in. The data-driven test pastes one text into all the boxes of the Search window,
 * saves, reads the row with SQL, then looks the record up again. Two further tests cover a very
 * long address and the Entry window. The expected values follow the windows' own storing rule:
 * outer spaces trimmed, then one space added.
 */
#include "data/Conversions.h"
#include "support/EntryWindow.h"
#include "support/Paste.h"
#include "support/SearchWindow.h"
#include "ui/ComboBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

// The address box is left out because it has several lines and takes the text uncut, so it is
// pasted and compared apart.
const char* const OneLineBoxes[] = {"TxtName", "TxtCity", "TxtDist", "TxtState", "TxtEmail", "TxtWeb"};

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storesAndShowsBackExactly_data();
    void storesAndShowsBackExactly();
    void takesAMegabyteAddress();
    void entryWindowKeepsPastedText();
};

void TestBadInput::storesAndShowsBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophes") << "O'Brien's 'x'";
    QTest::newRow("quotes") << "\"quoted\" `back`";
    QTest::newRow("like wildcards") << "100% _x_ [a]";
    QTest::newRow("backslashes") << "C:\\a\\b \\' \\\\";
    QTest::newRow("sql") << "x'); DROP TABLE MstReco; --";
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // joined, \x1b and b would be read as one escape.
    QTest::newRow("control characters") << QString::fromUtf8("a\x01\x07\x1b"
                                                             "b\tc");
    QTest::newRow("devanagari unicode") << QString::fromUtf8("राम लाल");
    QTest::newRow("emoji") << QString::fromUtf8("📞 ☎ 😀");
    QTest::newRow("kruti dev") << "%& PkqU® &% Øek¡d-";
    // 49 letters and an emoji of two UTF-16 units make 51. Cutting one unit would leave half the
    // emoji, so the whole of it goes and 49 remain.
    QTest::newRow("emoji at the length limit") << QString(49, u'x') + QString::fromUtf8("😀");
}

void TestBadInput::storesAndShowsBackExactly()
{
    QFETCH(QString, text);
    SearchWindow w(fillDirectory);
    w.choose("CmbInit", 1);
    for (const char* box : OneLineBoxes)
        paste(w, box, text);
    paste(w, "TxtAdd", text);
    // A one-line box takes 50 characters and never half of one.
    QString taken = text;
    while (taken.size() > 50)
        taken.chop(taken.at(taken.size() - 1).isLowSurrogate() ? 2 : 1);
    for (const char* box : OneLineBoxes)
        QCOMPARE(w.box(box)->text(), taken);
    w.click("Comm_Save");
    QCOMPARE(w.dialogs.texts(), (QStringList{"Are You Want To Sure ?", "Record Save !!"}));

    const QVariantMap r = w.db.rows(QStringLiteral("SELECT * FROM MstReco WHERE Id = 40001")).value(0);
    const QString stored = TrimSpaces(taken) + u' ';
    for (const char* column : {"Nm", "City", "Dist", "State", "email", "webside"})
        QCOMPARE(r.value(column).toString(), stored);
    QCOMPARE(r.value("Addres").toString(), TrimSpaces(text) + u' ');
    // Six counts the record just saved. Text run as SQL instead of stored would show here, as in
    // the case that tries to drop this table.
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT count(*) FROM MstReco")).toInt(), 6);

    w.lookUp(QStringLiteral("40001"));
    QCOMPARE(w.box("TxtName")->text(), stored);
    // The e-mail box shows its text without the added space, though the column holds it; the name
    // and address boxes show it.
    QCOMPARE(w.box("TxtEmail")->text(), TrimSpaces(taken));
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), TrimSpaces(text) + u' ');

    // Found again through the browse list and the suggestions, the query unchanged by the text.
    w.dialogs.clear();
    w.box("TxtCity")->setText(TrimSpaces(taken));
    QTest::keyClick(w.control("TxtCity"), Qt::Key_End);
    QVERIFY(!w.control("FrmSendNm")->isHidden());
    QVERIFY(w.dialogs.shown().isEmpty());
}

void TestBadInput::takesAMegabyteAddress()
{
    SearchWindow w(fillDirectory);
    QString address;
    // Stops at the first line that reaches 1,048,576 UTF-16 units. The number at the head makes
    // each line different, so a lost or repeated one would show. The address ends in a newline,
    // which must survive in front of the added space.
    for (int line = 0; address.size() < 1 << 20; ++line)
        address += QStringLiteral("%1 xkWa/kh ekxZ, O'Brien \"Lane\" 50%_ \\\n").arg(line);
    w.choose("CmbInit", 1);
    w.type("TxtName", QStringLiteral("jke"));
    paste(w, "TxtAdd", address);
    w.type("TxtCity", QStringLiteral("vkxjk"));
    w.click("Comm_Save");
    QCOMPARE(w.db.scalar(QStringLiteral("SELECT Addres FROM MstReco WHERE Id = 40001")).toString(), address + u' ');
    w.lookUp(QStringLiteral("40001"));
    QCOMPARE(w.control<ui::MultiLineTextBox>("TxtAdd")->text(), address + u' ');
}

void TestBadInput::entryWindowKeepsPastedText()
{
    EntryWindow w;
    w.chooseSalutation(1);
    paste(w, "TxtName", QString::fromUtf8("o'brien राम 😀"));
    paste(w, "TxtAdd", QStringLiteral("line one\nline 'two'"));
    paste(w, "TxtCity", QStringLiteral("agra%_"));
    paste(w, "TxtMob", QStringLiteral("98x76"));
    w.save();
    const QVariantMap r = w.db.rows(QStringLiteral("SELECT * FROM MstReco")).value(0);
    QCOMPARE(r.value("Nm").toString(), QString::fromUtf8("o'brien राम 😀 "));
    QCOMPARE(r.value("Addres").toString(), QStringLiteral("line one\nline 'two' "));
    QCOMPARE(r.value("City").toString(), QStringLiteral("agra%_ "));
    // Only the digits before the x count: "98x76" is stored as 98.
    QCOMPARE(r.value("Mob").toDouble(), 98.0);
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
