#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// A program run in a process of its own, as a shell would start it.
struct ProgramRun {
    int exitCode = -1; // -1 when it crashed
    QByteArray out;
    QByteArray err;
};

// Fails the test run when the program cannot start or does not end within the time.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int milliseconds = 60000);
