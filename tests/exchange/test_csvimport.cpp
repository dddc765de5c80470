/*
 * Runs CsvImport on small CSV files and checks the counts in its summary, the MstReco records it
 * stores and the rejects file it writes. Usually a TestDatabase is created, write() puts the bytes
 * in its folder, import() runs them over a connection of its own, and the outcome is read back
 * from the database or through readExportBack. The tests for a full disk and for cancelling call
 * CsvImport::run themselves, because they need hold of the connection or the observer. The header
 * test uses ColumnMapping alone, with no database. Where nothing may be written, the database
 * file's hash is compared before and after.
 */
#include "support/ExportReadBack.h"
#include "support/FileBytes.h"
#include "support/TestDatabase.h"

#include "data/Connection.h"
#include "data/LookAlikes.h"
#include "data/RecordError.h"
#include "exchange/ColumnMapping.h"
#include "exchange/CsvImport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

namespace {

using ColumnMapping::Target;

// Fourteen columns in a fixed order. The rows of aRowIsCheckedAsTheWindowsCheckARecord_data are
// matched to it by position, so each needs thirteen commas outside quotes; a column added here
// shifts them all.
const QByteArray Header = "Salutation,Name,Address,City,District,State,PIN,STD code,Phone,Mobile,Category,"
                          "Sub-category,E-mail,Web site";

// The file to import, in the test's folder.
QString write(const TestDatabase& db, const QByteArray& bytes)
{
    return FileBytes::write(db.folder() + QStringLiteral("/in.csv"), bytes);
}

// The options are taken by value, so setting path does not touch the caller's. The plain Observer
// serves the tests that neither follow the progress nor cancel.
CsvImport::Summary import(const TestDatabase& db, const QString& path, CsvImport::Options options = {})
{
    options.path = path;
    Connection connection;
    connection.open(db.path());
    CsvImport::Observer quiet;
    return CsvImport::run(connection, options, quiet);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row. The slots that store records create their own TestDatabase, so they do not
// depend on one another's order.
class TestCsvImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRowIsCheckedAsTheWindowsCheckARecord_data();
    void aRowIsCheckedAsTheWindowsCheckARecord();
    void theHeaderFindsTheColumns_data();
    void theHeaderFindsTheColumns();
    void filesOfRealWorldShapes_data();
    void filesOfRealWorldShapes();
    void theRejectsFileHoldsEachRefusedRowAsItWas();
    void validRowsGetTheNextSerialNumbersInFileOrder();
    void aRowThatLooksLikeAnotherIsRefused_data();
    void aRowThatLooksLikeAnotherIsRefused();
    void aFullDiskLeavesTheFileAsItWas();
    void aDryRunWritesNoRecord();
    void cancelWritesNothing();
};

// Each row is one line under Header, with either stored or refused filled and the other left
// empty; the test chooses its branch by refused.
void TestCsvImport::aRowIsCheckedAsTheWindowsCheckARecord_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("defaultSalutation");
    // What the record holds (column=value|...), or, for a refused row, the beginning of its reason.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("refused");

