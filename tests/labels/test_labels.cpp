/*
 * Fills small databases, runs the program's labels command on them as a separate process and reads
 * back the PDF, so that the tests judge what stands on the page. The usual path is TestDatabase
 * and record(), then labels() with an output path in m_out, then the exit code, then PdfReader for
 * words, text, fonts or an image. Positions are in millimetres from the page's top left corner, a
 * label's corner plus its sheet's insets. Cancelling is tested by a direct call of
 * Labels::writePdf, because it needs a callback.
 */
#include "labels/Documents.h"
#include "labels/Sheets.h"
#include "support/PdfReader.h"
#include "support/Program.h"
#include "support/Screenshot.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

namespace {

// A failed run is not reported here: the caller has to check exitCode before it reads the PDF, and
// shows err when the check fails.
Run labels(const QStringList& arguments)
{
    // QStringLiteral takes nothing but a string literal, so the build has to define
    // KALVORA_EXECUTABLE as a quoted path.
    return runProgram(QStringLiteral(KALVORA_EXECUTABLE), QStringList{QStringLiteral("labels")} + arguments);
}

// A record as the Entry window stores it: every text with its one trailing space.
QVariantMap record(qint64 serial, const QString& name, double pin = 302001)
{
    // Mob is a double because ten digits do not fit a 32-bit int. Std and Phone are plain numbers,
    // so the leading 0 of the area code is not stored. Tests overwrite single keys of the returned
    // map before they add it.
    return {{QStringLiteral("Id"), serial}, {QStringLiteral("Init"), QString()}, {QStringLiteral("InitId"), 0},
        {QStringLiteral("Nm"), name + u' '},
        {QStringLiteral("Addres"), QStringLiteral("12, GANDHI NAGAR\nNEAR BUS STAND ")},
        {QStringLiteral("City"), QStringLiteral("JAIPUR ")}, {QStringLiteral("Dist"), QStringLiteral("JAIPUR ")},
        {QStringLiteral("State"), QStringLiteral("RAJASTHAN ")}, {QStringLiteral("Pin"), pin},
        {QStringLiteral("Std"), 141}, {QStringLiteral("Phone"), 2345678}, {QStringLiteral("Mob"), 9876543210.0}};
}

// Compares whole words, so a name of several words is looked up by one of them: "RAM" does not
// find "RAMESHWAR". Page 0 stands for any page. The first match in the reader's order is returned,
// or nullptr, which callers check first; the pointer is good as long as the vector is neither
// changed nor destroyed.
const PdfReader::Word* wordOn(const std::vector<PdfReader::Word>& words, const QString& text, int page = 0)
{
    const auto found = std::find_if(words.begin(), words.end(),
        [&](const PdfReader::Word& w) { return w.text == text && (page == 0 || w.page == page); });
    return found == words.end() ? nullptr : &*found;
}

// Where a label's text begins: its corner as the sheet's maker gives it, and our inset.
QPointF textOrigin(const Labels::Sheet& sheet, QPointF labelCorner)
{
    return labelCorner + QPointF(sheet.insetLeft, sheet.insetTop);
}

// On white paper a dot half covered by black has a grey of about 128 and counts as ink; one a
// quarter covered, about 191, does not. This keeps the faint fringe of anti-aliased letters out of
// the count.
bool dark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a test once for each row its
// _data slot adds. A new test needs its slot in this list to be run.
class TestLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void labelsStandWhereTheSheetHasThem_data();
    void labelsStandWhereTheSheetHasThem();
    void inkStaysInsideEachLabel_data();
    void inkStaysInsideEachLabel();
    void aLongNameIsShrunkAndATooLongAddressCut();
    void theStartPositionSkipsUsedLabels_data();
    void theStartPositionSkipsUsedLabels();
    void labelsAreSorted_data();
    void labelsAreSorted();
    void hindiIsRealUnicodeTextInEmbeddedFonts();
    void theSelectionChoosesTheRecords();
    void theAddressListHasItsHeaderRowsAndPages();
    void aCancelledJobLeavesTheFileAsItWas();
    void wrongUseFails_data();
    void wrongUseFails();

private:
    // Lives as long as the test object and is then deleted with the PDFs in it. The tests share
    // it, so each builds its own file names, with the sheet, start or sort order in them where
    // there are several rows.
    QTemporaryDir m_out;
};

