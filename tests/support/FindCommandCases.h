#pragma once

#include <QString>

// What `kalvora find` is tried on, on a file and on a server alike.
namespace FindCommandCases {

// The records, as one INSERT that either engine takes.
QString records();

// The cases as a Qt Test table: arguments, exitCode, out and err, what the command prints.
void addCases();

} // namespace FindCommandCases