    // Name, city and e-mail are expected with one space at the end, the salutation and the numbers
    // without.
    QTest::newRow("a complete Latin row") << QByteArray(
        "MR.,RAM KUMAR,12 MG ROAD,JAIPUR,JAIPUR,RAJASTHAN,302001,141,2345678,9829012345,,,ram@example.com,")
                                          << QString()
                                          << "Init=MR.|InitId=1|Nm=RAM KUMAR |City=JAIPUR "
                                             "|Pin=302001|Std=141|Phone=2345678|Mob=9829012345|email=ram@example.com "
                                          << QString();
    // Neither case nor the missing stop matters: mrs is found as MRS. and stored in the list's
    // spelling.
    QTest::newRow("a salutation in any case, without its stop")
        << QByteArray("mrs,SITA,A,KOTA,,,,,,,,,,") << QString() << "Init=MRS.|InitId=2" << QString();
    // Jh has InitId 1 just as MR. has, so the id alone does not tell a Hindi record from a Latin
    // one; Init has to be stored with it.
    QTest::newRow("a Kruti Dev salutation") << QByteArray("Jh,jke izlkn,xka/kh uxj,t;iqj,,,,,,,,,,") << QString()
                                            << "Init=Jh|InitId=1|Nm=jke izlkn " << QString();
    // The Unicode text is converted to Kruti Dev before it is stored, the salutation, city and
    // state as well as the name.
    QTest::newRow("Unicode Devanagari is a Hindi record")
        << QByteArray("श्री,राम प्रसाद,गांधी नगर,जयपुर,,राजस्थान,,,,,,,,") << QString()
        << "Init=Jh|InitId=1|Nm=jke izlkn |Addres=xka/kh uxj |City=t;iqj |State=jktLFkku " << QString();
    // The script of the row's other cells decides: MR. becomes Jh, and the id stays 1.
    QTest::newRow("a Latin salutation on a Devanagari row is its Hindi text")
        << QByteArray("MR.,राम,गांधी नगर,जयपुर,,,,,,,,,,") << QString() << "Init=Jh|InitId=1" << QString();
    // The default fills in for an empty salutation cell. With no default the same row is refused,
    // as "no salutation" below shows.
    QTest::newRow("the default salutation") << QByteArray(",RAM,A,KOTA,,,,,,,,,,") << "DR."
                                            << "Init=DR.|InitId=4" << QString();
    QTest::newRow("a salutation not in the list")
        << QByteArray("SIR,RAM,A,KOTA,,,,,,,,,,") << QString() << QString() << "Select Initial: SIR is not in the list";
    QTest::newRow("no salutation") << QByteArray(",RAM,A,KOTA,,,,,,,,,,") << QString() << QString()
                                   << "Select Initial: the row has no salutation";
    // The name is two spaces, so spaces alone count as blank.
    QTest::newRow("no name") << QByteArray("MR.,  ,A,KOTA,,,,,,,,,,") << QString() << QString() << "Name Blank";
    QTest::newRow("no address") << QByteArray("MR.,RAM,,KOTA,,,,,,,,,,") << QString() << QString() << "Address Blank";
    QTest::newRow("no city") << QByteArray("MR.,RAM,A, ,,,,,,,,,,") << QString() << QString() << "City Blank";
    QTest::newRow("a phone number written with spaces and hyphens")
        << QByteArray("MR.,RAM,A,KOTA,,,302 001,,,98290-12345,,,,") << QString() << "Pin=302001|Mob=9829012345"
        << QString();
    // 1e10 is accepted as a number, and its value is then written out and measured: 10000000000
    // has 11 digits. The reason thus shows the number and not the cell's text.
    QTest::newRow("a number its box could not show")
        << QByteArray("MR.,RAM,A,KOTA,,,1e10,,,,,,,") << QString() << QString()
        << "The PinCode does not fit in its box: 10000000000 has 11 digits";
    // The digits are 919829012345, twelve of them; without the leading 91 the ten of the mobile
    // remain.
    QTest::newRow("a mobile with India's country code")
        << QByteArray("MR.,RAM,A,KOTA,,,,,,+91 98290 12345,,,,") << QString() << "Mob=9829012345" << QString();
    QTest::newRow("a mobile with the trunk 0")
        << QByteArray("MR.,RAM,A,KOTA,,,,,,098290-12345,,,,") << QString() << "Mob=9829012345" << QString();
    // 447700900123 also has twelve digits, but 44 is not taken off, so it stays too long.
    QTest::newRow("another country's mobile is too long")
        << QByteArray("MR.,RAM,A,KOTA,,,,,,+44 7700 900123,,,,") << QString() << QString()
        << "The Mobile does not fit in its box: 447700900123 has 12 digits";
    // The STD code is not split off into its own column. The hyphen goes and the leading 0 has no
    // place in a number, which leaves 1412345678 with ten digits.
    QTest::newRow("a phone with its STD code is too long")
        << QByteArray("MR.,RAM,A,KOTA,,,,,0141-2345678,,,,,") << QString() << QString()
        << "The Phone does not fit in its box: 1412345678 has 10 digits";
    QTest::newRow("letters in a number") << QByteArray("MR.,RAM,A,KOTA,,,,,12abc,,,,,") << QString() << QString()
                                         << "The Phone is no number: 12abc";
    QTest::newRow("a name longer than its box")
        << QByteArray("MR.," + QByteArray(51, 'N') + ",A,KOTA,,,,,,,,,,") << QString() << QString()
        << "The Name does not fit in its box: 51 characters";
    // The name mixes both scripts. The row is refused for it rather than stored with the Latin
    // letters changed or left out.
    QTest::newRow("Devanagari with Latin letters cannot be Kruti Dev")
        << QByteArray("श्री,राम Kumar,गांधी नगर,जयपुर,,,,,,,,,,") << QString() << QString()
        << "The Name cannot be written in Kruti Dev 010";
    // The names are turned into the ids of the list that the test inserts: nkunkrk is 3 and
    // vkthou, within it, is 7.
    QTest::newRow("a category and sub-category of the lists")
        << QByteArray("MR.,RAM,A,KOTA,,,,,,,nkunkrk,vkthou,,") << QString() << "CategoryId1=3|CategoryId2=7"
        << QString();
    QTest::newRow("a category not in the list") << QByteArray("MR.,RAM,A,KOTA,,,,,,,DONOR,,,") << QString() << QString()
                                                << "The category DONOR is not in the list";
    // lnL; does exist as sub-category 8, but under category 5, so a sub-category is looked up
    // within the row's own category only.
    QTest::newRow("a sub-category of another category")
        << QByteArray("MR.,RAM,A,KOTA,,,,,,,nkunkrk,lnL;,,") << QString() << QString()
        << "The sub-category lnL; is not in the list of nkunkrk";
    // The CR LF inside the quotes is stored as a single LF and does not end the row.
    QTest::newRow("an address over lines") << QByteArray("MR.,RAM,\"12 MG ROAD\r\nNEAR TEMPLE\",KOTA,,,,,,,,,,")
                                           << QString() << "Addres=12 MG ROAD\nNEAR TEMPLE " << QString();
}

