#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a program run to its end gave.
struct Run {
    int exitCode = -1; // -1 when it crashed
    QByteArray out;
    QByteArray err;
};

// Runs a program in a process of its own, as a shell would, with the input on its standard input.
Run runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The environment less what would let a program open a window.
QProcessEnvironment withoutDisplay();
