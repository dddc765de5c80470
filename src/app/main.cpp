#include "app/AppIcon.h"
#include "commands/Commands.h"
#include "data/DatabaseLocation.h"
#include "module1/Module1.h"
#include "ui/Application.h"
#include "ui/HindiFont.h"
#include "windows/FrmEntry.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <memory>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool hasDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt aborts when no platform plugin can start; say it in one line instead.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kalvora: cannot open a window (%s); it needs a graphical session.\n",
            qPrintable(message.section(u'\n', 0, 0)));
        ::_exit(1);
    }
    // The platform's own warnings would only repeat the fatal line in other words.
}

// Qt's platform warns of a missing runtime folder, which a command that only writes files never uses.
void commandMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// `kalvora COMMAND ...`: no window and no display; a command that draws pages has Qt's offscreen
// platform for its fonts.
int runCommand(int argc, char* argv[])
{
    const Command* command = Commands::find(QString::fromLocal8Bit(argv[1]));
    std::unique_ptr<QCoreApplication> application;
    if (command && command->draws()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(commandMessages);
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral(KALVORA_TITLE));
    QFile in;
    QFile out;
    QFile err;
    // Unbuffered: each line of a filter goes out as it is converted.
    in.open(STDIN_FILENO, QIODevice::ReadOnly);
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    Streams streams{in, out, err};
    return Commands::run(QCoreApplication::arguments().mid(1), streams);
}

// `kalvora --database ADDRESS [COMMAND ...]` chooses the directory for the windows and every
// command; the option leaves argv. Returns false when it lacks its value.
bool takeDatabaseOption(int& argc, char* argv[])
{
    if (argc < 2)
        return true;
    const QByteArray first(argv[1]);
    int taken = 0;
    if (first == "--database") {
        if (argc < 3)
            return false;
        DatabaseLocation::chooseDatabase(QString::fromLocal8Bit(argv[2]));
        taken = 2;
    } else if (first.startsWith("--database=")) {
        DatabaseLocation::chooseDatabase(QString::fromLocal8Bit(first.mid(int(qstrlen("--database=")))));
        taken = 1;
    }
    for (int i = 1; i + taken <= argc; ++i)
        argv[i] = argv[i + taken];
    argc -= taken;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!takeDatabaseOption(argc, argv)) {
        std::fprintf(stderr, "kalvora: --database needs an address, postgresql://user@host:port/dbname, or a file\n");
        return 2;
    }
    if (argc > 1)
        return runCommand(argc, argv);
    if (!hasDisplay()) {
        std::fprintf(stderr, "kalvora needs a graphical session: no display was found.\n");
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    ui::registerHindiFont();

    QApplication::setApplicationName(QStringLiteral(KALVORA_TITLE));
    // The desktop matches the windows to kalvora.desktop, and so to the menu's entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvora"));
    QApplication::setWindowIcon(appIcon());
    ui::setUnhandledErrorHandler(Module1::ReportUnhandledError);
    int exitCode = 0;
    ui::setEnder([&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    });

    // The connection must end before Qt's SQL plugin goes with the application object.
    struct CloseAtEnd {
        ~CloseAtEnd() { Module1::CloseDatabase(); }
    } closeAtEnd;

    FrmEntry entry;
    if (!ui::runEvent([&] { entry.Form_Load(); }))
        return exitCode;
    entry.show();
    const int result = QApplication::exec();
    return ui::applicationEnded() ? exitCode : result;
}
