/*
 * Tests the Kruti Dev replacement font on two levels. The built files are read straight from disk
 * through QRawFont to check characters, outlines, tables and names. The font is then asked for by
 * family name, as the controls do, and its drawing is compared with Unicode text drawn by Noto and
 * with shaped drawing of the same text. The tests by name rely on initTestCase having registered
 * both families; Qt Test runs it first and skips the others if it fails. A slot ending in _data
 * supplies the rows on which the test of the same name runs.
 */
#include "support/InkSimilarity.h"

#include "hindi/Cp1252.h"
#include "hindi/KrutiDevLayout.h"
#include "ui/Font.h"
#include "ui/HindiFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QtEndian>

namespace {

// Must equal the family name inside the Noto files: initTestCase compares the two, and notoFont
// asks for the font by this name.
const QString NotoFamily = QStringLiteral("Noto Sans Devanagari");

// A file that cannot be read ends the whole run through qFatal. QVERIFY is no use here, because on
// failure it returns without a value.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QString fontFile(bool bold)
{
    return QStringLiteral(KALVORA_FONT_DIR)
        + (bold ? QStringLiteral("/KalvoraDeva-Bold.ttf") : QStringLiteral("/KalvoraDeva-Regular.ttf"));
}

QString notoFile(bool bold)
{
    return QString::fromUtf8(bold ? KALVORA_NOTO_BOLD : KALVORA_NOTO_REGULAR);
}

// Loads the file by itself, past the font database, so that no substitute or fallback font can
// answer for a character the file lacks. The 40 is the pixel size; the checks of tables and of
// glyph numbers do not depend on it.
QRawFont rawFont(const QString& path)
{
    QRawFont font(readFile(path), 40);
    if (!font.isValid())
        qFatal("%s is no font", qPrintable(path));
    return font;
}

// The records of a font's name table, by name ID (Windows Unicode records only).
QMultiMap<int, QString> nameRecords(const QByteArray& table)
{
    // Numbers in a font file are big-endian, whatever the machine. The table starts with a 6-byte
    // header (format, count, start of the strings), followed by records of 12 bytes, so record 2
    // begins at 6 + 12 * 2 = 30.
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(table.constData() + at); };
    QMultiMap<int, QString> names;
    const int count = u16(2);
    const qsizetype strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * i;
        // Platform 3 with encoding 1 is Windows Unicode, whose strings are UTF-16. A record of
        // another platform may use another encoding and would be misread by the loop below.
        if (u16(record) != 3 || u16(record + 2) != 1)
            continue;
        // The length counts bytes, not characters: a length of 14 gives the seven characters of
        // "Regular". The offset is relative to the string area, not to the table.
        const int length = u16(record + 8);
        const qsizetype offset = strings + u16(record + 10);
        QString text;
        for (int c = 0; c < length; c += 2)
            text.append(QChar(u16(offset + c)));
        // A name ID can occur once per language, hence the multimap. Its value() gives the record
        // inserted last for that ID.
        names.insert(u16(record + 6), text);
    }
    return names;
}

