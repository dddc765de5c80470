#include "commands/Commands.h"
#include "data/Connection.h"
#include "support/ExportReadBack.h"
#include "support/FindCommandCases.h"
#include "support/Program.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The built program, as a shell would start it.
Run kalvora(const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return runProgram(QStringLiteral(KALVORA_EXECUTABLE), arguments, input, environment);
}

// A data folder with its directory file, and the environment that points the program there.
struct Home {
    QTemporaryDir dir;
    QProcessEnvironment environment = withoutDisplay();
    Home() { environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path()); }
    QString database() const { return dir.filePath(QStringLiteral("kalvora/Kalvora.db")); }
    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    }
};

// The program run on a directory file of its own, which the insert fills first.
Run onRecords(const QString& insert, const QStringList& arguments)
{
    Home home;
    if (!QDir().mkpath(home.dir.filePath(QStringLiteral("kalvora"))))
        qFatal("cannot make the data folder");
    {
        Connection connection;
        connection.open(home.database());
        connection.run(insert);
    }
    return kalvora(arguments, {}, home.environment);
}

// The rows of CSV text as Python's csv module reads them, one line each, fields between bars.
QStringList csvRows(const QByteArray& text)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rows.csv")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the CSV text");
    file.close();
    QStringList rows;
    for (const QJsonValue row : readExportBack(QStringLiteral("csv"), file.fileName()).value(u"table").toArray()) {
        QStringList fields;
        for (const QJsonValue field : row.toArray())
            fields.append(field.toString());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertFiltersLineByLine_data();
    void convertFiltersLineByLine();
    void convertNamesTheLinesItCannotConvert_data();
    void convertNamesTheLinesItCannotConvert();
    void convertNamesALineThatIsNoUtf8();
    void runsWithoutADisplay();
    void duplicatesPrintsTheGroups_data();
    void duplicatesPrintsTheGroups();
    void helpListsEveryCommand();
    void aCommandsHelpListsItsOptions();
    void versionIsTheProjects();
    void findListsWhatTheWordsFind_data();
    void findListsWhatTheWordsFind();
    void findWithoutADirectoryFileFails();
    void listsImportAddsTheGoodRowsAndNamesTheBadOnes();
    void listsPrintAsAFileThatImportsTheSame();
    void listsWithoutADirectoryFileFails();
    void wrongUseFailsOnStandardError_data();
    void wrongUseFailsOnStandardError();
};

void TestCommands::convertFiltersLineByLine_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("the example") << "--to-unicode" << QByteArray("Hkkjr\n") << QByteArray("भारत\n");
    QTest::newRow("the example back") << "--to-kruti" << QByteArray("भारत\n") << QByteArray("Hkkjr\n");
    QTest::newRow("Windows-1252 characters as UTF-8")
        << "--to-unicode" << QByteArray("y[kuÅ\nØek¡d- %\n") << QByteArray("लखनऊ\nक्रमाँक. :\n");
    QTest::newRow("line ends kept, the last line without one")
        << "--to-kruti" << QByteArray("राम\r\nलाल\n\nसीता") << QByteArray("jke\r\nyky\n\nlhrk");
    QTest::newRow("nothing in, nothing out") << "--to-unicode" << QByteArray() << QByteArray();
}

void TestCommands::convertFiltersLineByLine()
{
    QFETCH(QString, direction);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const Run run = kalvora({QStringLiteral("convert"), direction}, input);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
}

void TestCommands::convertNamesTheLinesItCannotConvert_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("no code of the layout")
        << "--to-unicode" << QByteArray("jke\nyky × yky\nlhrk\n") << QByteArray("राम\nलाल × लाल\nसीता\n")
        << QByteArray("line 2, column 5: '×' (U+00D7)");
    QTest::newRow("a Latin letter in Unicode")
        << "--to-kruti" << QByteArray("राम\nसीता\nB-4 गली\n") << QByteArray("jke\nlhrk\nB&4 xyh\n")
        << QByteArray("line 3, column 1: 'B' (U+0042)");
}

void TestCommands::convertNamesTheLinesItCannotConvert()
{
    QFETCH(QString, direction);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, named);
    const Run run = kalvora({QStringLiteral("convert"), direction}, input);
    QCOMPARE(run.exitCode, 2);
    // Every line is written, the one in question as far as it goes.
    QCOMPARE(run.out, output);
    QVERIFY2(run.err.contains(named), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

void TestCommands::convertNamesALineThatIsNoUtf8()
{
    const Run run = kalvora({QStringLiteral("convert"), QStringLiteral("--to-unicode")}, "jke\n\xff\xfe\nyky\n");
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray("राम\n\xff\xfe\nलाल\n"));
    QVERIFY2(run.err.contains("line 2"), run.err.constData());
}