void TestCsvImport::aRowIsCheckedAsTheWindowsCheckARecord()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, defaultSalutation);
    QFETCH(QString, stored);
    QFETCH(QString, refused);
    TestDatabase db;
    db.create();
    // Two categories, each with one sub-category: 3 with 7, and 5 with 8. The second pair is there
    // for the row whose sub-category belongs elsewhere.
    db.exec(QStringLiteral("INSERT INTO CateDonetion (Id, Descri, Id2, Descri2) VALUES (3, 'nkunkrk', 7, 'vkthou'), "
                           "(5, 'lnL;', 8, 'lnL;')"));
    const QString path = write(db, Header + "\r\n" + row + "\r\n");
    CsvImport::Options options;
    options.defaultSalutation = defaultSalutation;
    const CsvImport::Summary summary = import(db, path, options);
    if (!refused.isEmpty()) {
        QCOMPARE(summary.imported, 0);
        QCOMPARE(summary.refused, 1);
        // Python's csv module reads the rejects file back.
        const QJsonArray rejects = readExportBack("csv", summary.rejectsPath).value("rows").toArray();
        QCOMPARE(rejects.size(), 1);
        const QString reason = rejects[0].toObject().value("Reason").toString();
        // Only the beginning is compared, so a reason may go on after the part that the table
        // gives.
        QVERIFY2(reason.startsWith(refused), qPrintable(reason));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstReco")).toInt(), 0);
        return;
    }
    QCOMPARE(summary.refused, 0);
    QCOMPARE(summary.imported, 1);
    const QList<QVariantMap> records = db.rows(QStringLiteral("SELECT * FROM MstReco"));
    QCOMPARE(records.size(), 1);
    // Just the columns named in stored are compared. The value is everything after the first
    // equals sign. A column that does not exist would read as an empty text, so an expected value
    // should never be empty.
    for (const QString& pair : stored.split(u'|')) {
        const QString column = pair.section(u'=', 0, 0);
        const QString expected = pair.section(u'=', 1);
        QCOMPARE(records[0].value(column).toString(), expected);
    }
}