// Settings shared by both sides of a comparison. A size in pixels does not vary with the screen's
// resolution, and without hinting the outlines are not bent to the pixel grid, which could change
// two fonts differently.
QFont testFont(const QString& family, bool bold)
{
    QFont font(family);
    font.setPixelSize(40);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Our font draws Kruti Dev text glyph by glyph; nothing may come from a fallback font.
QFont krutiFont(bool bold)
{
    QFont font = testFont(ui::HindiFontFamily, bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Keeps the default style strategy, unlike krutiFont: the reference picture needs Noto's shaping
// to join conjuncts and to move the i-sign before its letter.
QFont notoFont(bool bold)
{
    return testFont(NotoFamily, bold);
}

// A Kruti Dev 010 text mistyped in one place: the character at index drawn as another.
QString withWrongGlyph(QString text, qsizetype index, QChar wrong)
{
    // The text is a copy, so the caller's string stays as it was. The index counts from 0 and must
    // lie inside the text: index 2 of "Jherh" is the e.
    text[index] = wrong;
    return text;
}

} // namespace

class TestHindiFont : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyLayoutCodePointHasAGlyph_data();
    void everyLayoutCodePointHasAGlyph();
    void latin1ControlsDrawAsTheirWindows1252Characters_data();
    void latin1ControlsDrawAsTheirWindows1252Characters();
    void hasNoShapingTables_data();
    void hasNoShapingTables();
    void namedAndLicensedAsItsOwnFont_data();
    void namedAndLicensedAsItsOwnFont();
    void substitutesForKrutiDevWithoutTakingItsName();
    void boldIsDrawnFromTheBoldFace();
    void drawsTextGlyphByGlyph();
    void krutiTextLooksLikeItsUnicodeDrawnByNoto_data();
    void krutiTextLooksLikeItsUnicodeDrawnByNoto();
    void aWrongGlyphFailsTheMeasure_data();
    void aWrongGlyphFailsTheMeasure();
    void boxesDrawKrutiTextAsShapingWould_data();
    void boxesDrawKrutiTextAsShapingWould();
    void boxesStillShapeUnicodeDevanagari();
};

void TestHindiFont::initTestCase()
{
    // Registration has to come before any font is asked for by name; otherwise Qt would quietly
    // pick some other family and the drawing tests would measure that one.
    QVERIFY(ui::registerHindiFont());
    for (bool bold : {false, true}) {
        // addApplicationFont gives -1 for a file it cannot load. Both weights go under one family
        // name, so that setBold(true) finds a real bold face in Noto too.
        const int id = QFontDatabase::addApplicationFont(notoFile(bold));
        QVERIFY2(id >= 0, qPrintable(notoFile(bold)));
        QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(NotoFamily));
    }
}

void TestHindiFont::everyLayoutCodePointHasAGlyph_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<bool>("bold");
    // The Kruti Dev 010 layout table that the font is made from, by kind of piece.
    QList<std::pair<std::string_view, QString>> kinds;
    for (const hindi::LayoutRow& row : hindi::krutiDevLayout()) {
        // The spaces draw no ink.
        if (QStringView(row.reads).trimmed().isEmpty())
            continue;
        // Gathers the characters of one kind into one string, so that a failing row names the
        // kind. The list keeps the kinds in the order in which the layout first mentions them; a
        // search through it is enough for a short list.
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&row](const auto& k) { return k.first == row.kind; });
        if (kind == kinds.end())
            kind = kinds.insert(kinds.end(), {row.kind, QString()});
        kind->second.append(QChar(row.code));
    }
    for (const auto& [kind, characters] : kinds) {
        // The kind is passed to %s as a plain pointer, so each kind in the layout table has to be
        // a NUL-terminated string.
        QTest::addRow("%s, regular", kind.data()) << characters << false;
        QTest::addRow("%s, bold", kind.data()) << characters << true;
    }
}

void TestHindiFont::everyLayoutCodePointHasAGlyph()
{
    QFETCH(QString, characters);
    QFETCH(bool, bold);
    const QRawFont font = rawFont(fontFile(bold));
    for (QChar c : characters) {
        // Names the character in a failure message: for k this gives 'k' U+006b.
        const QString which = QStringLiteral("'%1' U+%2").arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0'));
        QVERIFY2(font.supportsCharacter(c), qPrintable(which + QStringLiteral(" is not in the cmap")));
        // Being in the cmap is not enough: the entry could lead to a glyph without an outline, and
        // the character would leave a gap in the text. So the character must give one glyph, and
        // that glyph must have a path.
        const QList<quint32> glyphs = font.glyphIndexesForString(QString(c));
        QCOMPARE(glyphs.size(), 1);
        QVERIFY2(!font.pathForGlyph(glyphs.first()).isEmpty(), qPrintable(which + QStringLiteral(" draws nothing")));
    }
}

void TestHindiFont::latin1ControlsDrawAsTheirWindows1252Characters_data()
{
    QTest::addColumn<int>("code");
    // The codes 0x80-0x9F of the layout: digits, quotes, conjuncts, the o-sign.
    for (int code : {0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x91, 0x92, 0x93, 0x94, 0x95,
             0x96, 0x97, 0x99})
        QTest::addRow("0x%02X", code) << code;
}

