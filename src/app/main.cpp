#include "app/AppIcon.h"
#include "commands/Commands.h"
#include "module1/Module1.h"
#include "ui/Application.h"
#include "ui/HindiFont.h"
#include "windows/FrmEntry.h"

#include <QApplication>
#include <QFile>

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

// `kalvora COMMAND ...`: no window, no display, no platform plugin.
int runCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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

} // namespace

int main(int argc, char* argv[])
{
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
