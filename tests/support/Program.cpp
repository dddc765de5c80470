#include "support/Program.h"

#include <QProcess>

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
    const QProcessEnvironment& environment, int milliseconds)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(milliseconds))
        qFatal("%s %s did not finish", qPrintable(program), qPrintable(arguments.join(u' ')));
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