void TestHindiFont::latin1ControlsDrawAsTheirWindows1252Characters()
{
    QFETCH(int, code);
    // A Kruti Dev code can reach the font either as the Latin-1 control with that number or as the
    // character Windows-1252 has there. For 0x91 these are U+0091 and U+2018.
    const QString windows1252 = QString(QChar(char16_t(hindi::cp1252Character(code))));
    // Guards the comparison below: if the conversion gave the code back unchanged, the character
    // would be compared with itself and the test would prove nothing.
    QVERIFY(windows1252 != QString(QChar(code)));
    for (bool bold : {false, true}) {
        const QRawFont font = rawFont(fontFile(bold));
        QVERIFY(font.supportsCharacter(QChar(code)));
        // Compares glyph numbers, not pictures: both characters must lead to the very same glyph
        // of the file.
        QCOMPARE(font.glyphIndexesForString(QString(QChar(code))), font.glyphIndexesForString(windows1252));
    }
}

void TestHindiFont::hasNoShapingTables_data()
{
    QTest::addColumn<bool>("bold");
    QTest::newRow("regular") << false;
    QTest::newRow("bold") << true;
}

void TestHindiFont::hasNoShapingTables()
{
    QFETCH(bool, bold);
    const QRawFont font = rawFont(fontFile(bold));
    // Without them every renderer draws the code points one by one, as typed.
    for (const char* table : {"GSUB", "GPOS", "GDEF", "morx", "kern"})
        QVERIFY2(font.fontTable(table).isEmpty(), table);
    // An absent table and a failed lookup both read as empty. Finding the outlines shows that
    // tables of this font can be read at all.
    QVERIFY(!font.fontTable("glyf").isEmpty());
    // The Noto file it is made from does shape; the check above would see its tables.
    QVERIFY(!rawFont(notoFile(bold)).fontTable("GSUB").isEmpty());
}

void TestHindiFont::namedAndLicensedAsItsOwnFont_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("style");
    QTest::newRow("regular") << false << QStringLiteral("Regular");
    QTest::newRow("bold") << true << QStringLiteral("Bold");
}