void TestCsvImport::theHeaderFindsTheColumns_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("overrides");
    // The target of each column, by the names our export writes ("" for a column not read).
    QTest::addColumn<QStringList>("targets");
    // Serial and Photo, which our export can add after the usual columns, have targets of their
    // own here and do not count as unknown.
    QTest::newRow("our export") << QString::fromUtf8(Header + ",Serial,Photo").split(u',') << QString()
                                << QStringList{"Salutation", "Name", "Address", "City", "District", "State", "PIN",
                                       "STD code", "Phone", "Mobile", "Category", "Sub-category", "E-mail", "Web site",
                                       "Serial", "Photo"};
    QTest::newRow("an address book's names, in any case")
        << QStringList{"Title", "FIRST NAME", "Middle Name", "last name", "Home Street", "Home City", "Home State",
               "Home Postal Code", "Mobile Phone", "Home Phone", "E-mail Address", "Web Page", "Notes"}
        << QString()
        << QStringList{"Salutation", "First name", "Middle name", "Last name", "Address", "City", "State", "PIN",
               "Mobile", "Phone", "E-mail", "Web site", ""};
    // A phone's export names its numbers in turn; the first is most often the mobile.
    QTest::newRow("a phone's export") << QStringList{"Name Prefix", "Given Name", "Family Name", "E-mail 1 - Value",
        "Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Value", "Address 1 - Street", "Address 1 - City",
        "Address 1 - Region", "Address 1 - Postal Code"}
                                      << QString()
                                      << QStringList{"Salutation", "First name", "Last name", "E-mail", "", "Mobile",
                                             "Phone", "Address", "City", "State", "PIN"};
    QTest::newRow("ZIP and cell") << QStringList{"Full Name", "Street", "Town", "ZIP", "Cell", "Email"} << QString()
                                  << QStringList{"Name", "Address", "City", "PIN", "Mobile", "E-mail"};
    // Phone is taken by the time Business Phone is reached, so the later column stays unread and
    // cannot overwrite the first.
    QTest::newRow("a second column for a field is not read")
        << QStringList{"Name", "Phone", "Business Phone"} << QString() << QStringList{"Name", "Phone", ""};
    // The three forms of an override: a column by its name in any case, an empty value that leaves
    // the field unread, and a column by its number counted from 1, where 4 is Town, the last of
    // the four.
    QTest::newRow("overridden") << QStringList{"Name", "Phone", "Handy", "Town"} << "Mobile=handy,Phone=,city=4"
                                << QStringList{"Name", "", "Mobile", "City"};
}

void TestCsvImport::theHeaderFindsTheColumns()
{
    QFETCH(QStringList, header);
    QFETCH(QString, overrides);
    QFETCH(QStringList, targets);
    std::vector<Target> mapping = ColumnMapping::fromHeader(header);
    // applyOverrides changes the mapping in place; std::nullopt means that it had nothing to
    // object to in the overrides.
    QCOMPARE(ColumnMapping::applyOverrides(mapping, header, overrides), std::nullopt);
    QStringList names;
    // A column that is not read adds an empty name instead of being skipped, so that names keeps
    // one entry for each column and lines up with the header.
    for (const Target target : mapping)
        names.append(target == Target::None ? QString() : ColumnMapping::targetName(target));
    QCOMPARE(names, targets);
}

