/*
 * Runs the program's export command on a fresh database and reads the result back, so that what
 * counts is the content of the CSV or vCard file. Each test creates a TestDatabase and calls
 * fillRecords before kalvora() starts the program. The five records are chosen so that state,
 * city, script, photo and an inconvertible character each change some result. Exit code 2 means
 * the export was written but a text was not converted in full; 1 means wrong use, with no file
 * left behind.
 */
#include "support/ExportReadBack.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    // Stays -1 for a run that did not end normally, a value no test expects.
    int exitCode = -1;
    // Kept as bytes, since a test checks the byte order mark and saves the output unchanged.
    QByteArray out;
    QString err;
};

Run kalvora(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KALVORA_EXECUTABLE), arguments);
    // False after a minute, and also when the program could not be started, so a wrong path ends
    // the tests here.
    if (!process.waitForFinished(60000))
        qFatal("kalvora %s did not finish", qPrintable(arguments.join(u' ')));
    // QProcess gives a meaningful exit code only after a normal exit, hence the check before it is
    // read.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        QString::fromUtf8(process.readAllStandardError())};
}

// Two JAIPURs in two states, a Kruti Dev record, one photo and one text that cannot be converted.
void fillRecords(TestDatabase& db)
{
    // Serial number 4 goes in before 1, so an export in order of insertion would fail. The values
    // end in a space, which the exported names must not keep.
    db.addRecord({{"Id", 4}, {"Nm", "RAM "}, {"City", "JAIPUR "}, {"State", "RAJASTHAN "}, {"Mob", 9876543210.0}});
    db.addRecord({{"Id", 1}, {"Nm", "SITA "}, {"City", "JAIPUR "}, {"State", "ODISHA "}});
    // The × has no Kruti Dev code, so an export that includes this record ends with exit code 2.
    db.addRecord({{"Id", 2}, {"Nm", "jke × yky "}, {"City", "y[kuÅ "}, {"State", "mRrj izns'k "}});
    db.addRecord({{"Id", 3}, {"Nm", "GOPAL "}, {"City", "AJMER "}, {"State", "RAJASTHAN "}});
    db.addRecord({{"Id", 7}, {"Nm", "HARI "}, {"City", "JAIPUR "}, {"State", "RAJASTHAN "}});
    // PicLen states the length of the four bytes bound to the placeholder. Record 7 is the only
    // one with a photo.
    db.exec(
        QStringLiteral("INSERT INTO MstPic (Code, Pic, PicLen) VALUES (7, ?, 4)"), {QByteArray("\xFF\xD8\xFF\xE0")});
}

QStringList serialsOf(const QJsonObject& csv)
{
    QStringList serials;
    // Rows are taken in file order, so comparing the list checks the sorting as well as the
    // selection. A serial number that is not a JSON string would come out empty.
    for (const QJsonValue row : csv.value("rows").toArray())
        serials.append(row.toObject().value("Serial").toString());
    return serials;
}

} // namespace

class TestExportCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectsByStateAndCity_data();
    void selectsByStateAndCity();
    void writesStandardOutputAndASummary();
    void cardsOfASelection();
    void wrongUseWritesNothing_data();
    void wrongUseWritesNothing();
};

void TestExportCommand::selectsByStateAndCity_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("serials");
    QTest::newRow("all") << QStringList{} << QStringList{"1", "2", "3", "4", "7"};
    QTest::newRow("a state") << QStringList{"--state", "RAJASTHAN"} << QStringList{"3", "4", "7"};
    // Record 1 is in JAIPUR too, but in ODISHA, so only 4 and 7 remain.
    QTest::newRow("a city of the state") << QStringList{"--state", "RAJASTHAN", "--city", "JAIPUR"}
                                         << QStringList{"4", "7"};
    // The city is typed in small letters and stored in capitals, and still has to match.
    QTest::newRow("the same city in another state")
        << QStringList{"--state", "ODISHA", "--city", "jaipur"} << QStringList{"1"};
    // Record 2 stores its state in Kruti Dev codes; the option finds it by the Unicode spelling.
    QTest::newRow("a Hindi state in Unicode") << QStringList{"--state", "उत्तर प्रदेश"} << QStringList{"2"};
}

