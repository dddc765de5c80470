/*
 * Runs the built program as a separate process and checks exit code, standard output and standard
 * error for convert, find, lists, the help, the version and wrong use. The tests start it through
 * kalvora(), which hands arguments, input and environment to runProgram and gets a Run back. Tests
 * that need a data folder take a Home, which names a temporary folder to the program in
 * XDG_DATA_HOME, so a run works on records of its own. The expected codes are 0 for success, 1 for
 * wrong use or no graphical session, and 2 for text that cannot be converted in full or a
 * directory file that is not there.
 */
#include "commands/Commands.h"
#include "data/Connection.h"
#include "support/FindCommandCases.h"
#include "support/Program.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The built program, as a shell would start it.
Run kalvora(const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // QStringLiteral needs a string literal, so the build has to define KALVORA_EXECUTABLE with
    // its quotes.
    return runProgram(QStringLiteral(KALVORA_EXECUTABLE), arguments, input, environment);
}

// A data folder with its directory file, and the environment that points the program there.
struct Home {
    // Removed with its contents when the Home is destroyed, so a Home has to outlive the runs that
    // use it.
    QTemporaryDir dir;
    QProcessEnvironment environment = withoutDisplay();
    // Changes only the copy handed to the program; the test's own environment stays as it is.
    Home() { environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path()); }
    // Names the path without making the folder or the file. The tests for a directory file that is
    // not there rely on this.
    QString database() const { return dir.filePath(QStringLiteral("kalvora/Kalvora.db")); }
    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(dir.filePath(name));
        // A short write counts as a failure too. qFatal ends the whole test program, since a test
        // on a half-written file would prove nothing.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
        // The file is closed as the function returns, so its content is on disk before the caller
        // uses the path.
        return file.fileName();
    }
};

// The program run on a directory file of its own, which the insert fills first.
Run onRecords(const QString& insert, const QStringList& arguments)
{
    Home home;
    // The folder has to come first: opening a database file does not create the directories above
    // it.
    if (!QDir().mkpath(home.dir.filePath(QStringLiteral("kalvora"))))
        qFatal("cannot make the data folder");
    {
        // The inner scope destroys the connection before the program starts, so the test does not
        // hold the file open while the program reads it.
        Connection connection;
        connection.open(home.database());
        connection.run(insert);
    }
    return kalvora(arguments, {}, home.environment);
}

} // namespace

// QtTest runs the private slots in the order declared. A slot whose name ends in _data is no test
// itself: it fills the rows for the slot named before that ending, which then runs once per row.
class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertFiltersLineByLine_data();
    void convertFiltersLineByLine();
    void convertNamesTheLinesItCannotConvert_data();
    void convertNamesTheLinesItCannotConvert();
    void convertNamesALineThatIsNoUtf8();
    void runsWithoutADisplay();
    void helpListsEveryCommand();
    void aCommandsHelpListsItsOptions();
    void versionIsTheProjects();
    void findListsWhatTheWordsFind_data();
    void findListsWhatTheWordsFind();
    void findWithoutADirectoryFileFails();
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
    // The input holds Å and Ø as two UTF-8 bytes each, not as the single bytes Windows-1252 would
    // use.
    QTest::newRow("Windows-1252 characters as UTF-8")
        << "--to-unicode" << QByteArray("y[kuÅ\nØek¡d- %\n") << QByteArray("लखनऊ\nक्रमाँक. :\n");
    // CRLF, LF, an empty line and a last line without an end all stand in one input, so neither a
    // changed line end nor an added one goes unnoticed.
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
    // Compared first because a failed QCOMPARE leaves the test: the program's own message is then
    // what the report shows.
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
    // Columns count characters from 1: y, k, y and the space come first, so × is in column 5. It
    // passes through as it is, and the text on both sides of it is still converted.
    QTest::newRow("no code of the layout")
        << "--to-unicode" << QByteArray("jke\nyky × yky\nlhrk\n") << QByteArray("राम\nलाल × लाल\nसीता\n")
        << QByteArray("line 2, column 5: '×' (U+00D7)");
    // Only the B is at fault and stays a B. The hyphen becomes &, the 4 stays, and the rest of the
    // line is converted.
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
    // One line end means one message for the one character, with no summary after it.
    QCOMPARE(run.err.count('\n'), 1);
}

void TestCommands::convertNamesALineThatIsNoUtf8()
{
    // The bytes FF and FE occur in no valid UTF-8. The line holding them comes out byte for byte,
    // and the line after it is still converted.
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
    // Without arguments the program is asked for its windows, and has to end with a message
    // instead of crashing.
    QCOMPARE(windows.exitCode, 1);
    QVERIFY2(windows.err.contains("graphical session"), windows.err.constData());
}

void TestCommands::helpListsEveryCommand()
{
    const Run run = kalvora({QStringLiteral("--help")}, {}, withoutDisplay());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString help = QString::fromUtf8(run.out);
    // With an empty list the loop below would pass without checking a thing.
    QVERIFY(!Commands::all().empty());
    for (const std::unique_ptr<Command>& command : Commands::all()) {
        // The names in a column of their own, the descriptions beside them.
        const QRegularExpression line(
            QStringLiteral("\n  %1 +%2\n")
                .arg(QRegularExpression::escape(command->name()), QRegularExpression::escape(command->description())));
        // The pattern includes the line ends on both sides, so a description that is cut short or
        // wrapped onto a second line fails. Names and descriptions are escaped, as they may hold
        // characters special to a pattern.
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
            // Takes the last of the option's names, so an option with a short name must give its
            // long one last: for h and help this looks for --help.
            const QString name = QStringLiteral("--") + option.names().last();
            // The space after the name keeps an option from being found in the line of a longer
            // one that begins the same way.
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
    // The version is joined to its neighbours at compile time, so KALVORA_VERSION must be a string
    // literal as well.
    QCOMPARE(run.out, QByteArray("kalvora " KALVORA_VERSION "\n"));
}

void TestCommands::wrongUseFailsOnStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("an unknown command") << QStringList{"frobnicate"} << QByteArray("'frobnicate'");
    // No direction and both directions get the same message: exactly one has to be given.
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
    // The input is good text, so the empty output below shows that the arguments are refused
    // before a line is converted.
    const Run run = kalvora(arguments, "Hkkjr\n", withoutDisplay());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(named), run.err.constData());
}

void TestCommands::findListsWhatTheWordsFind_data()
{
    // The rows and the records they are run on both come from FindCommandCases, because the
    // expected output depends on those records.
    FindCommandCases::addCases();
}

void TestCommands::findListsWhatTheWordsFind()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Each row gets a new directory file, so no case sees what another left.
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
    // SQLite by default creates a database file that it is asked to open, so the error message
    // alone would not prove that none was made.
    QVERIFY(!QFile::exists(home.database()));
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

// Makes an application object without a GUI, so the tests themselves need no display either.
QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
