/*
 * Has CPack build the Debian package once and judges it from outside, by what dpkg-deb, dpkg-query
 * and lintian report about it. initTestCase leaves the package's path in m_deb; the checks after
 * it read that path and change nothing in the package, so their order is free. They cover the
 * control fields, the relations to other packages, the file tree against installedFiles(),
 * leftover build paths and lintian's errors. A helper tool that fails inside output() ends the
 * whole test program, not just one check.
 */
#include "package/InstalledFiles.h"
#include "support/Program.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Standard output of a tool that has to succeed, without the white space at its ends, so that a
// value can be compared without its final newline.
QString output(const QString& program, const QStringList& arguments)
{
    const Run run = runProgram(program, arguments);
    if (run.exitCode != 0)
        qFatal("%s failed: %s", qPrintable(program), run.err.constData());
    return QString::fromUtf8(run.out).trimmed();
}

} // namespace

class TestDeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void dependsOnTheRuntimePackages_data();
    void dependsOnTheRuntimePackages();
    void holdsTheInstalledTreeUnderUsr();
    void holdsNoPathOfTheBuild();
    void lintianFindsNoError();

private:
    // Asked for a single field, dpkg-deb prints the value alone, without the field's name. A value
    // of several lines keeps its inner line breaks.
    QString field(const QString& name) const
    {
        return output(QStringLiteral(KALVORA_DPKG_DEB), {QStringLiteral("--field"), m_deb, name});
    }

    QTemporaryDir m_dir;
    // Set by initTestCase, inside m_dir, and so removed together with it.
    QString m_deb;
};

void TestDeb::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // CPack as `make deb` runs it, its work and its package in a folder of the test's own.
    output(QStringLiteral(KALVORA_CPACK),
        {QStringLiteral("--config"), QStringLiteral(KALVORA_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-G"),
            QStringLiteral("DEB"), QStringLiteral("-B"), m_dir.path()});
    const QString architecture = output(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    // Version 1.2.0 on amd64 gives kalvora_1.2.0_amd64.deb. The check below fails when CPack
    // succeeds but names its package otherwise.
    m_deb = m_dir.filePath(QStringLiteral("kalvora_%1_%2.deb").arg(QStringLiteral(KALVORA_VERSION), architecture));
    QVERIFY2(QFileInfo::exists(m_deb), qPrintable(m_deb));
}

void TestDeb::controlFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // a regular expression over the whole value
    QTest::newRow("package") << "Package"
                             << "kalvora";
    QTest::newRow("the project's version") << "Version" << KALVORA_VERSION;
    QTest::newRow("architecture") << "Architecture"
                                  << output(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QTest::newRow("maintainer with an address") << "Maintainer"
                                                << ".+ <[^ >]+@[^ >]+>";
    // Asks for a synopsis line and at least two further lines that each begin with a space, the
    // form in which dpkg prints a long description.
    QTest::newRow("a synopsis and a long description") << "Description"
                                                       << "address directory .+\n .+(\n .+)+";
}

void TestDeb::controlFields()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    // The pattern is anchored at both ends, so "kalvora" does not accept a longer name that merely
    // contains it.
    const QString actual = field(name);
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(value)).match(actual).hasMatch(), qPrintable(actual));
}

void TestDeb::dependsOnTheRuntimePackages_data()
{
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("package");
    // The libraries the program links, and the Qt plugins it loads: SQLite's driver, and X11's
    // platform and the JPEG reader in libqt6gui6.
    for (const char* package : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6sql6",
             "libsqlite3-0", "libqt6sql6-sqlite"})
        QTest::addRow("Depends %s", package) << "Depends" << package;
    QTest::newRow("the fonts of the windows' metrics") << "Recommends"
                                                       << "fonts-liberation2";
    QTest::newRow("the Wayland platform") << "Recommends"
                                          << "qt6-wayland";
}

