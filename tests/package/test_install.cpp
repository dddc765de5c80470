/*
 * Installs the build into a temporary prefix and checks what a user would get: the file tree,
 * icons, desktop entry, metainfo, man page, version and fonts. initTestCase fills m_prefix once,
 * and the checks that share it only read from it. The font test takes parts of an installation
 * away and therefore installs a prefix of its own for each row. Where two texts must agree, such
 * as the command help and the man page, both are produced by running the installed files and then
 * reduced to a common form by the helpers at the top.
 */
#include "package/InstalledFiles.h"
#include "support/Program.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// `cmake --install` of this build folder into a prefix of its own.
void install(const QString& prefix)
{
    // The prefix given here takes the place of the one the build was configured with. A failure
    // ends the test program, since no check means anything without the files.
    const Run run = runProgram(QStringLiteral(KALVORA_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(KALVORA_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    if (run.exitCode != 0)
        qFatal("cmake --install failed: %s", run.err.constData());
}

// Ends the test program when the file cannot be opened, so an empty result means an empty file.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Text with each run of white space made one space, and the hyphens and minus signs that roff
// draws for "-" made "-" again.
QString simplified(QString text)
{
    for (QChar dash : {QChar(0x2010), QChar(0x2212)})
        text.replace(dash, u'-');
    // Also trims both ends, which lets callers join two such texts with exactly one space.
    return text.simplified();
}

// The lines "  NAME  TEXT" of a help text's block that begins with the line heading; "-h, --help"
// left out, since the man page tells it once for all.
QList<std::pair<QString, QString>> helpTable(const QString& help, const QString& heading)
{
    QList<std::pair<QString, QString>> table;
    const QStringList lines = help.split(u'\n');
    // A missing heading gives -1, the loop does not start and the table stays empty. Otherwise the
    // block ends at the first empty line.
    const qsizetype start = lines.indexOf(heading);
    // The name runs up to the first gap of two or more spaces, so single spaces stay inside it: "
    // -o, --output FILE  Write to FILE" gives "-o, --output FILE" and "Write to FILE". A line
    // indented deeper than two spaces is no row.
    static const QRegularExpression row(QStringLiteral("^  (\\S.*?)  +(\\S.*)$"));
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QRegularExpressionMatch match = row.match(lines[i]);
        if (match.hasMatch() && match.captured(1) != QStringLiteral("-h, --help"))
            table.append({match.captured(1), match.captured(2)});
    }
    return table;
}

// A section of a rendered man page: the lines after its heading, up to the next one.
QStringList manSection(const QString& page, const QString& heading)
{
    // Headings are the lines that start in the first column. The wanted one switches collecting on
    // and the next one ends it; empty lines in between are kept. A heading that does not occur
    // gives an empty list.
    QStringList section;
    bool in = false;
    for (const QString& line : page.split(u'\n')) {
        if (!line.isEmpty() && !line.front().isSpace()) {
            if (in)
                break;
            in = line == heading;
        } else if (in) {
            section.append(line);
        }
    }
    return section;
}

// The screenshots the README shows, in its order.
QStringList readmeScreenshots()
{
    QStringList images;
    // Takes only images that begin a line and lie in docs as PNG files. The multiline option lets
    // ^ match at each line, not just at the start of the text.
    static const QRegularExpression image(
        QStringLiteral("^!\\[[^]]*\\]\\((docs/[^)]+\\.png)\\)"), QRegularExpression::MultilineOption);
    auto matches = image.globalMatch(readText(QStringLiteral(KALVORA_SOURCE_DIR "/README.md")));
    while (matches.hasNext())
        images.append(matches.next().captured(1));
    return images;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyFileIsInItsPlace();
    void iconsAreMadeAtTheirSizes_data();
    void iconsAreMadeAtTheirSizes();
    void desktopEntryIsValid_data();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void manPageDescribesEveryCommandOfHelp();
    void versionIsTheProjectsEverywhere();
    void installedProgramFindsItsFonts_data();
    void installedProgramFindsItsFonts();

private:
    // Turns a path relative to the prefix, as installedFiles() lists them, into a full one.
    QString installed(const QString& path) const { return m_prefix.filePath(path); }
    // Runs the installed program, not the one in the build folder, so that the texts compared are
    // those of the installation.
    Run installedKalvora(const QStringList& arguments) const
    {
        return runProgram(installed(QStringLiteral("bin/kalvora")), arguments, {}, withoutDisplay());
    }
    QString renderedManPage() const;

    // Filled by initTestCase and shared by the tests; a test that changes files needs a prefix of
    // its own.
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    install(m_prefix.path());
}

void TestInstall::everyFileIsInItsPlace()
{
    QStringList files;
    // Hidden and special files are listed too, so that a stray one shows up as a difference.
    QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(m_prefix.path()).relativeFilePath(it.next()));
    // The iterator promises no order, and the lists are compared element by element.
    files.sort();
    QCOMPARE(files, installedFiles());
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/kalvora"))).isExecutable());
}

void TestInstall::iconsAreMadeAtTheirSizes_data()
{
    QTest::addColumn<int>("size");
    // The same sizes as in installedFiles(); a new size has to be added in both places.
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestInstall::iconsAreMadeAtTheirSizes()
{
    QFETCH(int, size);
    const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/kalvora.png").arg(size)));
    // An icon that could not be read has the size 0x0 and fails here, before its pixels are asked
    // for.
    QCOMPARE(icon.size(), QSize(size, size));
    // The card of the SVG: its blue at the middle of the left edge, the corners left clear.
    QCOMPARE(icon.pixelColor(size / 10, size / 2).name(), QStringLiteral("#1f5f99"));
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
}

void TestInstall::desktopEntryIsValid_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // a regular expression over the whole value
    QTest::newRow("name") << "Name"
                          << "Kalvora";
    QTest::newRow("generic name") << "GenericName"
                                  << "Address Directory";
    QTest::newRow("comment") << "Comment"
                             << ".+";
    QTest::newRow("the installed program") << "Exec"
                                           << "kalvora";
    QTest::newRow("the installed icon") << "Icon"
                                        << "kalvora";
    // Office has to be a whole entry of the list, at its start or after a semicolon;
    // "Office;Database;" passes and "MyOffice;" does not.
    QTest::newRow("in the menu's Office") << "Categories"
                                          << "(.*;)?Office;.*";
    QTest::newRow("keywords in English") << "Keywords"
                                         << ".*address;.*directory;.*";
    QTest::newRow("keywords in Hindi") << "Keywords[hi]"
                                       << ".*पता;.*";
}

void TestInstall::desktopEntryIsValid()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = installed(QStringLiteral("share/applications/kalvora.desktop"));
    // The validator can print hints or warnings and still exit with 0, so it must also be silent.
    const Run validate = runProgram(QStringLiteral(KALVORA_DESKTOP_FILE_VALIDATE), {path});
    QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(), validate.out.constData());

    QMap<QString, QString> entry;
    for (const QString& line : readText(path).split(u'\n')) {
        // Splits at the first equals sign, so a value may contain more of them. Group headings and
        // empty lines have none and are left out. Groups are not told apart: of a key given twice,
        // the last value stands.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    QVERIFY2(entry.contains(key), qPrintable(key));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(value)).match(entry.value(key)).hasMatch(),
        qPrintable(entry.value(key)));
    // The whole value serves as a file name, which holds as long as Exec carries no arguments; the
    // row above asks for exactly that.
    if (key == QStringLiteral("Exec"))
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("bin/")) + entry.value(key)));
    // The entry names the icon without folder or ending, and the scalable one must exist under
    // that name.
    if (key == QStringLiteral("Icon"))
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(entry.value(key)))));
}

