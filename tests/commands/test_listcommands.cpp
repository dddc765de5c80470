// `kalvora lists` and `kalvora duplicates` through the built program, as a shell runs them, on
// the directory that TestDatabase chooses for the program: a file, or a database on a server.
#include "support/ExportReadBack.h"
#include "support/Program.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The built program, as a shell would start it, on the directory of the TestDatabase made last.
Run kalvora(const QStringList& arguments)
{
    return runProgram(QStringLiteral(KALVORA_EXECUTABLE), arguments, {}, withoutDisplay());
}

// A file for the program to read, in the test's own folder.
QString written(const TestDatabase& db, const QString& name, const QByteArray& content)
{
    QFile file(QDir(db.folder()).filePath(name));
    // A short write counts as a failure too. qFatal ends the run here, because QVERIFY cannot
    // stand in a function that returns a value.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(name));
    return file.fileName();
}

// The rows of CSV text as Python's csv module reads them, one line each, fields between bars.
QStringList csvRows(const QByteArray& text)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rows.csv")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the CSV text");
    // The other reader opens this file by name, so what Qt still holds in its buffer has to be
    // written out first.
    file.close();
    QStringList rows;
    // An answer without a table gives an empty array and so an empty list, which fails the
    // caller's comparison.
    for (const QJsonValue row : readExportBack(QStringLiteral("csv"), file.fileName()).value(u"table").toArray()) {
        QStringList fields;
        for (const QJsonValue field : row.toArray())
            fields.append(field.toString());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

} // namespace

class TestListCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsImportAddsTheGoodRowsAndNamesTheBadOnes();
    void listsPrintAsAFileThatImportsTheSame();
    void duplicatesPrintsTheGroups_data();
    void duplicatesPrintsTheGroups();
};

// Good rows are added in one go; each bad one is named by its line and left out.
void TestListCommands::listsImportAddsTheGoodRowsAndNamesTheBadOnes()
{
    TestDatabase db;
    const QString file = written(db, QStringLiteral("lists.csv"),
        "type,latin,hindi\r\n"
        "salutation,prof.,izks0\r\n"
        "category,,\"okf\"\"kZd lnL;\"\r\n"
        "subcategory,,\u0906\u091C\u0940\u0935\u0928\r\n"
        "\r\n"
        "bogus,x,y\r\n"
        "salutation,MR.,\r\n"
        "subcategory,,vkthou,\"okf\"\"kZd lnL;\"\r\n"
        "subcategory,,lkekU;,nkunkrk\r\n"
        "category,MEMBER,\r\n"
        "category,Member,lnL;\r\n"
        "subcategory,,\"Hkkjr, fnYyh\"\r\n");
    const Run run = kalvora({QStringLiteral("lists"), QStringLiteral("--import"), file});
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("kalvora lists: lists.csv, line 6: 'bogus' is no type: salutation, category or subcategory\n"
                       "kalvora lists: lists.csv, line 7: The salutation MR. is in the list already.\n"
                       "kalvora lists: lists.csv, line 8: That sub-category is in this category already.\n"
                       "kalvora lists: lists.csv, line 9: There is no category of that text.\n"
                       "kalvora lists: lists.csv, line 10: categories are kept in Hindi, and the Hindi text is empty\n"
                       "kalvora lists: lists.csv, line 11: the Latin text Member is not kept: categories are kept in "
                       "Hindi\n"
                       "5 added, 5 left out\n"));
    // Rows left out make the exit code 2, even though five others were added.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.out),
        QStringLiteral("added salutation 6\tPROF.\tizks0\n"
                       "added category 1\tokf\"kZd lnL;\n"
                       "added sub-category 1\tvkthou\tof okf\"kZd lnL;\n"
                       "added category 2\tlnL;\n"
                       "added sub-category 1\tHkkjr, fnYyh\tof lnL;\n"));

    QStringList categories;
    // A row holds one sub-category together with its category's number and text. Two rows in all
    // show that neither category keeps a row of its own beside its sub-category; such a row would
    // show up as sub-category 0, since toInt gives 0 for null.
    for (const QVariantMap& row : db.rows(QStringLiteral("SELECT Id, Descri, Id2, Descri2 FROM CateDonetion"
                                                         " ORDER BY Id, Id2")))
        categories.append(QStringLiteral("%1 %2 %3 %4")
                              .arg(row.value(QStringLiteral("Id")).toInt())
                              .arg(row.value(QStringLiteral("Descri")).toString())
                              .arg(row.value(QStringLiteral("Id2")).toInt())
                              .arg(row.value(QStringLiteral("Descri2")).toString()));
    QCOMPARE(categories, (QStringList{"1 okf\"kZd lnL; 1 vkthou", "2 lnL; 1 Hkkjr, fnYyh"}));
    QCOMPARE(db.rows(QStringLiteral("SELECT InitDesc, InitDescH FROM MstInit WHERE InitId = 6")),
        (QList<QVariantMap>{{{"InitDesc", "PROF."}, {"InitDescH", "izks0"}}}));
}