void TestCommands::runsWithoutADisplay()
{
    const Run run = kalvora({QStringLiteral("convert"), QStringLiteral("--to-unicode")}, "Hkkjr\n", withoutDisplay());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("भारत\n"));
    // The windows, by contrast, need one.
    const Run windows = kalvora({}, {}, withoutDisplay());
    QCOMPARE(windows.exitCode, 1);
    QVERIFY2(windows.err.contains("graphical session"), windows.err.constData());
}

void TestCommands::helpListsEveryCommand()
{
    const Run run = kalvora({QStringLiteral("--help")}, {}, withoutDisplay());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString help = QString::fromUtf8(run.out);
    QVERIFY(!Commands::all().empty());
    for (const std::unique_ptr<Command>& command : Commands::all()) {
        // The names in a column of their own, the descriptions beside them.
        const QRegularExpression line(
            QStringLiteral("\n  %1 +%2\n")
                .arg(QRegularExpression::escape(command->name()), QRegularExpression::escape(command->description())));
        QVERIFY2(help.contains(line), qPrintable(help));
    }
}

void TestCommands::aCommandsHelpListsItsOptions()
{
    for (const std::unique_ptr<Command>& command : Commands::all()) {
        const Run run = kalvora({command->name(), QStringLiteral("--help")}, {}, withoutDisplay());
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = QString::fromUtf8(run.out).split(u'\n');
        QVERIFY(lines.first().startsWith(QStringLiteral("Usage: kalvora ") + command->name()));
        // Each option on a line of its own, with what it does.
        QVERIFY(!command->options().isEmpty());
        for (const QCommandLineOption& option : command->options()) {
            const QString name = QStringLiteral("--") + option.names().last();
            const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.trimmed().startsWith(name + u' ') && line.trimmed().endsWith(option.description());
            });
            QVERIFY2(listed, qPrintable(name + u'\n' + run.out));
        }
    }
}

void TestCommands::versionIsTheProjects()
{
    const Run run = kalvora({QStringLiteral("--version")}, {}, withoutDisplay());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("kalvora " KALVORA_VERSION "\n"));
}

void TestCommands::wrongUseFailsOnStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("an unknown command") << QStringList{"frobnicate"} << QByteArray("'frobnicate'");
    QTest::newRow("convert without a direction") << QStringList{"convert"} << QByteArray("--to-unicode or --to-kruti");
    QTest::newRow("convert both ways") << QStringList{"convert", "--to-unicode", "--to-kruti"}
                                       << QByteArray("--to-unicode or --to-kruti");
    QTest::newRow("an unknown option") << QStringList{"convert", "--to-hindi"} << QByteArray("to-hindi");
    QTest::newRow("a file name") << QStringList{"convert", "--to-unicode", "names.txt"} << QByteArray("names.txt");
}

void TestCommands::wrongUseFailsOnStandardError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, named);
    const Run run = kalvora(arguments, "Hkkjr\n", withoutDisplay());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(named), run.err.constData());
}

void TestCommands::findListsWhatTheWordsFind_data()
{
    FindCommandCases::addCases();
}

void TestCommands::findListsWhatTheWordsFind()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = onRecords(FindCommandCases::records(), arguments);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.exitCode, exitCode);
}

// A find never makes a directory file where there is none.
void TestCommands::findWithoutADirectoryFileFails()
{
    Home home;
    const Run run = kalvora({QStringLiteral("find"), QStringLiteral("RAM")}, {}, home.environment);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("kalvora find: there is no directory file at "), run.err.constData());
    QVERIFY(!QFile::exists(home.database()));
}

// Good rows are added in one go; each bad one is named by its line and left out.
void TestCommands::listsImportAddsTheGoodRowsAndNamesTheBadOnes()
{
    Home home;
    const QString file = home.write(QStringLiteral("lists.csv"),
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
    const Run run = kalvora({QStringLiteral("lists"), QStringLiteral("--import"), file}, {}, home.environment);
    QCOMPARE(QString::fromUtf8(run.err),
        QStringLiteral("kalvora lists: lists.csv, line 6: 'bogus' is no type: salutation, category or subcategory\n"
                       "kalvora lists: lists.csv, line 7: The salutation MR. is in the list already.\n"
                       "kalvora lists: lists.csv, line 8: That sub-category is in this category already.\n"
                       "kalvora lists: lists.csv, line 9: There is no category of that text.\n"
                       "kalvora lists: lists.csv, line 10: categories are kept in Hindi, and the Hindi text is empty\n"
                       "kalvora lists: lists.csv, line 11: the Latin text Member is not kept: categories are kept in "
                       "Hindi\n"
                       "5 added, 5 left out\n"));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.out),
        QStringLiteral("added salutation 6\tPROF.\tizks0\n"
                       "added category 1\tokf\"kZd lnL;\n"
                       "added sub-category 1\tvkthou\tof okf\"kZd lnL;\n"
                       "added category 2\tlnL;\n"
                       "added sub-category 1\tHkkjr, fnYyh\tof lnL;\n"));

    Connection connection;
    connection.open(home.database());
    QSqlQuery rows
        = connection.run(QStringLiteral("SELECT Id, Descri, Id2, Descri2 FROM CateDonetion ORDER BY Id, Id2"));
    QStringList categories;
    while (rows.next())
        categories.append(QStringLiteral("%1 %2 %3 %4")
                              .arg(rows.value(0).toInt())
                              .arg(rows.value(1).toString())
                              .arg(rows.value(2).toInt())
                              .arg(rows.value(3).toString()));
    QCOMPARE(categories, (QStringList{"1 okf\"kZd lnL; 1 vkthou", "2 lnL; 1 Hkkjr, fnYyh"}));
    QSqlQuery salutation = connection.run(QStringLiteral("SELECT InitDesc, InitDescH FROM MstInit WHERE InitId = 6"));
    QVERIFY(salutation.next());
    QCOMPARE(salutation.value(0).toString() + u' ' + salutation.value(1).toString(), QStringLiteral("PROF. izks0"));
}

