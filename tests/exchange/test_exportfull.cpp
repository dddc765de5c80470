#include "data/Connection.h"
#include "data/Selection.h"
#include "exchange/Export.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTest>

using exchange::ExportFormat;

// An export to a disk that fills up: the device refuses the bytes, whichever thread hands them
// over, and the export ends with the device's own words rather than ending the program.
class TestExportFull : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullDeviceEndsTheExport_data();
    void fullDeviceEndsTheExport();
};

void TestExportFull::fullDeviceEndsTheExport_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<int>("records");
    // A few records are written when the export ends; more, while the chunk after them is made.
    QTest::newRow("csv, a few records") << ExportFormat::Csv << 10;
    QTest::newRow("csv, several chunks") << ExportFormat::Csv << SelectionReader::ChunkSize * 2 + 500;
    QTest::newRow("vcard, several chunks") << ExportFormat::VCard4 << SelectionReader::ChunkSize * 2 + 500;
}

void TestExportFull::fullDeviceEndsTheExport()
{
    QFETCH(ExportFormat, format);
    QFETCH(int, records);
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full here");
    TestDatabase db;
    db.create();
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " INSERT INTO MstReco (Id, Nm, Addres, City, State) SELECT i, 'NAME ' || i,"
                           " 'HOUSE ' || i || ' MAIN ROAD NEAR THE OLD TEMPLE', 'JAIPUR ', 'RAJASTHAN ' FROM n"),
        {records});
    Connection connection;
    connection.open(db.path());
    exchange::ExportOptions options;
    options.format = format;
    try {
        exchange::exportRecords(connection, Selection{}, options, full);
        QFAIL("the export went on past a full disk");
    } catch (const exchange::ExportError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("cannot write the export: ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("space")), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestExportFull)
#include "test_exportfull.moc"