void TestExportCommand::selectsByStateAndCity()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, serials);
    TestDatabase db;
    db.create();
    fillRecords(db);
    QTemporaryDir out;
    const QString path = out.filePath("chosen.csv");
    const Run run = kalvora(QStringList{"export"} + options + QStringList{"--output", path});
    // Both codes are right here: selections with record 2 in them end with 2 because of its ×, the
    // others with 0.
    QVERIFY2(run.exitCode == 0 || run.exitCode == 2, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(serialsOf(readExportBack("csv", path)), serials);
    // Without a plural ending the beginning fits both "1 record" and "3 records".
    QVERIFY2(run.err.startsWith(QStringLiteral("%1 record").arg(serials.size())), qPrintable(run.err));
}

void TestExportCommand::writesStandardOutputAndASummary()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    QTemporaryDir out;
    const Run run = kalvora({"export", "--photos", out.filePath("photos")});
    QCOMPARE(run.exitCode, 2);
    // The UTF-8 byte order mark comes before the header. The S can follow the escape directly
    // because it is no hexadecimal digit.
    QVERIFY(run.out.startsWith("\xEF\xBB\xBFSerial,"));
    QFile file(out.filePath("out.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(run.out);
    // Closing writes out what is still buffered; the reader opens the file by name right after.
    file.close();
    const QJsonObject csv = readExportBack("csv", file.fileName());
    QCOMPARE(serialsOf(csv), (QStringList{"1", "2", "3", "4", "7"}));
    // Rows are sorted by serial number, so the last is record 7. Its Photo column holds the path
    // inside the folder given with --photos.
    QCOMPARE(csv.value("rows").toArray().last().toObject().value("Photo").toString(),
        QDir(out.filePath("photos")).filePath("7.jpg"));
    QVERIFY(QFile::exists(out.filePath("photos/7.jpg")));
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "5 records written, 1 photo written, 1 text not converted in full");
    QVERIFY2(lines[1].startsWith("record 2, name: "), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(u'×'), qPrintable(lines[1]));
}

void TestExportCommand::cardsOfASelection()
{
    TestDatabase db;
    db.create();
    fillRecords(db);
    QTemporaryDir out;
    const QString path = out.filePath("rajasthan.vcf");
    const Run run
        = kalvora({"export", "--format", "vcard", "--vcard-version", "3.0", "--state", "RAJASTHAN", "--output", path});
    // Record 2 is not in RAJASTHAN, so here nothing is left unconverted.
    QCOMPARE(run.exitCode, 0);
    const QJsonArray cards = readExportBack("vcard", path).value("cards").toArray();
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards[0].toObject().value("version").toString(), "3.0");
    // The selection is 3, 4 and 7, which makes the third card HARI's, the one with the photo.
    QCOMPARE(cards[2].toObject().value("fn").toString(), "HARI");
    QCOMPARE(QByteArray::fromBase64(cards[2].toObject().value("photo").toString().toLatin1()),
        QByteArray("\xFF\xD8\xFF\xE0"));
    // The whole text is compared, so a further line about a single record would fail.
    QCOMPARE(run.err, "3 records written, 1 photo written, 0 texts not converted in full\n");
}

void TestExportCommand::wrongUseWritesNothing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown format") << QStringList{"--format", "xls"} << "--format is csv or vcard";
    QTest::newRow("an unknown vCard version")
        << QStringList{"--format", "vcard", "--vcard-version", "2.1"} << "--vcard-version is 4.0 or 3.0";
    QTest::newRow("a city without its state") << QStringList{"--city", "JAIPUR"} << "--city needs --state";
    QTest::newRow("a state the directory lacks") << QStringList{"--state", "GOA"} << "no state 'GOA'";
    // AJMER is in the directory, but under RAJASTHAN, so the city has to be looked up within its
    // state.
    QTest::newRow("a city the state lacks")
        << QStringList{"--state", "ODISHA", "--city", "AJMER"} << "has no city 'AJMER'";
    QTest::newRow("no such option") << QStringList{"--colour"} << "Unknown option 'colour'";
}

void TestExportCommand::wrongUseWritesNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    TestDatabase db;
    db.create();
    fillRecords(db);
    QTemporaryDir out;
    const Run run = kalvora(QStringList{"export"} + options + QStringList{"--output", out.filePath("x.csv")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

QTEST_GUILESS_MAIN(TestExportCommand)
#include "test_exportcommand.moc"