// What --csv prints, read by another program's CSV reader, and imported into another directory,
// gives the same lists there.
void TestCommands::listsPrintAsAFileThatImportsTheSame()
{
    Home first;
    {
        QVERIFY(QDir().mkpath(first.dir.filePath(QStringLiteral("kalvora"))));
        Connection connection;
        connection.open(first.database());
        connection.run(QStringLiteral("INSERT INTO CateDonetion VALUES (1, 'lnL;', 11, 'okf\"kZd'), (1, 'lnL;', 12, "
                                      "'vkthou, fo\"ks\"k'), (2, 'nkunkrk', NULL, NULL)"));
    }
    const Run csv = kalvora({QStringLiteral("lists"), QStringLiteral("--csv")}, {}, first.environment);
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csvRows(csv.out),
        (QStringList{"type|latin|hindi|category", "salutation|MR.|Jh", "salutation|MRS.|Jherh",
            "salutation|MISS|dqekjh", "salutation|DR.|MkW0", "salutation|MS.|lqJh", "category||lnL;",
            "subcategory||okf\"kZd|lnL;", "subcategory||vkthou, fo\"ks\"k|lnL;", "category||nkunkrk"}));

    const Run printed = kalvora({QStringLiteral("lists")}, {}, first.environment);
    QCOMPARE(printed.exitCode, 0);
    QVERIFY2(
        printed.out.contains("1\tlnL;\t\u0938\u0926\u0938\u094D\u092F\n\t11\tokf\"kZd\t"), printed.out.constData());

    // A new directory has the five salutations: they are left out as listed already.
    Home second;
    const QString file = second.write(QStringLiteral("lists.csv"), csv.out);
    const Run imported = kalvora({QStringLiteral("lists"), QStringLiteral("--import"), file}, {}, second.environment);
    QCOMPARE(imported.exitCode, 2);
    QVERIFY2(imported.err.endsWith("4 added, 5 left out\n"), imported.err.constData());
    const Run again = kalvora({QStringLiteral("lists"), QStringLiteral("--csv")}, {}, second.environment);
    QCOMPARE(csvRows(again.out), csvRows(csv.out));
}

// Printing never makes a directory file where there is none.
void TestCommands::listsWithoutADirectoryFileFails()
{
    Home home;
    const Run run = kalvora({QStringLiteral("lists")}, {}, home.environment);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("kalvora lists: there is no directory file at "), run.err.constData());
    QVERIFY(!QFile::exists(home.database()));
}

void TestCommands::duplicatesPrintsTheGroups_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString records = QStringLiteral(
        "(1, 'MR.', 'RAM KUMAR ', 'A ', 'JAIPUR ', 9876543210), (2, 'MR.', 'MOHAN ', 'B ', 'AGRA ', 0),"
        " (3, 'MR.', 'R.A.M. KUMAR ', 'C ', 'Jaipur ', 0), (4, 'Jh', 'jke dqekj ', 'D ', 't;iqj ', 0),"
        " (5, 'MR.', 'SITA ', 'E ', 'AGRA ', 9876543211), (6, 'Jh', 'jke  dqekj ', 'F ', 't;iqj ', 0),"
        " (7, 'MRS.', 'GITA ', 'G ', 'KOTA ', 9876543211)");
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
    QTest::newRow("none") << QStringList{"duplicates"} << QStringLiteral("(2, 'MR.', 'MOHAN ', 'B ', 'AGRA ', 0)") << 1
                          << ""
                          << "0 groups, 0 records\n";
}

// Records written by another program, keyed by the command itself.
void TestCommands::duplicatesPrintsTheGroups()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, records);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = onRecords(
        QStringLiteral("INSERT INTO MstReco (Id, Init, Nm, Addres, City, Mob) VALUES ") + records, arguments);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