// names lists every record the file should give, in file order; address is that of the first
// record only.
void TestCsvImport::filesOfRealWorldShapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("address");

    // The mark's three bytes must not stick to the first header cell, which would then no longer
    // read Name.
    QTest::newRow("a byte-order mark, CR LF")
        << QByteArray("\xEF\xBB\xBFName,Salutation,Address,City\r\nRAM,MR.,A,KOTA\r\nSITA,MRS.,B,AGRA\r\n")
        << QStringList{"RAM ", "SITA "} << "A ";
    // The separator is found from the file. The comma in RAM, JR. is then plain text, while the
    // semicolon in the address needs its quotes.
    QTest::newRow("semicolons, LF") << QByteArray("Name;Salutation;Address;City\nRAM, JR.;MR.;\"A; B\";KOTA\n")
                                    << QStringList{"RAM, JR. "} << "A; B ";
    // Byte C9 followed by a comma or a space is not valid UTF-8, so the file has to be read as
    // Windows-1252, where C9 is É and 93 and 94 are the curly quotes.
    QTest::newRow("Windows-1252") << QByteArray(
        "Name,Salutation,Address,City\r\nJOS\xC9,MR.,CAF\xC9 \x93ROAD\x94,KOTA\r\n")
                                  << QStringList{"JOSÉ "} << "CAFÉ “ROAD” ";
    // A doubled quote inside quotes stands for one quote, and a line break inside quotes belongs
    // to the cell.
    QTest::newRow("a quoted line break and quotes")
        << QByteArray("Name,Salutation,Address,City\n\"RAM \"\"R\"\"\",MR.,\"1 A ST\nNEAR B\",KOTA\nSITA,MRS.,C,AGRA\n")
        << QStringList{"RAM \"R\" ", "SITA "} << "1 A ST\nNEAR B ";
    QTest::newRow("no line end on the last line")
        << QByteArray("Name,Salutation,Address,City\r\nRAM,MR.,A,KOTA") << QStringList{"RAM "} << "A ";
    // The row of empty cells and the blank lines are passed over: they count neither as imported
    // nor as refused.
    QTest::newRow("empty last lines and a row of empty cells")
        << QByteArray("Name,Salutation,Address,City\r\nRAM,MR.,A,KOTA\r\n,,,\r\n\r\n\r\n") << QStringList{"RAM "}
        << "A ";
    // The header has six cells and the row eight. Notes and Birthday have no target, x and y have
    // no header, and none of the four keeps the row from being imported.
    QTest::newRow("extra columns, and cells past the header")
        << QByteArray("Name,Salutation,Notes,Address,City,Birthday\nRAM,MR.,friend,A,KOTA,1990-01-01,x,y\n")
        << QStringList{"RAM "} << "A ";
    QTest::newRow("CR alone ends a line")
        << QByteArray("Name,Salutation,Address,City\rRAM,MR.,A,KOTA\rSITA,MRS.,B,AGRA\r")
        << QStringList{"RAM ", "SITA "} << "A ";
}

void TestCsvImport::filesOfRealWorldShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QString, address);
    TestDatabase db;
    db.create();
    const CsvImport::Summary summary = import(db, write(db, bytes));
    // Checked before the names, as a refused row would otherwise show only as a shorter list.
    QCOMPARE(summary.refused, 0);
    QCOMPARE(summary.imported, names.size());
    QStringList stored;
    // Serial numbers are given in file order, so ordering by Id gives the rows back in that order.
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT Nm FROM MstReco ORDER BY Id")))
        stored.append(row.value(QStringLiteral("Nm")).toString());
    QCOMPARE(stored, names);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Addres FROM MstReco ORDER BY Id LIMIT 1")).toString(), address);
}

void TestCsvImport::theRejectsFileHoldsEachRefusedRowAsItWas()
{
    TestDatabase db;
    db.create();
    const QByteArray bytes = "Name;Salutation;Address;City;Notes\r\n"
                             "RAM;MR.;A;KOTA;\r\n"
                             "\"SITA, \"\"S\"\"\";SIR;\"1 A ST\r\nNEAR B\";AGRA;x\r\n"
                             "\r\n"
                             "MOHAN;MR.;C;;\"y;z\"\r\n"
                             "=HYPERLINK(\"http://x\");SIR;D;KOTA;\r\n";
    const QString path = write(db, bytes);
    const CsvImport::Summary summary = import(db, path);
    QCOMPARE(summary.imported, 1);
    QCOMPARE(summary.refused, 3);
    QCOMPARE(summary.rejectsPath, path + QStringLiteral(".rejects.csv"));
    const QJsonObject read = readExportBack("csv", summary.rejectsPath);
    // The file's own columns come first, even Notes, which the import does not read, followed by
    // Line and Reason.
    QCOMPARE(read.value("header").toArray(),
        QJsonArray::fromStringList({"Name", "Salutation", "Address", "City", "Notes", "Line", "Reason"}));
    // A single width for the whole file: five columns of the original and the two added ones.
    QCOMPARE(read.value("widths").toArray(), QJsonArray{7});
    const QJsonArray rejects = read.value("rows").toArray();
    QCOMPARE(rejects.size(), 3);
    // The cells of a row without its Reason, which is checked apart because not every one is
    // compared in full.
    auto fields = [](const QJsonValue& row) {
        QStringList values;
        for (const char* name : {"Name", "Salutation", "Address", "City", "Notes", "Line"})
            values.append(row.toObject().value(QLatin1String(name)).toString());
        return values;
    };
    // The cell keeps its CR LF here, although a stored record would have LF alone. Line is the
    // line on which the row begins, 3, not the one on which it ends.
    QCOMPARE(fields(rejects[0]), (QStringList{"SITA, \"S\"", "SIR", "1 A ST\r\nNEAR B", "AGRA", "x", "3"}));
    QVERIFY(rejects[0].toObject().value("Reason").toString().startsWith(QStringLiteral("Select Initial")));
    QCOMPARE(fields(rejects[1]), (QStringList{"MOHAN", "MR.", "C", "", "y;z", "6"}));
    QCOMPARE(rejects[1].toObject().value("Reason").toString(), QStringLiteral("City Blank"));
    // A spreadsheet that opens the file runs no formula from it; an import reads the text back.
    QCOMPARE(fields(rejects[2]).first(), QStringLiteral("'=HYPERLINK(\"http://x\")"));
    // One record gives the singular "serial number 1"; a run of them is written as a range, as the
    // next test shows.
    QCOMPARE(CsvImport::summaryText(summary),
        QStringLiteral("1 imported (serial number 1), 3 refused, see %1").arg(summary.rejectsPath));
}