// Qt Test calls this once before the tests and runs none of them if it fails, so no test has to
// check the directory again.
void TestLabels::initTestCase()
{
    QVERIFY(m_out.isValid());
}

void TestLabels::labelsStandWhereTheSheetHasThem_data()
{
    // The corners of the first and the last label of a page, as the sheets' makers give them.
    QTest::addColumn<QString>("sheet");
    // Written out as numbers, not taken from Labels::Sheet, so that a wrong grid in the table is
    // noticed.
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");
    // The last corner follows from the pitch: columns 70 mm and rows 37 mm apart give 2 x 70 = 140
    // across and 0.5 + 7 x 37 = 259.5 down.
    QTest::newRow("A4 3x8") << "A4-3x8" << 24 << QPointF(0, 0.5) << QPointF(140, 259.5);
    QTest::newRow("A4 3x7") << "A4-3x7" << 21 << QPointF(0, 0.45) << QPointF(140, 254.25);
    QTest::newRow("A4 2x7") << "A4-2x7" << 14 << QPointF(4.65, 15.15) << QPointF(106.25, 243.75);
    QTest::newRow("A4 2x4") << "A4-2x4" << 8 << QPointF(4.65, 13.1) << QPointF(106.25, 216.2);
    // Columns 69.85 mm and rows 25.4 mm apart: 4.7625 + 2 x 69.85 = 144.4625 and 12.7 + 9 x 25.4 =
    // 241.3.
    QTest::newRow("Letter 3x10") << "Letter-3x10" << 30 << QPointF(4.7625, 12.7) << QPointF(144.4625, 241.3);
    // With one label a page the first and the last are the same, and the second record already
    // goes to page 2.
    QTest::newRow("DL envelope") << "DL" << 1 << QPointF(0, 0) << QPointF(0, 0);
}