void TestInstall::metainfoIsValid()
{
    const QString path = installed(QStringLiteral("share/metainfo/kalvora.metainfo.xml"));
    // Checked without the network, so the result does not depend on whether the addresses in the
    // file can be reached.
    const Run validate = runProgram(QStringLiteral(KALVORA_APPSTREAMCLI),
        {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"), path});
    QVERIFY2(validate.exitCode == 0, validate.out.constData());

    QXmlStreamReader xml(readText(path));
    QString license;
    QString launchable;
    QStringList releases;
    QStringList screenshots;
    // readElementText moves the reader on to the element's end, so the loop continues behind it.
    // Malformed XML, or a child element where plain text is expected, ends the loop early; the
    // error check after it keeps half-read lists from being compared.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"project_license")
            license = xml.readElementText();
        else if (xml.name() == u"launchable")
            launchable = xml.readElementText();
        else if (xml.name() == u"release")
            releases.append(xml.attributes().value(QStringLiteral("version")).toString());
        else if (xml.name() == u"image")
            screenshots.append(xml.readElementText().section(u'/', -2));
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(license, QStringLiteral("GPL-3.0-or-later"));
    QVERIFY(readText(QStringLiteral(KALVORA_SOURCE_DIR "/LICENSE"))
                .contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE\n                       Version 3")));
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/applications/")) + launchable));
    // Exactly one release, the current one: a new version number needs the metainfo changed along
    // with it.
    QCOMPARE(releases, QStringList{QStringLiteral(KALVORA_VERSION)});
    // The order counts as well as the names.
    QCOMPARE(screenshots, readmeScreenshots());
    for (const QString& screenshot : screenshots)
        QVERIFY2(QFileInfo::exists(QStringLiteral(KALVORA_SOURCE_DIR "/") + screenshot), qPrintable(screenshot));
}

QString TestInstall::renderedManPage() const
{
    // Wide enough that no line wraps; man reads the page as man-db reads any.
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("1000"));
    // UTF-8 output, as the conversion at the end expects, and headings in English, by which
    // manSection finds its section.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // man-db keeps the marks for bold and underline only for a value that is not empty; they would
    // break up the words compared later.
    environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    // With -l man reads the file given, instead of searching the system's pages by name.
    const Run man = runProgram(QStringLiteral(KALVORA_MAN),
        {QStringLiteral("-l"), installed(QStringLiteral("share/man/man1/kalvora.1.gz"))}, {}, environment);
    if (man.exitCode != 0)
        qFatal("man failed: %s", man.err.constData());
    return QString::fromUtf8(man.out);
}

void TestInstall::manPageDescribesEveryCommandOfHelp()
{
    // Each command's heading, at the indent of a subsection, and the text under it.
    QList<std::pair<QString, QString>> manCommands;
    for (const QString& line : manSection(renderedManPage(), QStringLiteral("COMMANDS"))) {
        // A heading has exactly three spaces before it, while the text below is indented further
        // and is joined to the last heading. Lines before the first heading are dropped.
        if (line.startsWith(QStringLiteral("   ")) && !line.at(3).isSpace())
            manCommands.append({simplified(line), QString()});
        else if (!manCommands.isEmpty())
            manCommands.last().second += u' ' + line;
    }

    const QList<std::pair<QString, QString>> commands
        = helpTable(QString::fromUtf8(installedKalvora({QStringLiteral("--help")}).out), QStringLiteral("Commands:"));
    // Without any command the loop below would check nothing and pass. The equal counts after it
    // also make the shared index valid in both lists, which must be in the same order.
    QVERIFY(!commands.isEmpty());
    QCOMPARE(manCommands.size(), commands.size());
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const auto& [name, description] = commands[i];
        const QString help = QString::fromUtf8(installedKalvora({name, QStringLiteral("--help")}).out);
        // The first line of the command's help, "Usage: kalvora ...", has to be the man page's
        // heading word for word once "Usage: " is gone.
        QCOMPARE(manCommands[i].first, help.section(u'\n', 0, 0).remove(QStringLiteral("Usage: ")));
        const QString text = simplified(manCommands[i].second);
        // The table in the help has its descriptions without a full stop; the man page makes each
        // a sentence.
        QVERIFY2(text.startsWith(description + u'.'), qPrintable(name));
        // The details, paragraph by paragraph, as the command's help gives them.
        QString details = help.section(QStringLiteral("\n\n"), 2);
        // Skipping two blocks, the usage and the description, leaves the details followed by the
        // options. "Text.\n\nOptions:\n..." is cut to "Text.", and a rest that starts with the
        // options is cut to nothing. If no options follow, indexOf gives -1, which truncate treats
        // as 0.
        details.truncate(
            details.startsWith(QStringLiteral("Options:\n")) ? 0 : details.indexOf(QStringLiteral("\n\nOptions:\n")));
        // Help and man page break their lines differently, so both sides are compared with
        // simplified white space.
        for (const QString& paragraph : details.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
            QVERIFY2(text.contains(simplified(paragraph)), qPrintable(name + QStringLiteral(": ") + paragraph));
        // The man page sets an option's names and its text on separate lines or columns, which
        // simplified() has brought down to one space.
        for (const auto& [names, optionDescription] : helpTable(help, QStringLiteral("Options:")))
            QVERIFY2(text.contains(names + u' ' + simplified(optionDescription)),
                qPrintable(name + QStringLiteral(": ") + names));
    }
}

void TestInstall::versionIsTheProjectsEverywhere()
{
    const QString version = QStringLiteral(KALVORA_VERSION);
    QCOMPARE(QString::fromUtf8(installedKalvora({QStringLiteral("--version")}).out),
        QStringLiteral("kalvora ") + version + u'\n');
    // The man page's last line: its date and the version.
    const QStringList lines = renderedManPage().trimmed().split(u'\n');
    // The space after the version keeps "1.2" from passing for "1.20".
    QVERIFY2(
        simplified(lines.last()).startsWith(QStringLiteral("kalvora ") + version + u' '), qPrintable(lines.last()));
}

void TestInstall::installedProgramFindsItsFonts_data()
{
    // A path under the prefix to delete before the start, empty for none, and the lines the
    // program must then write. PREFIX stands for the temporary folder, whose name is not known
    // until the test runs.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("told");
    // told("loaded") gives two lines, "loaded the Hindi font
    // PREFIX/share/kalvora/fonts/KalvoraDeva-Regular.ttf" and the same for Bold.
    const auto told = [](const char* what) {
        QStringList lines;
        for (const char* font : {"Regular", "Bold"})
            lines.append(QStringLiteral("%1 the Hindi font PREFIX/share/kalvora/fonts/KalvoraDeva-%2.ttf")
                             .arg(QString::fromLatin1(what), QString::fromLatin1(font)));
        return lines;
    };
    QTest::newRow("as installed") << QString() << told("loaded");
    QTest::newRow("without the fonts") << "share/kalvora/fonts" << told("cannot load");
    // Nothing of the build folder stands in for the installed files.
    QTest::newRow("without its data folder")
        << "share/kalvora" << QStringList{QStringLiteral("no folder of the program's own files was found")};
}

void TestInstall::installedProgramFindsItsFonts()
{
    QFETCH(QString, removed);
    QFETCH(QStringList, told);
    QTemporaryDir prefix;
    // Takes the place of the user's data folder, so the program starts without a directory file,
    // and the file's appearance can serve as the signal below.
    QTemporaryDir data;
    install(prefix.path());
    if (!removed.isEmpty())
        QVERIFY(QDir(prefix.filePath(removed)).removeRecursively());

    // The windows on the offscreen platform, saying where they loaded each font from.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kalvora.files.debug=true"));
    QProcess program;
    program.setProcessEnvironment(environment);
    // waitForReadyRead waits on the current read channel, and the log lines come on standard
    // error.
    program.setReadChannel(QProcess::StandardError);
    program.start(prefix.filePath(QStringLiteral("bin/kalvora")), QStringList());
    QVERIFY(program.waitForStarted());
    // The Entry window has made the directory file once the fonts are done with.
    const QString file = data.filePath(QStringLiteral("kalvora/Kalvora.db"));
    QByteArray err;
    // Waits up to 200 times 100 ms, 20 seconds at the longest. Each arrival of output ends a wait
    // early, and a program that has quit ends the loop.
    for (int i = 0; i < 200 && !QFileInfo::exists(file) && program.state() == QProcess::Running; ++i)
        program.waitForReadyRead(100);
    // Runs the event loop a little longer, so that output still in the pipe is read before it is
    // collected.
    QTest::qWait(200);
    err += program.readAllStandardError();
    // The program must still be alive after making its file; a crash right afterwards fails here.
    QCOMPARE(program.state(), QProcess::Running);
    // Nobody closes the windows, so the program is killed, and waited for before its folders are
    // removed.
    program.kill();
    program.waitForFinished();

    // Checked after the program has ended, with its own messages as the explanation.
    QVERIFY2(QFileInfo::exists(file), err.constData());
    // replace() changes the string in place, so each line is copied first.
    for (const QString& line : told)
        QVERIFY2(
            err.contains(QString(line).replace(QStringLiteral("PREFIX"), prefix.path()).toUtf8()), err.constData());
    // With the fonts gone, a font loaded from anywhere else would be a failure too.
    if (!removed.isEmpty())
        QVERIFY2(!err.contains("loaded the Hindi font"), err.constData());
}

// No GUI application is needed here: QImage reads the icons without one, and the windows belong to
// the separate program.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