void TestHindiFont::namedAndLicensedAsItsOwnFont()
{
    QFETCH(bool, bold);
    QFETCH(QString, style);
    const QMultiMap<int, QString> names = nameRecords(rawFont(fontFile(bold)).fontTable("name"));
    const QMultiMap<int, QString> noto = nameRecords(rawFont(notoFile(bold)).fontTable("name"));
    QCOMPARE(names.value(1), ui::HindiFontFamily);
    QCOMPARE(names.value(2), style);
    QCOMPARE(names.value(0), noto.value(0));
    QVERIFY(names.value(13).contains(QStringLiteral("SIL Open Font License, Version 1.1")));
    for (const QString& name : names) {
        QVERIFY2(!name.contains(QStringLiteral("Noto"), Qt::CaseInsensitive), qPrintable(name));
        QVERIFY2(!name.contains(QStringLiteral("Kruti"), Qt::CaseInsensitive), qPrintable(name));
    }
    // The licence goes beside the fonts.
    const QString licence = QString::fromUtf8(readFile(QStringLiteral(KALVORA_FONT_DIR "/OFL.txt")));
    QVERIFY(licence.startsWith(noto.value(0)));
    QVERIFY(licence.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
}

void TestHindiFont::substitutesForKrutiDevWithoutTakingItsName()
{
    if (QFontDatabase::families().contains(ui::KrutiDevFamily))
        QSKIP("Kruti Dev 010 is installed here: it is drawn by itself");
    // The controls ask for Kruti Dev 010 and get our font ...
    // (Qt keeps substitutes in lower case.)
    const QStringList substitutes = QFont::substitutes(ui::KrutiDevFamily);
    QCOMPARE(substitutes.size(), 1);
    QCOMPARE(substitutes.first().compare(ui::HindiFontFamily, Qt::CaseInsensitive), 0);
    // QFont::family() would just repeat the name asked for; QFontInfo tells which family was
    // matched.
    QCOMPARE(QFontInfo(QFont(ui::KrutiDevFamily)).family().compare(ui::HindiFontFamily, Qt::CaseInsensitive), 0);
    // ... which does not claim the name, so an installed Kruti Dev 010 is found first.
    for (const QString& family : QFontDatabase::families())
        QVERIFY2(!family.contains(QStringLiteral("Kruti"), Qt::CaseInsensitive), qPrintable(family));
}

void TestHindiFont::boldIsDrawnFromTheBoldFace()
{
    QVERIFY(QFontDatabase::styles(ui::HindiFontFamily).contains(QStringLiteral("Bold")));
    // Asks for Kruti Dev 010, as the controls do, so that the weight is tested through the
    // substitution as well.
    QFont bold(ui::KrutiDevFamily, 12);
    bold.setBold(true);
    const QRawFont drawn = QRawFont::fromFont(bold);
    QCOMPARE(drawn.familyName().compare(ui::HindiFontFamily, Qt::CaseInsensitive), 0);
    // Qt can also thicken a regular face when no bold one is found. The style name of the face in
    // use tells the two apart.
    QCOMPARE(drawn.styleName(), QStringLiteral("Bold"));
    // The opposite case: without it, a substitution that gave the bold face for both weights would
    // pass.
    QCOMPARE(QRawFont::fromFont(QFont(ui::KrutiDevFamily, 12)).styleName(), QStringLiteral("Regular"));
}

void TestHindiFont::drawsTextGlyphByGlyph()
{
    // The i-sign before its letter, a reph after it, a half form and marks: Qt must draw
    // each code point's own glyph, in the typed order, each at the advance of the one before.
    const QString text = QStringLiteral("fnYyh /keZ esa [kksts");
    QTextLayout layout(text, krutiFont(false));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Text that needs a second font is split into further runs, so a single run means that one
    // face drew the whole string.
    QCOMPARE(runs.size(), 1);
    const QRawFont font = runs.first().rawFont();
    QCOMPARE(font.familyName().compare(ui::HindiFontFamily, Qt::CaseInsensitive), 0);
    // Looks the characters up one by one in the cmap, without layout. Equal lists mean that the
    // layout replaced, joined and reordered nothing: the f typed first in "fnYyh" is also drawn
    // first.
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    QCOMPARE(runs.first().glyphIndexes(), glyphs);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const QList<QPointF> positions = runs.first().positions();
    qreal x = positions.first().x();
    // Position i is checked before advance i is added, so x is the sum of the advances before that
    // glyph. Kerning or a shifted mark would break the sum; 0.01 of a pixel is allowed for
    // rounding.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        QVERIFY(qAbs(positions[i].x() - x) < 0.01);
        x += advances[i].x();
    }
}