void TestLabels::labelsStandWhereTheSheetHasThem()
{
    QFETCH(QString, sheet);
    QFETCH(int, perPage);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);
    const Labels::Sheet* table = Labels::sheetNamed(sheet);
    QVERIFY(table);
    // Compared before the records are made, because their number and the names looked up below are
    // worked out from perPage.
    QCOMPARE(table->perPage(), perPage);

    TestDatabase db;
    db.create();
    // A page and one label more, numbered in the order they are placed.
    for (int i = 1; i <= perPage + 1; ++i)
        db.addRecord(record(i, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))));
    const QString pdf = m_out.filePath(sheet + QStringLiteral(".pdf"));
    // Sorting by serial number ties the names to places: on A4-3x8, N001 is the first label, N024
    // the last of page 1 and N025 the first of page 2.
    const Run run = labels({QStringLiteral("--sheet"), sheet, QStringLiteral("--sort"), QStringLiteral("serial"),
        QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(PdfReader::pages(pdf), 2);

    const std::vector<PdfReader::Word> words = PdfReader::words(pdf);
    // A failed QVERIFY2 leaves the lambda and not the test, so the other corners are still checked
    // and reported. The page is part of the lookup: a name printed on the wrong page counts as
    // missing. The tolerance of 0.1 mm is for rounding in the PDF and its reader.
    auto check = [&](const QString& name, int page, QPointF corner) {
        const PdfReader::Word* word = wordOn(words, name, page);
        QVERIFY2(word, qPrintable(name));
        const QPointF expected = textOrigin(*table, corner);
        QVERIFY2(qAbs(word->mm.left() - expected.x()) < 0.1,
            qPrintable(QStringLiteral("%1 at x %2 mm, not %3").arg(name).arg(word->mm.left()).arg(expected.x())));
        QVERIFY2(qAbs(word->mm.top() - expected.y()) < 0.1,
            qPrintable(QStringLiteral("%1 at y %2 mm, not %3").arg(name).arg(word->mm.top()).arg(expected.y())));
    };
    check(QStringLiteral("N001"), 1, first);
    check(QStringLiteral("N%1").arg(perPage, 3, 10, QLatin1Char('0')), 1, last);
    check(QStringLiteral("N%1").arg(perPage + 1, 3, 10, QLatin1Char('0')), 2, first);
}

void TestLabels::inkStaysInsideEachLabel_data()
{
    QTest::addColumn<QString>("sheet");
    // The rows come from the table itself, so a sheet added there is tested here without a change.
    for (const Labels::Sheet& sheet : Labels::sheets())
        QTest::newRow(sheet.name) << QString::fromLatin1(sheet.name);
}

// The page as printed against the table: every label has its text, and no ink lies outside the
// part of a label kept for it, though every text is longer than any label: a text that ran on
// would cross the margin between its label's text and the next one's.
void TestLabels::inkStaysInsideEachLabel()
{
    QFETCH(QString, sheet);
    const Labels::Sheet& table = *Labels::sheetNamed(sheet);
    TestDatabase db;
    db.create();
    // Exactly one page of records, so that no label of page 1 may stay empty in the last check.
    for (int i = 1; i <= table.perPage(); ++i) {
        QVariantMap r = record(i, QStringLiteral("SHRI RAMESHWAR PRASAD CHATURVEDI MAHAMANDALESHWAR %1").arg(i));
        r[QStringLiteral("Addres")]
            = QStringLiteral("FLAT 1203, TOWER B, SUNSHINE RESIDENCY APARTMENTS, BEHIND THE OLD "
                             "BUS STAND\nOPPOSITE THE STATE BANK OF INDIA MAIN BRANCH\nLINE "
                             "THREE\nLINE FOUR\nLINE FIVE\nLINE SIX\nLINE SEVEN ");
        r[QStringLiteral("Dist")] = QStringLiteral("JAIPUR RURAL DISTRICT OF THE STATE OF RAJASTHAN ");
        db.addRecord(r);
    }
    const QString pdf = m_out.filePath(sheet + QStringLiteral("-ink.pdf"));
    // The mobile number asks for one more line in labels that are already too full.
    const Run run
        = labels({QStringLiteral("--sheet"), sheet, QStringLiteral("--with-mobile"), QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    // At 100 dots an inch a millimetre is about 3.94 dots, and the slack of 1.5 dots below is
    // about 0.38 mm.
    constexpr int Dpi = 100;
    const QImage page = PdfReader::page(pdf, 1, Dpi);
    QVERIFY(!page.isNull());
    const double dotsPerMm = Dpi / 25.4;
    // A dot of anti-aliased ink may touch the label's edge.
    const double slack = 1.5 / dotsPerMm;
    // Dark dots counted for each label, by its position on the page from 0; dots that fall in no
    // label go to stray.
    std::vector<int> inkIn(std::size_t(table.perPage()), 0);
    int stray = 0;
    QPoint firstStray;
    for (int y = 0; y < page.height(); ++y) {
        // Reading a line as QRgb needs an image of 32 bits a pixel, so PdfReader::page has to
        // return one.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (!dark(line[x]))
                continue;
            const QPointF mm(x / dotsPerMm, y / dotsPerMm);
            bool inside = false;
            // Stops at the first label that holds the dot, so a dot is counted once even if two
            // areas grown by the slack overlap.
            for (int p = 0; p < table.perPage() && !inside; ++p) {
                if (table.textArea(p).adjusted(-slack, -slack, slack, slack).contains(mm)) {
                    ++inkIn[std::size_t(p)];
                    inside = true;
                }
            }
            // The increment runs for every dot outside the labels, while the position is kept for
            // the first of them alone, to be named in the message.
            if (!inside && stray++ == 0)
                firstStray = QPoint(x, y);
        }
    }
    QVERIFY2(stray == 0,
        qPrintable(QStringLiteral("%1 dots of ink outside the labels' texts, the first at %2, %3 mm")
                       .arg(stray)
                       .arg(firstStray.x() / dotsPerMm)
                       .arg(firstStray.y() / dotsPerMm)));
    // Without this an empty page would pass, since it has no stray ink either.
    for (int p = 0; p < table.perPage(); ++p)
        QVERIFY2(inkIn[std::size_t(p)] > 0, qPrintable(QStringLiteral("label %1 is empty").arg(p + 1)));
}

// Three records on one sheet: a short name that gives the full letter height, a name too wide for
// that size, and an address too long for its label.
void TestLabels::aLongNameIsShrunkAndATooLongAddressCut()
{
    TestDatabase db;
    db.create();
    db.addRecord(record(1, QStringLiteral("RAM KUMAR")));
    db.addRecord(record(2, QStringLiteral("RAMESHWAR PRASAD CHATURVEDI BHARADWAJ")));
    QVariantMap longAddress = record(3, QStringLiteral("SITA DEVI"));
    // One line without a break, with MAIN BRANCH at its very end: if those words are missing from
    // the PDF, the end was cut.
    longAddress[QStringLiteral("Addres")]
        = QStringLiteral("FLAT 1203, TOWER B, SUNSHINE RESIDENCY APARTMENTS, BEHIND "
                         "THE OLD CENTRAL BUS STAND, OPPOSITE THE STATE BANK OF INDIA "
                         "MAIN BRANCH ");
    db.addRecord(longAddress);
    const QString pdf = m_out.filePath(QStringLiteral("fitting.pdf"));
    // The order by serial number puts record 2 at position 1 and record 3 at position 2, counted
    // from 0, which the calls of sheet.label() below rely on.
    const Run run = labels({QStringLiteral("--sheet"), QStringLiteral("A4-3x8"), QStringLiteral("--sort"),
        QStringLiteral("serial"), QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const std::vector<PdfReader::Word> words = PdfReader::words(pdf);
    const Labels::Sheet& sheet = *Labels::sheetNamed(QStringLiteral("A4-3x8"));

    // The long name is there in full, in smaller letters, inside its label.
    const QString text = PdfReader::text(pdf);
    QVERIFY2(text.contains(QStringLiteral("RAMESHWAR PRASAD CHATURVEDI BHARADWAJ")), qPrintable(text));
    const PdfReader::Word* shortName = wordOn(words, QStringLiteral("RAM"));
    // The last word of the long name, so its right edge is where the whole name ends.
    const PdfReader::Word* longName = wordOn(words, QStringLiteral("BHARADWAJ"));
    QVERIFY(shortName && longName);
    // Five per cent is the least shrinking that counts, so that small differences in measured
    // height do not pass for it.
    QVERIFY2(longName->mm.height() < shortName->mm.height() * 0.95,
        qPrintable(QStringLiteral("%1 mm high against %2").arg(longName->mm.height()).arg(shortName->mm.height())));
    // Word height goes with the point size, so the ratio of the two sizes gives the smallest
    // height allowed; 0.05 mm is left for rounding.
    QVERIFY(longName->mm.height() >= shortName->mm.height() * Labels::LegiblePointSize / sheet.pointSize - 0.05);
    QVERIFY(longName->mm.right() <= sheet.label(1).right());

    // The address is cut with an ellipsis where its label ends.
    QVERIFY2(text.contains(QStringLiteral("FLAT 1203, TOWER B")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("MAIN BRANCH")), qPrintable(text));
    QVERIFY2(text.contains(u'…'), qPrintable(text));
    for (const PdfReader::Word& word : words) {
        // The ellipsis may be joined to the letters before it, so it is searched for inside the
        // words. The cut text has to end before the right inset, not just before the label's edge.
        if (word.text.contains(u'…')) {
            QVERIFY2(word.mm.right() <= sheet.label(2).right() - sheet.insetRight + 0.1,
                qPrintable(QStringLiteral("%1 ends at %2 mm").arg(word.text).arg(word.mm.right())));
        }
    }
}

void TestLabels::theStartPositionSkipsUsedLabels_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    // 24 records from label 1 fill the page exactly and must not begin a second one.
    QTest::newRow("the first label") << 1 << 24 << 1;
    // From label 5 there is room for 20 on the first page, and the other 4 go to the second.
    QTest::newRow("the fifth, a page and more") << 5 << 24 << 2;
    QTest::newRow("the last label") << 24 << 2 << 2;
}

// No --sheet is given, while the expected places are those of A4-3x8: the test also holds the
// command to that sheet as its default.
void TestLabels::theStartPositionSkipsUsedLabels()
{
    QFETCH(int, start);
    QFETCH(int, records);
    QFETCH(int, pages);
    TestDatabase db;
    db.create();
    for (int i = 1; i <= records; ++i)
        db.addRecord(record(i, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))));
    const QString pdf = m_out.filePath(QStringLiteral("start-%1.pdf").arg(start));
    const Run run = labels({QStringLiteral("--start"), QString::number(start), QStringLiteral("--sort"),
        QStringLiteral("serial"), QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(PdfReader::pages(pdf), pages);
    const Labels::Sheet& sheet = *Labels::sheetNamed(QStringLiteral("A4-3x8"));
    const std::vector<PdfReader::Word> words = PdfReader::words(pdf);
    const PdfReader::Word* first = wordOn(words, QStringLiteral("N001"), 1);
    QVERIFY(first);
    // Position start, counted across the rows from 1.
    const QPointF corner(((start - 1) % 3) * 70.0, 0.5 + ((start - 1) / 3) * 37.0);
    // For start 5 the corner is (4 % 3) x 70 = 70 across and 0.5 + (4 / 3) x 37 = 37.5 down, the
    // second label of the second row. The division has to be a whole-number one, as it counts full
    // rows.
    QVERIFY(qAbs(first->mm.left() - textOrigin(sheet, corner).x()) < 0.1);
    QVERIFY(qAbs(first->mm.top() - textOrigin(sheet, corner).y()) < 0.1);
    // The labels after it follow on, the next page from its first label.
    const int onFirstPage = 24 - start + 1;
    // For start 5, onFirstPage is 20 and N021 has to open page 2. In the row with start 1 all 24
    // fit and there is no next page to look at.
    if (records > onFirstPage) {
        const PdfReader::Word* next
            = wordOn(words, QStringLiteral("N%1").arg(onFirstPage + 1, 3, 10, QLatin1Char('0')), 2);
        QVERIFY(next);
        QVERIFY(qAbs(next->mm.left() - textOrigin(sheet, {0, 0.5}).x()) < 0.1);
    }
}

void TestLabels::labelsAreSorted_data()
{
    QTest::addColumn<QString>("sort");
    // By PIN, DELTA comes first with 110001, the two with 302002 follow by name, then ALPHA with
    // 560001. GAMMA comes last, although its stored 0 is the smallest number.
    QTest::addColumn<QStringList>("names");
    // Serial numbers 1 to 5: BETA 302002, ALPHA 302002, GAMMA without a PIN, DELTA 110001, ALPHA 560001.
    QTest::newRow("PIN, then name") << "pin" << QStringList{"DELTA", "ALPHA", "BETA", "ALPHA", "GAMMA"};
    QTest::newRow("name") << "name" << QStringList{"ALPHA", "ALPHA", "BETA", "DELTA", "GAMMA"};
    QTest::newRow("serial number") << "serial" << QStringList{"BETA", "ALPHA", "GAMMA", "DELTA", "ALPHA"};
}

void TestLabels::labelsAreSorted()
{
    QFETCH(QString, sort);
    QFETCH(QStringList, names);
    TestDatabase db;
    db.create();
    db.addRecord(record(1, QStringLiteral("BETA"), 302002));
    db.addRecord(record(2, QStringLiteral("ALPHA"), 302002));
    // A PIN of 0 stands for none.
    db.addRecord(record(3, QStringLiteral("GAMMA"), 0));
    db.addRecord(record(4, QStringLiteral("DELTA"), 110001));
    db.addRecord(record(5, QStringLiteral("ALPHA"), 560001));
    // One envelope a page: the pages' order is the labels' order.
    const QString pdf = m_out.filePath(QStringLiteral("sorted-%1.pdf").arg(sort));
    const Run run = labels({QStringLiteral("--sheet"), QStringLiteral("DL"), QStringLiteral("--sort"), sort,
        QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(PdfReader::pages(pdf), 5);
    // Collects the names in the order of the PDF's words and passes over the words of the
    // addresses. Both ALPHA are kept, so the comparison also notices a label missing or printed
    // twice.
    QStringList order;
    for (const PdfReader::Word& word : PdfReader::words(pdf)) {
        if (names.contains(word.text))
            order.append(word.text);
    }
    QCOMPARE(order, names);
}

// Mixes records stored in Kruti Dev letters with Latin ones in one job. The Hindi must come back
// from the PDF as Unicode Devanagari, not as the Latin characters it is stored in.
void TestLabels::hindiIsRealUnicodeTextInEmbeddedFonts()
{
    TestDatabase db;
    db.create();
    // Typed in the Search and Update window: Kruti Dev 010 text.
    db.addRecord({{QStringLiteral("Id"), 1}, {QStringLiteral("Init"), QStringLiteral("Jh ")},
        {QStringLiteral("Nm"), QStringLiteral("jke yky 'kekZ ")},
        {QStringLiteral("Addres"), QStringLiteral("efU=eaMy ekxZ] fLFkfr Hkou ")},
        {QStringLiteral("City"), QStringLiteral("y[kuÅ ")}, {QStringLiteral("State"), QStringLiteral("mRrj izns'k ")},
        {QStringLiteral("Dist"), QString()}, {QStringLiteral("Pin"), 226001}, {QStringLiteral("Mob"), 9876500000.0}});
    db.addRecord(record(2, QStringLiteral("RAM KUMAR")));
    QVariantMap latin = record(3, QStringLiteral("ANITA SHARMA"), 110001);
    latin[QStringLiteral("Init")] = QStringLiteral("MRS. ");
    latin[QStringLiteral("City")] = QStringLiteral("NEW DELHI ");
    latin[QStringLiteral("Dist")] = QStringLiteral("CENTRAL DELHI ");
    latin[QStringLiteral("State")] = QStringLiteral("DELHI ");
    db.addRecord(latin);
    db.addRecord({{QStringLiteral("Id"), 4}, {QStringLiteral("Init"), QStringLiteral("MkW0 ")},
        {QStringLiteral("Nm"), QStringLiteral("lhrk nsoh ")},
        {QStringLiteral("Addres"), QStringLiteral("17] xka/kh uxj\nigkM+xat ")},
        {QStringLiteral("City"), QStringLiteral("t;iqj ")}, {QStringLiteral("State"), QStringLiteral("jktLFkku ")},
        {QStringLiteral("Dist"), QString()}, {QStringLiteral("Pin"), 302002}, {QStringLiteral("Mob"), 9414000000.0}});
    const QString pdf = m_out.filePath(QStringLiteral("hindi.pdf"));
    const Run run = labels({QStringLiteral("--with-mobile"), QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QString text = PdfReader::text(pdf);
    // These are lines as composed, not just stored fields: the state and PIN are joined by " - ",
    // and the mobile number of a Hindi record has a Hindi caption.
    for (const QString& expected : {QStringLiteral("श्री राम लाल शर्मा"), QStringLiteral("मन्त्रिमंडल मार्ग, स्थिति भवन"),
             QStringLiteral("लखनऊ"), QStringLiteral("उत्तर प्रदेश - 226001"), QStringLiteral("मोबाइल 9876500000"),
             QStringLiteral("RAM KUMAR"), QStringLiteral("12, GANDHI NAGAR"), QStringLiteral("RAJASTHAN - 302001")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    const QString fonts = PdfReader::fonts(pdf);
    for (const char* font :
        {"NotoSansDevanagari-Bold", "NotoSansDevanagari-Regular", "LiberationSans-Bold", "LiberationSans"}) {
        // The \S* lets a subset prefix stand before the font's name, and the space after the name
        // keeps LiberationSans from matching the line of LiberationSans-Bold.
        const QStringList lines = fonts.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\S*%1 ").arg(font)));
        QVERIFY2(!lines.isEmpty(), qPrintable(QString::fromLatin1(font) + QStringLiteral(" not in:\n") + fonts));
        // name, type words, encoding, then emb sub uni
        const QStringList columns = lines.first().split(u' ', Qt::SkipEmptyParts);
        // Counted from the end because the font type may be one word or more: the last five
        // columns are emb, sub, uni and the two numbers of the object ID. For a line that is too
        // short, value() gives an empty string and the comparison fails.
        QCOMPARE(columns.value(columns.size() - 5), QStringLiteral("yes"));
    }
    QVERIFY(saveScreenshot(
        PdfReader::page(pdf, 1, 60), QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("labels-page.png")));
}

// Record 2 has the right state but another city, and record 3 the right city but another state, so
// leaving out either condition would let one through. The options are typed in other capitals than
// the stored texts, which also end in a space.
void TestLabels::theSelectionChoosesTheRecords()
{
    TestDatabase db;
    db.create();
    db.addRecord(record(1, QStringLiteral("IN JAIPUR")));
    QVariantMap other = record(2, QStringLiteral("IN KOTA"));
    other[QStringLiteral("City")] = QStringLiteral("KOTA ");
    db.addRecord(other);
    QVariantMap elsewhere = record(3, QStringLiteral("IN PUNE"));
    elsewhere[QStringLiteral("State")] = QStringLiteral("MAHARASHTRA ");
    db.addRecord(elsewhere);
    const QString pdf = m_out.filePath(QStringLiteral("selection.pdf"));
    const Run run = labels({QStringLiteral("--state"), QStringLiteral("rajasthan"), QStringLiteral("--city"),
        QStringLiteral("Jaipur"), QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString text = PdfReader::text(pdf);
    QVERIFY(text.contains(QStringLiteral("IN JAIPUR")));
    QVERIFY(!text.contains(QStringLiteral("IN KOTA")));
    QVERIFY(!text.contains(QStringLiteral("IN PUNE")));
    // The report goes to standard error and uses the singular for one label and one page;
    // trimmed() takes off the line's end.
    QCOMPARE(run.err.trimmed(), QByteArray("1 label on 1 page written to ") + pdf.toUtf8());
}

void TestLabels::theAddressListHasItsHeaderRowsAndPages()
{
    TestDatabase db;
    db.create();
    // Two pages and a line: the rows a page holds, found from the PDF itself below.
    const int records = 70;
    // The PINs rise with the numbers, 302001 to 302070, so the order by PIN is also the order of
    // the names.
    for (int i = 1; i <= records; ++i)
        db.addRecord(record(i, QStringLiteral("PERSON%1").arg(i, 3, 10, QLatin1Char('0')), 302000 + i));
    const QString pdf = m_out.filePath(QStringLiteral("list.pdf"));
    const Run run = labels({QStringLiteral("--list"), QStringLiteral("--state"), QStringLiteral("RAJASTHAN"),
        QStringLiteral("--output"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const int pages = PdfReader::pages(pdf);
    // With a single page the checks for repeated headings and footers would show nothing.
    QVERIFY(pages >= 2);
    const std::vector<PdfReader::Word> words = PdfReader::words(pdf);
    // Top edge of the word "Page" by page number. If the word stood twice on a page, the later one
    // would replace the first.
    std::map<int, double> footerTop;
    for (const PdfReader::Word& word : words) {
        if (word.text == QLatin1String("Page"))
            footerTop[word.page] = word.mm.top();
    }
    QCOMPARE(int(footerTop.size()), pages);
    int rowsSeen = 0;
    int previousPage = 1;
    int previous = 0;
    for (const PdfReader::Word& word : words) {
        if (!word.text.startsWith(QLatin1String("PERSON")))
            continue;
        // Every record once, in PIN order, page after page, and no row below the footer.
        const int n = word.text.mid(6).toInt();
        // PERSON007 gives 7. Asking for the previous number plus one catches a row left out,
        // repeated or out of order.
        QCOMPARE(n, previous + 1);
        QVERIFY(word.page >= previousPage);
        QVERIFY(word.mm.bottom() < footerTop[word.page]);
        previous = n;
        previousPage = word.page;
        ++rowsSeen;
    }
    // The loop alone would not notice a list that stops early, say after 60 rows.
    QCOMPARE(rowsSeen, records);
    const QString text = PdfReader::text(pdf);
    // Month names are asked for in English, so that the test does not depend on the system's
    // language.
    const QString today = QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    QCOMPARE(text.count(QStringLiteral("Address list")), pages);
    QCOMPARE(text.count(QStringLiteral("State RAJASTHAN: 70 records")), pages);
    QCOMPARE(text.count(today), pages);
    for (int page = 1; page <= pages; ++page)
        QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
    for (const char* heading : {"No.", "Name", "Address", "City", "State", "PIN", "Phone", "Mobile"}) {
        // A set of pages, because a word may stand on a page more than once: "State" is also in
        // the line that names the selection.
        std::set<int> onPages;
        for (const PdfReader::Word& word : words) {
            if (word.text == QLatin1String(heading))
                onPages.insert(word.page);
        }
        QVERIFY2(int(onPages.size()) == pages, heading);
    }
    // Std 141 and Phone 2345678 are printed as one number with the 0 put back in front.
    QVERIFY(text.contains(QStringLiteral("0141-2345678")));
    // In the list the address takes one line: its line break becomes a comma and a space.
    QVERIFY(text.contains(QStringLiteral("12, GANDHI NAGAR, NEAR BUS STAND")));
    QVERIFY(saveScreenshot(
        PdfReader::page(pdf, 1, 60), QStringLiteral(KALVORA_SCREENSHOT_DIR), QStringLiteral("address-list.png")));
}

void TestLabels::aCancelledJobLeavesTheFileAsItWas()
{
    const QString pdf = m_out.filePath(QStringLiteral("kept.pdf"));
    {
        // The inner block closes the file, so its text is on the disk before writePdf is given the
        // same path.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("what was there");
    }
    // Enough records that the job is still running when the callback is asked a second time.
    std::vector<Labels::Printed> records(500);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].serialNumber = qint64(i) + 1;
        records[i].name = QStringLiteral("NAME %1").arg(i);
    }
    int asked = 0;
    // The callback lets the first step pass and refuses the second. The count of 2 checked next
    // shows that it is not asked again after refusing.
    QVERIFY_THROWS_EXCEPTION(Labels::Cancelled,
        Labels::writePdf(records, Labels::Layout(), pdf, [&](const Labels::Step&) { return ++asked < 2; }));
    QCOMPARE(asked, 2);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("what was there"));
    // The pattern also finds a partial file whose name begins with kept.pdf; the one entry allowed
    // is the old file itself.
    QCOMPARE(QDir(m_out.path()).entryList({QStringLiteral("kept.pdf*")}, QDir::Files | QDir::Hidden).size(), 1);
}

void TestLabels::wrongUseFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A part of the expected error text, so the rest of the wording may change.
    QTest::addColumn<QString>("message");
    QTest::newRow("no output") << QStringList{} << "--output FILE.pdf";
    QTest::newRow("an unknown sheet") << QStringList{"--sheet", "A5-1x1", "--output", "x.pdf"} << "no sheet 'A5-1x1'";
    // 25 and the 0 of the next row are the nearest values outside the range of a sheet of 24.
    QTest::newRow("a start past the sheet") << QStringList{"--start", "25", "--output", "x.pdf"} << "from 1 to 24";
    QTest::newRow("a start of 0") << QStringList{"--start", "0", "--output", "x.pdf"} << "from 1 to 24";
    QTest::newRow("an unknown order") << QStringList{"--sort", "city", "--output", "x.pdf"} << "pin, name or serial";
    QTest::newRow("a state not there") << QStringList{"--state", "GOA", "--output", "x.pdf"} << "no state 'GOA'";
    // record() sets no category, so this selection is valid in form but finds nothing, which has
    // to be an error and not an empty PDF.
    QTest::newRow("nothing selected") << QStringList{"--category", "1", "--output", "x.pdf"} << "category";
}

// The database holds one good record, so a failure comes from the arguments and not from having
// nothing to print.
void TestLabels::wrongUseFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestDatabase db;
    db.create();
    db.addRecord(record(1, QStringLiteral("RAM")));
    const Run run = labels(arguments);
    // Exactly 1, so that a crash with another exit code does not pass as a refusal.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
}

// Not the guiless variant: writePdf runs in this process in the cancelling test, and Qt needs a
// GUI application to work with fonts.
QTEST_MAIN(TestLabels)
#include "test_labels.moc"