// What --csv prints, read by another program's CSV reader, and imported into another directory,
// gives the same lists there.
void TestListCommands::listsPrintAsAFileThatImportsTheSame()
{
    // Kept outside the block, since the first directory is gone before the second is made.
    QByteArray csvText;
    {
        TestDatabase first;
        first.create();
        // The comma, the quote and the category with null sub-category columns have to survive the
        // trip. The numbers 11 and 12 need not: the CSV carries no numbers, so the second
        // directory may give its own.
        first.exec(QStringLiteral("INSERT INTO CateDonetion VALUES (1, 'lnL;', 11, 'okf\"kZd'), (1, 'lnL;', 12, "
                                  "'vkthou, fo\"ks\"k'), (2, 'nkunkrk', NULL, NULL)"));
        const Run csv = kalvora({QStringLiteral("lists"), QStringLiteral("--csv")});
        QCOMPARE(csv.exitCode, 0);
        // Each category is followed by its sub-categories, which name it in a fourth field; the
        // import needs that to put them back.
        QCOMPARE(csvRows(csv.out),
            (QStringList{"type|latin|hindi|category", "salutation|MR.|Jh", "salutation|MRS.|Jherh",
                "salutation|MISS|dqekjh", "salutation|DR.|MkW0", "salutation|MS.|lqJh", "category||lnL;",
                "subcategory||okf\"kZd|lnL;", "subcategory||vkthou, fo\"ks\"k|lnL;", "category||nkunkrk"}));
        csvText = csv.out;

        const Run printed = kalvora({QStringLiteral("lists")});
        QCOMPARE(printed.exitCode, 0);
        // The plain list gives the number, the stored text and its Unicode form, with
        // sub-categories set in by a tab.
        QVERIFY2(
            printed.out.contains("1\tlnL;\t\u0938\u0926\u0938\u094D\u092F\n\t11\tokf\"kZd\t"), printed.out.constData());
    }

    // A new directory has the five salutations: they are left out as listed already.
    TestDatabase second;
    const QString file = written(second, QStringLiteral("lists.csv"), csvText);
    const Run imported = kalvora({QStringLiteral("lists"), QStringLiteral("--import"), file});
    QCOMPARE(imported.exitCode, 2);
    // Two categories and two sub-categories make the four. Only the end is compared, because the
    // salutations left out are named before it.
    QVERIFY2(imported.err.endsWith("4 added, 5 left out\n"), imported.err.constData());
    const Run again = kalvora({QStringLiteral("lists"), QStringLiteral("--csv")});
    QCOMPARE(csvRows(again.out), csvRows(csvText));
}

void TestListCommands::duplicatesPrintsTheGroups_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Records 1 and 3 match although the dots and the case of the city differ, 4 and 6 although
    // one has a double blank, and 5 and 7 by the mobile number alone. Record 2 stays out: it
    // shares the mobile number 0 with 3, 4 and 6, but 0 counts as no number.
    const QString records = QStringLiteral(
        "(1, 'MR.', 'RAM KUMAR ', 'A ', 'JAIPUR ', 9876543210), (2, 'MR.', 'MOHAN ', 'B ', 'AGRA ', 0),"
        " (3, 'MR.', 'R.A.M. KUMAR ', 'C ', 'Jaipur ', 0), (4, 'Jh', 'jke dqekj ', 'D ', 't;iqj ', 0),"
        " (5, 'MR.', 'SITA ', 'E ', 'AGRA ', 9876543211), (6, 'Jh', 'jke  dqekj ', 'F ', 't;iqj ', 0),"
        " (7, 'MRS.', 'GITA ', 'G ', 'KOTA ', 9876543211)");
    // Groups come in the order of their lowest serial number, here 1, 4 and 5, with a blank line
    // after each. A mobile number of 0 prints as nothing, and the totals go to standard error, so
    // standard output holds the groups alone.
    QTest::newRow("two groups") << QStringList{"duplicates"} << records << 0
                                << "2 records look the same:\n1\tRAM KUMAR\tJAIPUR\t9876543210\n"
                                   "3\tR.A.M. KUMAR\tJaipur\t\n\n"
                                   "2 records look the same:\n4\tjke dqekj\tt;iqj\t\n6\tjke  dqekj\tt;iqj\t\n\n"
                                   "2 records look the same:\n5\tSITA\tAGRA\t9876543211\n7\tGITA\tKOTA\t9876543211\n\n"
                                << "3 groups, 6 records\n";
    QTest::newRow("Kruti Dev in Unicode")
        << QStringList{"duplicates", "--unicode"}
        << QStringLiteral("(4, 'Jh', 'jke dqekj ', 'D ', 't;iqj ', 0),"
                          " (6, 'Jh', 'jke  dqekj ', 'F ', 't;iqj ', 0)")
        << 0 << "2 records look the same:\n4\tराम कुमार\tजयपुर\t\n6\tराम  कुमार\tजयपुर\t\n\n"
        << "1 group, 2 records\n";
    // Finding no duplicates gives exit code 1 and nothing on standard output; the totals are still
    // printed.
    QTest::newRow("none") << QStringList{"duplicates"} << QStringLiteral("(2, 'MR.', 'MOHAN ', 'B ', 'AGRA ', 0)") << 1
                          << ""
                          << "0 groups, 0 records\n";
}

// Records written by another program, keyed by the command itself.
void TestListCommands::duplicatesPrintsTheGroups()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, records);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestDatabase db;
    db.create();
    // The records column is a bare VALUES list, so its fields have to stay in the order named
    // here.
    db.exec(QStringLiteral("INSERT INTO MstReco (Id, Init, Nm, Addres, City, Mob) VALUES ") + records);
    const Run run = kalvora(arguments);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestListCommands)
#include "test_listcommands.moc"