void TestHindiFont::krutiTextLooksLikeItsUnicodeDrawnByNoto_data()
{
    QTest::addColumn<QString>("kruti");
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<bool>("bold");
    struct Row {
        const char* covers;
        // Typed in the order of drawing, while the Unicode text is in the order of speech. In
        // "fcgkj" the i-sign f comes before its letter c; in बिहार the sign is stored after the
        // letter.
        QString kruti;
        // Spells what the Kruti Dev text looks like, not what it means: the ] draws a comma and
        // the % a colon, so "ua]%" is paired with नं,: here.
        QString unicode;
    };
    const QList<Row> rows = {
        // States: conjuncts with a half form (त्त), the pra ligature, a half sha before a letter
        {"state: uttar pradesh (tta, pra, e-sign, half sha + aa)", "mRrj izns'k",
            "उत्‍तर प्रदेश"},
        {"state: madhya pradesh (half dha, ya)", "e/; izns'k", "मध्य प्रदेश"},
        {"state: bihar (i-sign)", "fcgkj", "बिहार"},
        {"state: rajasthan (half sa, half tha + aa)", "jktLFkku", "राजस्‍थान"},
        {"state: maharashtra (half ssa, tta with rakar)", "egkjk\"Vª", "महाराष्‍ट्र"},
        {"state: haryana (nna as half + aa)", "gfj;k.kk", "हरियाणा"},
        {"state: west bengal (i-sign over a conjunct, anusvara)", "if'pe caxky",
            "पश्‍चिम बंगाल"},
        {"state: delhi (half la, ii-sign)", "fnYyh", "दिल्ली"},
        // Cities
        {"city: lucknow (kha as half + aa, uu)", "y[kuÅ", "लखनऊ"},
        {"city: agra", "vkxjk", "आगरा"},
        {"city: varanasi", "okjk.klh", "वाराणसी"},
        {"city: kanpur (u-sign)", "dkuiqj", "कानपुर"},
        {"city: jaipur", "t;iqj", "जयपुर"},
        {"city: bhopal (bha as half + aa, o-sign)", "Hkksiky", "भोपाल"},
        // Salutations
        {"salutation: shri (shra, ii)", "Jh", "श्री"},
        {"salutation: shrimati", "Jherh", "श्रीमती"},
        {"salutation: kumari (u-sign under ka)", "dqekjh", "कुमारी"},
        {"salutation: doctor (candra o, digit)", "MkW0", "डॉ0"},
        {"salutation: sushri", "lqJh", "सुश्री"},
        // The program's own captions
        {"caption: choose prompt (visarga as colon, the o-sign ®)", "%& PkqU® &%", ":- चुने -:"},
        {"caption: find (kha, o, e)", "[kksts", "खोजे"},
        {"caption: back", "okil", "वापस"},
        {"caption: phone no.", "Qksu ua]%", "फोन नं,:"},
        {"caption: mobile no. (the o-sign ®)", "e®ckby ua]%", "मोबाइल नं,:"},
        {"caption: serial no. (kra, candrabindu)", "Øek¡d- %", "क्रमाँक. :"},
        // Sentences
        {"sentence: i-sign before single letters and conjuncts", "fdrkc fyf[k, fnu fpëh", "किताब लिखिए दिन चिट्ठी"},
        {"sentence: reph over the last stem", "dk;kZy; /keZ ekxZ iwoZ", "कार्यालय धर्म मार्ग पूर्व"},
        {"sentence: reph drawn into the i-sign", "dhÆr", "कीर्ति"},
        {"sentence: conjuncts in one piece", "Kku =kf.k J)k fo|k }kj Økafr", "ज्ञान त्राणि श्रद्धा विद्या द्वार क्रांति"},
        {"sentence: rakar stroke and caret", "xzke Hkze Vªd Mªe", "ग्राम भ्रम ट्रक ड्रम"},
        {"sentence: anusvara clear of e and ai", "esa gSa dgha lHkh", "में हैं कहीं सभी"},
        {"sentence: nukta", "cM+k lM+d i<+kbZ", "बड़ा सड़क पढ़ाई"},
        {"sentence: Devanagari digits and danda", "ƒ„… †‡ˆ ‰Š‹å A", "१२३ ४५६ ७८९० ।"},
        {"sentence: digits typed on the top row", "12 xka/kh ekxZ 226001", "12 गांधी मार्ग 226001"},
        {"sentence: ri, u and uu signs", "—f\"k n`'; Qwy iq\"i", "कृषि दृश्य फूल पुष्प"},
    };
    for (const Row& row : rows) {
        // Each text gives two rows, one per weight, with the same strings; the names differ so
        // that a failure tells which weight is wrong.
        QTest::addRow("%s", row.covers) << row.kruti << row.unicode << false;
        QTest::addRow("%s, bold", row.covers) << row.kruti << row.unicode << true;
    }
}

void TestHindiFont::krutiTextLooksLikeItsUnicodeDrawnByNoto()
{
    QFETCH(QString, kruti);
    QFETCH(QString, unicode);
    QFETCH(bool, bold);
    const InkSimilarity::Score score = InkSimilarity::compare(kruti, krutiFont(bold), unicode, notoFont(bold));
    // A score of 1 is the pass mark. aWrongGlyphFailsTheMeasure requires less than 1 for misdrawn
    // texts, so a change to the measure has to satisfy both tests: neither too strict for sound
    // text nor too lax for one wrong glyph.
    QVERIFY2(score.value >= 1, qPrintable(score.describe()));
}