void TestCsvImport::validRowsGetTheNextSerialNumbersInFileOrder()
{
    TestDatabase db;
    db.create();
    // The highest number in use is 1200, so the import has to start at 1201.
    db.addRecord({{"Id", 1200}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OLD "}, {"Addres", "A "}, {"City", "KOTA "}});
    QByteArray bytes = "Name,Salutation,Address,City,Serial\n";
    // Row 700 has a salutation that is not in the list and is refused, which leaves 1499 of 1500.
    // Each row also carries 9 in a Serial column, and that must not decide the number it gets.
    for (int i = 0; i < 1500; ++i)
        bytes += "P" + QByteArray::number(i) + (i == 700 ? ",SIR" : ",MR.") + ",A,KOTA,9\n";
    const CsvImport::Summary summary = import(db, write(db, bytes));
    QCOMPARE(summary.imported, 1499);
    QCOMPARE(summary.firstSerialNumber, 1201);
    // 1200 + 1499 = 2699: the refused row uses up no number.
    QCOMPARE(summary.lastSerialNumber, 2699);
    QVERIFY(CsvImport::summaryText(summary).startsWith(
        QStringLiteral("1,499 imported (serial numbers 1,201-2,699), 1 refused, see ")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 1201")).toString(), QStringLiteral("P0 "));
    // P699 gets 1900, P700 is refused, and so P701 follows with 1901 and leaves no gap.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 1901")).toString(), QStringLiteral("P701 "));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Nm FROM MstReco WHERE Id = 2699")).toString(), QStringLiteral("P1499 "));
}

void TestCsvImport::aRowThatLooksLikeAnotherIsRefused_data()
{
    // The rows after the header; the last one is refused with reason, or imported when it is empty.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<QString>("reason");

    // The reason gives the record's name and city without the space they are stored with.
    const QString ramKumar = QStringLiteral("looks the same as record 7 RAM KUMAR, JAIPUR");
    // Name and city are both different, so the mobile alone is enough: 98290-12345 is record 7's
    // number once the hyphen is gone.
    QTest::newRow("the same mobile") << QByteArray("MRS.,SITA DEVI,B,KOTA,98290-12345\n") << false << false << ramKumar;
    // Case, dots and spaces are left out of the comparison, so r.a.m   Kumar in Jai pur. equals
    // RAM KUMAR in JAIPUR. The address differs and has no say.
    QTest::newRow("the same name and city, spaced, dotted and cased otherwise")
        << QByteArray("MR.,r.a.m   Kumar,9 STATION ROAD, Jai pur.,\n") << false << false << ramKumar;
    QTest::newRow("a Kruti Dev row spaced otherwise") << QByteArray("Jh,jke  izlkn,dqN,t;iqj ,\n") << false << false
                                                      << QStringLiteral("looks the same as record 8 jke izlkn, t;iqj");
    // The row is compared after its conversion to Kruti Dev; as typed it would share no character
    // with record 8.
    QTest::newRow("Unicode Devanagari against a Kruti Dev record")
        << QByteArray("श्री,राम प्रसाद,गांधी नगर,जयपुर,\n") << false << true
        << QStringLiteral("looks the same as record 8 jke izlkn, t;iqj");
    // The same name in Latin letters is not matched with its Kruti Dev spelling, so the row is
    // imported.
    QTest::newRow("a Latin row of a Hindi record's person")
        << QByteArray("MR.,RAM PRASAD,A,JAIPUR,\n") << false << false << QString();
    // The whole name has to match: RAM KUMARI only begins like record 7's name.
    QTest::newRow("another name in the same city")
        << QByteArray("MR.,RAM KUMARI,A,JAIPUR,\n") << false << false << QString();
    QTest::newRow("an earlier row by name and city")
        << QByteArray("MR.,MOHAN LAL,A,AGRA,9000000001\nMR.,SOHAN,B,AGRA,9000000002\nMR.,Mohan.Lal,C,AGRA,\n") << false
        << false << QStringLiteral("looks the same as line 2 of this file");
    QTest::newRow("an earlier row by mobile, in a dry run")
        << QByteArray("MR.,MOHAN LAL,A,AGRA,9000000001\nMR.,SOHAN,B,AGRA,9000000002\nMRS.,GEETA,C,PUNE,9000000002\n")
        << false << true << QStringLiteral("looks the same as line 3 of this file");
    QTest::newRow("allowed: the same mobile")
        << QByteArray("MRS.,SITA DEVI,B,KOTA,9829012345\n") << true << false << QString();
    QTest::newRow("allowed: two rows alike")
        << QByteArray("MR.,MOHAN LAL,A,AGRA,\nMR.,MOHAN LAL,B,AGRA,\n") << true << false << QString();
}

void TestCsvImport::aRowThatLooksLikeAnotherIsRefused()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, allow);
    QFETCH(bool, dryRun);
    QFETCH(QString, reason);
    TestDatabase db;
    db.create();
    // Written as another program writes them: their keys are made by the import.
    db.addRecord({{"Id", 7}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "RAM KUMAR "}, {"Addres", "12 MG ROAD "},
        {"City", "JAIPUR "}, {"Mob", 9829012345.0}});
    db.addRecord({{"Id", 8}, {"Init", "Jh"}, {"InitId", 1}, {"Nm", "jke izlkn "}, {"Addres", "xka/kh uxj "},
        {"City", "t;iqj "}});
    const QString path = write(db, "Salutation,Name,Address,City,Mobile\n" + rows);
    CsvImport::Options options;
    options.allowLookAlikes = allow;
    options.dryRun = dryRun;
    const CsvImport::Summary summary = import(db, path, options);
    // Each data row ends in one line feed and none has a break inside quotes, so the count of line
    // feeds is the count of rows.
    const qint64 lines = rows.count('\n');
    QCOMPARE(summary.refused, reason.isEmpty() ? 0 : 1);
    QCOMPARE(summary.imported, reason.isEmpty() ? lines : lines - 1);
    if (!reason.isEmpty()) {
        const QJsonArray rejects = readExportBack("csv", summary.rejectsPath).value("rows").toArray();
        QCOMPARE(rejects.size(), 1);
        QCOMPARE(rejects[0].toObject().value("Line").toString(), QString::number(lines + 1));
        QCOMPARE(rejects[0].toObject().value("Reason").toString(), reason);
    }
    // A dry run stores no records, so there is nothing to count or to find again.
    if (dryRun)
        return;
    // Records 7 and 8 were there before the import.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstReco")).toLongLong(), 2 + summary.imported);
    // Every record imported is keyed at once, as a save keys it, and found by a later import.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM MstRecoLooks WHERE Id > 8 AND NameCity IS NULL")).toInt(), 0);
    // The same file once more, now with default options: each row meets the record it became the
    // first time, or the one it was refused for, so not a single row gets in. This holds for the
    // rows that were allowed before as well.
    QCOMPARE(import(db, path).refused, lines);
}

void TestCsvImport::aFullDiskLeavesTheFileAsItWas()
{
    // The page limit, the integrity check and the hash below need a database that is an SQLite
    // file.
    KALVORA_FILE_ONLY();
    TestDatabase db;
    db.create();
    db.addRecord({{"Id", 1}, {"Init", "MR."}, {"InitId", 1}, {"Nm", "OLD "}, {"Addres", "A "}, {"City", "KOTA "}});
    QByteArray bytes = "Name,Salutation,Address,City\n";
    // Some 3000 lines of about fifty characters make roughly 150 KB of text, while eight pages at
    // SQLite's usual 4096 bytes hold 32 KB, so the limit is met partway through the import.
    for (int i = 0; i < 3000; ++i)
        bytes += "PERSON NUMBER " + QByteArray::number(i) + ",MR.,SOME LONG ADDRESS LINE,KOTA\n";
    const QString path = write(db, bytes);
    const QByteArray before = FileBytes::hash(db.path());
    {
        Connection connection;
        connection.open(db.path());
        // The disk is full a few pages on: the file may grow no further.
        QSqlQuery count = connection.run(QStringLiteral("PRAGMA page_count"));
        count.next();
        // SQLite keeps this limit for the connection and not in the file. It must therefore be set
        // on the connection that the import uses, which is why import() cannot serve here. A file
        // of 40 pages may grow to 48.
        connection.run(QStringLiteral("PRAGMA max_page_count = %1").arg(count.value(0).toInt() + 8));
        CsvImport::Options options;
        options.path = path;
        CsvImport::Observer quiet;
        try {
            CsvImport::run(connection, options, quiet);
            QFAIL("the import went past a full disk");
        } catch (const RecordError& error) {
            // An extended SQLite code carries its primary code in the low byte, so the mask
            // accepts any variant of it.
            QCOMPARE(error.number() & 0xFF, 13); // SQLITE_FULL
        }
    }
    // Equal hashes mean that the rows written before the disk filled up are gone too, and not just
    // the last one.
    QCOMPARE(FileBytes::hash(db.path()), before);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".rejects.csv")));
}

