#include "hindi/RecordScript.h"

#include <QTest>

namespace {

// Records of every kind: salutation, name, address, city, district, state, as stored.
const QList<hindi::RecordTexts>& records()
{
    static const QList<hindi::RecordTexts> rows = {
        {"MR.", "RAM LAL SHARMA", "12 MAIN ROAD\nNEAR TEMPLE", "JAIPUR", "JAIPUR", "RAJASTHAN"},
        {"Jh", "jke yky 'kekZ", "12 xka/kh ekxZ", "y[kuÅ", "y[kuÅ", "mÙkj izns'k"},
        {"", "ram lal", "main road", "new delhi", "New Delhi", "Delhi"},
        {"", "tom", "jim", "bhuj", "", ""},
        {"Jherh", "lhrk nsoh", "fudV eafnj", "vkxjk", "vkxjk", "mRrj izns'k"},
        {"Mr.", "Joseph D'Souza", "St. Mary's Church Road", "Panaji", "North Goa", "Goa"},
        {"", "eukst frokjh", "xyh ua- 5", "jkaph", "", ""},
        {"MR.", "RA;M", "", "", "", ""},
        {"Jh", "RAM", "", "", "", ""},
        {"", "jke", "tom", "", "", ""},
        {"", "kamal kishore", "vikas nagar", "kota", "kota", "rajasthan"},
        {QStringLiteral("श्री"), QStringLiteral("राम लाल"), "", QStringLiteral("लखनऊ"), "", ""},
        {"", "12", "", "", "", ""},
        {"", "", "", "", "", ""},
    };
    return rows;
}

} // namespace

class TestRecordScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptVotesDecideAsRecordScript();
    void latinOnlyTextsMakeALatinRecord_data();
    void latinOnlyTextsMakeALatinRecord();
};

// What RecordScripts keeps from record to record (the votes of repeated texts, which words
// convert in full) never changes a decision: every record, asked first, again and after the others.
void TestRecordScripts::keptVotesDecideAsRecordScript()
{
    hindi::RecordScripts scripts;
    for (int round = 0; round < 2; ++round) {
        for (const hindi::RecordTexts& record : records())
            QCOMPARE(scripts.of(record), hindi::recordScript(record));
    }
    // The same words in other places of other records.
    for (const hindi::RecordTexts& record : records()) {
        hindi::RecordTexts moved = record;
        std::swap(moved.name, moved.address);
        std::swap(moved.city, moved.salutation);
        QCOMPARE(scripts.of(moved), hindi::recordScript(moved));
    }
}

void TestRecordScripts::latinOnlyTextsMakeALatinRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latinOnly");
    QTest::newRow("capitals and digits") << "12 MAIN ROAD" << true;
    QTest::newRow("punctuation Latin uses") << "H.NO. 12/3, OLD CITY-2 (WEST) 'A' #4 & @ ? ! % $ _" << true;
    QTest::newRow("line breaks and tabs") << "A\nB\tC\rD" << true;
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("a small letter") << "RAm" << false;
    QTest::newRow("a semicolon") << "RA;M" << false;
    QTest::newRow("a double quote") << "RA\"M" << false;
    for (const char symbol : std::string_view("[]{}~`\\|^*=<>+")) {
        const QString text = QStringLiteral("RA") + QLatin1Char(symbol) + QStringLiteral("M");
        QTest::newRow(qPrintable(QStringLiteral("the symbol ") + QLatin1Char(symbol))) << text << false;
    }
    QTest::newRow("Windows-1252") << QStringLiteral("RAÅM") << false;
    QTest::newRow("Devanagari") << QStringLiteral("राम") << false;
}

// A text said to vote Latin only makes, in every text of a record, a Latin record, and a record
// of such texts with one more text of another kind is decided by the rules themselves.
void TestRecordScripts::latinOnlyTextsMakeALatinRecord()
{
    QFETCH(QString, text);
    QFETCH(bool, latinOnly);
    QCOMPARE(hindi::votesLatinOnly(text.toUtf8()), latinOnly);
    if (!latinOnly)
        return;
    const hindi::RecordTexts everywhere{text, text, text, text, text, text};
    QCOMPARE(hindi::recordScript(everywhere), hindi::Script::Latin);
    const hindi::RecordTexts alone{"", text, "", "", "", ""};
    QCOMPARE(hindi::recordScript(alone), hindi::Script::Latin);
}

QTEST_GUILESS_MAIN(TestRecordScripts)
#include "test_recordscripts.moc"