void TestHindiFont::aWrongGlyphFailsTheMeasure_data()
{
    QTest::addColumn<QString>("kruti");
    QTest::addColumn<QString>("unicode");
    // Each row is a text of the table above with one glyph drawn wrong.
    QTest::newRow("ma drawn as bha") << withWrongGlyph("Jherh", 2, u'Ò') << QStringLiteral("श्रीमती");
    QTest::newRow("i-sign drawn as ii-sign") << withWrongGlyph("fnYyh", 0, u'h') << QStringLiteral("दिल्ली");
    QTest::newRow("anusvara left out") << QStringLiteral("es") << QStringLiteral("में");
    QTest::newRow("nukta left out") << QStringLiteral("cMk") << QStringLiteral("बड़ा");
    QTest::newRow("digit 9 drawn as 8") << withWrongGlyph("‰Š‹", 2, u'Š') << QStringLiteral("७८९");
    // Index 13 is the e that begins the third word, "ekxZ". The longer the text, the less one
    // letter weighs in the whole picture, so this row tests that the measure does not average the
    // error away.
    QTest::newRow("one wrong letter in a long sentence")
        << withWrongGlyph("dk;kZy; /keZ ekxZ iwoZ", 13, u'Ò') << QStringLiteral("कार्यालय धर्म मार्ग पूर्व");
}

void TestHindiFont::aWrongGlyphFailsTheMeasure()
{
    QFETCH(QString, kruti);
    QFETCH(QString, unicode);
    // Both weights run inside one row: the row fails if the wrong glyph gets past the measure in
    // either of them.
    for (bool bold : {false, true}) {
        const InkSimilarity::Score score = InkSimilarity::compare(kruti, krutiFont(bold), unicode, notoFont(bold));
        QVERIFY2(score.value < 1, qPrintable(score.describe()));
    }
}

// Needs just the class declaration, so the test functions defined further down still belong to the
// run.
QTEST_MAIN(TestHindiFont)
namespace {

QImage drawn(const QString& text, const QFont& font)
{
    // A new image holds arbitrary pixels, so it is filled before drawing; otherwise two pictures
    // of the same text could differ. The text starts at x 4 on a baseline at y 40, and whatever
    // passes the 900 pixels is cut off.
    QImage image(900, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 40, text);
    return image;
}

} // namespace

void TestHindiFont::boxesDrawKrutiTextAsShapingWould_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    const QList<std::pair<const char*, QString>> texts = {
        {"name and address", QStringLiteral("Jh jke yky 'kekZ] 12 xkWa/kh ekxZ")},
        {"conjuncts and signs", QStringLiteral("mRrj izns'k] e/; izns'k] fnYyh /keZ esa [kksts")},
        {"every kind of piece", QStringLiteral("vbÃmÅ_, D[X?PTÖ÷ =KJ)|}Ì kfhqw`s¢ a¡Z±ÆÇ åƒ„…†")},
    };
    for (const auto& [what, text] : texts) {
        QTest::addRow("%s, regular", what) << text << false;
        QTest::addRow("%s, bold", what) << text << true;
    }
}

// The boxes draw without shaping, for speed; Kruti Dev text, made for drawing glyph by glyph,
// must come out exactly as shaped drawing gives it. (Latin text in a kerned font does not.)
void TestHindiFont::boxesDrawKrutiTextAsShapingWould()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    const QFont unshaped = ui::font(ui::KrutiDevFamily, 12, bold);
    // Without this flag both pictures would be drawn in the same way, and their equality would say
    // nothing about drawing without shaping.
    QVERIFY(unshaped.styleStrategy() & QFont::PreferNoShaping);
    QFont shaped = unshaped;
    shaped.setStyleStrategy(QFont::PreferDefault);
    const QImage expected = drawn(text, shaped);
    // Two blank pictures would be equal as well, so the expected one must differ from a picture of
    // no text.
    QVERIFY(expected != drawn(QString(), shaped));
    // Compares pixel by pixel, without tolerance; the two fonts differ in nothing but the style
    // strategy.
    QCOMPARE(drawn(text, unshaped), expected);
}

void TestHindiFont::boxesStillShapeUnicodeDevanagari()
{
    // क्ष and त्र are each one glyph when shaped, three characters when not.
    const QString text = QStringLiteral("क्षत्र");
    QTextLayout layout(text, ui::font(NotoFamily, 12));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // The layout may split the text into several runs, so their glyphs are added up. The text has
    // six characters, counting the two viramas; one glyph for each would give 6 and fail, two
    // conjunct glyphs give 2 and pass.
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    QVERIFY2(glyphs < text.size(), qPrintable(QString::number(glyphs)));
}

#include "test_hindifont.moc"