void TestCsvImport::aDryRunWritesNoRecord()
{
    TestDatabase db;
    db.create();
    const QString path = write(db, "Name,Salutation,Address,City\nRAM,MR.,A,KOTA\nSITA,SIR,B,AGRA\n");
    const QByteArray before = FileBytes::hash(db.path());
    CsvImport::Options options;
    options.dryRun = true;
    const CsvImport::Summary summary = import(db, path, options);
    // The number told is the one a real run would give first, which is 1 as the database has no
    // records.
    QCOMPARE(CsvImport::summaryText(summary),
        QStringLiteral("1 would be imported (serial number 1), 1 refused, see %1.rejects.csv").arg(path));
    QCOMPARE(FileBytes::hash(db.path()), before);
    // The rejects file is written in a dry run too, so that the refused rows can be corrected
    // before the real one.
    QCOMPARE(readExportBack("csv", summary.rejectsPath).value("rows").toArray().size(), 1);
}

namespace {

// An observer that asks for a stop once 2000 rows have been reported. progress() keeps the latest
// count and cancelled() answers from it; the comparison is >= because a report may step over 2000
// itself.
class CancelAfter final : public CsvImport::Observer {
public:
    void progress(qint64 rows, double) override { m_rows = rows; }
    bool cancelled() const override { return m_rows >= 2000; }

private:
    qint64 m_rows = 0;
};

} // namespace

void TestCsvImport::cancelWritesNothing()
{
    TestDatabase db;
    db.create();
    QByteArray bytes = "Name,Salutation,Address,City\n";
    // Every tenth row is refused, so about 200 rows are already rejected when the import is
    // cancelled. Without them the check at the end that no rejects file exists would prove little.
    for (int i = 0; i < 5000; ++i)
        bytes += "P" + QByteArray::number(i) + (i % 10 == 0 ? ",SIR" : ",MR.") + ",A,KOTA\n";
    const QString path = write(db, bytes);
    const QByteArray before = FileBytes::hash(db.path());
    Connection connection;
    connection.open(db.path());
    CsvImport::Options options;
    options.path = path;
    CancelAfter cancel;
    QVERIFY_THROWS_EXCEPTION(CsvImport::Cancelled, CsvImport::run(connection, options, cancel));
    // Closed first, so that the hash is taken of a file this connection no longer holds open.
    connection.close();
    QCOMPARE(FileBytes::hash(db.path()), before);
    QVERIFY(!QFile::exists(path + QStringLiteral(".rejects.csv")));
}

QTEST_GUILESS_MAIN(TestCsvImport)
#include "test_csvimport.moc"