void TestDeb::dependsOnTheRuntimePackages()
{
    QFETCH(QString, relation);
    QFETCH(QString, package);
    // Bare names without their version bounds: "libc6 (>= 2.34), libqt6core6" becomes "libc6" and
    // "libqt6core6".
    QStringList packages;
    for (const QString& dependency : field(relation).split(u','))
        packages.append(dependency.section(u'(', 0, 0).trimmed());
    QVERIFY2(packages.contains(package), qPrintable(packages.join(u' ')));
    // Covers the whole relation and not only the row's package: a package for building has no
    // place among what users install.
    for (const QString& dependency : packages)
        QVERIFY2(!dependency.endsWith(QStringLiteral("-dev")), qPrintable(dependency));
    // A name dpkg knows: what the program needs is installed here, where it was built and run.
    if (relation == QStringLiteral("Depends"))
        QCOMPARE(runProgram(QStringLiteral("dpkg-query"), {QStringLiteral("--show"), package}).exitCode, 0);
}

void TestDeb::holdsTheInstalledTreeUnderUsr()
{
    // drwxr-xr-x root/root 0 2026-12-22 12:00 ./usr/bin/
    static const QRegularExpression entry(QStringLiteral("^(\\S+) (\\S+)/(\\S+) +\\d+ \\S+ \\S+ \\./(.*)$"));
    QStringList files;
    for (const QString& line :
        output(QStringLiteral(KALVORA_DPKG_DEB), {QStringLiteral("--contents"), m_deb}).split(u'\n')) {
        // The example line above gives mode "drwxr-xr-x", owner and group "root", and path
        // "usr/bin/". A line that the pattern cannot read fails the test instead of being passed
        // over.
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(2), QStringLiteral("root"));
        QCOMPARE(match.captured(3), QStringLiteral("root"));
        const QString path = match.captured(4);
        const QString mode = match.captured(1);
        // dpkg-deb ends a folder's path with a slash. Folders are checked for their mode but stay
        // out of the list, since installedFiles() names files alone.
        if (path.endsWith(u'/')) {
            QCOMPARE(mode, QStringLiteral("drwxr-xr-x"));
            continue;
        }
        QCOMPARE(mode,
            path == QStringLiteral("usr/bin/kalvora") ? QStringLiteral("-rwxr-xr-x") : QStringLiteral("-rw-r--r--"));
        QVERIFY2(path.startsWith(QStringLiteral("usr/")), qPrintable(path));
        // Drops "usr/", so that "usr/bin/kalvora" compares as "bin/kalvora", relative to the
        // prefix.
        files.append(path.mid(4));
    }
    // The archive has an order of its own, while the comparison goes element by element against a
    // sorted list.
    files.sort();
    QCOMPARE(files, installedFiles());
}

void TestDeb::holdsNoPathOfTheBuild()
{
    if (!KALVORA_RELEASE_BUILD)
        QSKIP("a debugging build names its source files in its assertions and sanitizers");
    QTemporaryDir tree;
    output(QStringLiteral(KALVORA_DPKG_DEB), {QStringLiteral("--extract"), m_deb, tree.path()});
    QDirIterator it(tree.path(), QDir::Files, QDirIterator::Subdirectories);
    // Without this an empty tree would pass, as the loop would have nothing to look at.
    QVERIFY(it.hasNext());
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const char* folder : {KALVORA_BUILD_DIR, KALVORA_SOURCE_DIR})
            QVERIFY2(!bytes.contains(folder), qPrintable(file.fileName()));
    }
}

void TestDeb::lintianFindsNoError()
{
    // Warnings leave the exit code at 0; only errors fail. Run directly and not through output(),
    // because lintian's findings are on standard output and are the message to show.
    const Run lintian
        = runProgram(QStringLiteral(KALVORA_LINTIAN), {QStringLiteral("--fail-on"), QStringLiteral("error"), m_deb});
    QVERIFY2(lintian.exitCode == 0, lintian.out.constData());
}

QTEST_GUILESS_MAIN(TestDeb)
#include "test_deb.moc"
