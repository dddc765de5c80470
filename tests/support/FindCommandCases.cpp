#include "support/FindCommandCases.h"

#include <QStringList>
#include <QTest>

QString FindCommandCases::records()
{
    return QStringLiteral("INSERT INTO MstReco (Id, Init, Nm, Addres, City, State, Mob) VALUES"
                          " (1, 'MR.', 'RAM KUMAR ', 'A ', 'JAIPUR ', 'RAJASTHAN ', 9876543210),"
                          " (2, 'MR.', 'MOHAN ', 'B ', 'AGRA ', 'UP ', 0),"
                          " (3, 'MRS.', 'SITA RAM ', 'C ', 'AGRA ', 'UP ', 0),"
                          " (4, 'Jh', 'Hkkjr lsod ', 'D ', 'fnYyh ', 'fnYyh ', 0),"
                          " (5, 'MR.', 'Mohan Lal ', 'E ', 'Kota ', 'Rajasthan ', 0)");
}

void FindCommandCases::addCases()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString ram = QStringLiteral("1\tMR.\tRAM KUMAR\tJAIPUR\tRAJASTHAN\t9876543210\n");
    const QString sita = QStringLiteral("3\tMRS.\tSITA RAM\tAGRA\tUP\t0\n");
    const QString hindi = QStringLiteral("4\tJh\tHkkjr lsod\tfnYyh\tfnYyh\t0\n");
    QTest::newRow("newest first, typed in small letters")
        << QStringList{"find", "ram"} << 0 << sita + ram << "2 found\n";
    QTest::newRow("every word, in any order") << QStringList{"find", "jai", "KUM"} << 0 << ram << "1 found\n";
    QTest::newRow("digits begin a mobile number") << QStringList{"find", "9876"} << 0 << ram << "1 found\n";
    QTest::newRow("a serial number") << QStringList{"find", "3"} << 0 << sita << "1 found\n";
    QTest::newRow("Unicode Devanagari") << QStringList{"find", "\u092D\u093E\u0930\u0924"} << 0 << hindi << "1 found\n";
    QTest::newRow("Kruti Dev text as typed") << QStringList{"find", "--hindi", "Hkk"} << 0 << hindi << "1 found\n";
    // Without --hindi the letters are capitals, and Kruti Dev text tells k from K.
    QTest::newRow("Kruti Dev text in capitals") << QStringList{"find", "Hkk"} << 1 << ""
                                                << "0 found\n";
    const QString mohan = QStringLiteral("5\tMR.\tMohan Lal\tKota\tRajasthan\t0\n");
    QTest::newRow("a name written with small letters, and one in capitals")
        << QStringList{"find", "mohan"} << 0 << mohan + QStringLiteral("2\tMR.\tMOHAN\tAGRA\tUP\t0\n") << "2 found\n";
    QTest::newRow("every word in either case")
        << QStringList{"find", "KOTA", "lal", "raj"} << 0 << mohan << "1 found\n";
    QTest::newRow("--hindi takes letters as typed")
        << QStringList{"find", "--hindi", "Moh"} << 0 << mohan << "1 found\n";
    QTest::newRow("nothing") << QStringList{"find", "NOBODY"} << 1 << ""
                             << "0 found\n";
    QTest::newRow("no words") << QStringList{"find"} << 2 << ""
                              << "kalvora find: say what to find: kalvora find WORDS...\n"
                                 "kalvora find --help lists its options.\n";
}
