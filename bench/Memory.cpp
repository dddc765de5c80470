/*
 * Prints the peak memory of showing one state's records, once through the Search window and once
 * through bare queries. Each side is meant for a fresh process, which childPeak starts and reads,
 * because the peak is a high-water mark that does not fall again when memory is freed. Both sides
 * therefore ask for it after their work is done.
 */
#include "Memory.h"

#include "Directory.h"
#include "Floor.h"
#include "FloorSql.h"
#include "World.h"

#include "module1/Module1.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "windows/FrmSearchUpdate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // From a line such as VmHWM: 81234 kB the six characters of the name are cut off, the
        // blanks trimmed, and the part before the next blank read as 81234.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

std::optional<long> childPeak(const char* mode, const QString& home)
{
    QProcess child;
    // Messages go to the parent's error stream, so standard output holds the number alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--%1=%2").arg(QLatin1String(mode), home)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const long kb = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong(&ok);
    return ok ? std::optional<long>(kb) : std::nullopt;
}

int peakMemoryOurs(const QString& home)
{
    Answers answers;
    // Set before the window loads, so that the user data folder is home and the run uses the
    // benchmark's directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    FrmSearchUpdate window;
    asEvent([&] { window.Form_Load(); });
    window.show();
    QCoreApplication::processEvents();
    auto& states = control<ui::ComboBox>(window, "cmbState");
    const int index = indexOf(states, Directory::busyState());
    asEvent([&] { states.setListIndex(index); });
    QCoreApplication::processEvents();
    if (const QString failure = answers.takeFailure(); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    if (control<ui::ListBox>(window, "List_month").count() == 0)
        return 1;
    std::printf("%ld\n", peakKb());
    Module1::CloseDatabase();
    return 0;
}

int peakMemoryFloor(const QString& home)
{
    Floor floor(home + QStringLiteral("/kalvora/Kalvora.db"));
    const std::string state = utf8(Directory::busyState());
    floor.prepare(Sql::Newest).run();
    floor.prepare(Sql::Categories).run();
    floor.prepare(Sql::HindiSalutations).run();
    floor.prepare(Sql::States).run();
    // A state with no records would make the peak meaningless; ours fails likewise on an empty
    // list.
    if (floor.prepare(Sql::RecordsOfState).run({state}) == 0)
        return 1;
    floor.prepare(Sql::CitiesOf).run({state});
    std::printf("%ld\n", peakKb());
    return 0;
}
