#pragma once

#include "commands/Command.h"

#include <memory>
#include <span>

// The table of commands, which --help and the man page (commands/ManPage.h) are made from.
namespace Commands {

// Every command, in the order --help lists them.
std::span<const std::unique_ptr<Command>> all();

// The command of that name; null when there is none.
const Command* find(const QString& name);

// What `kalvora --help` prints.
QString help();

// Runs `kalvora ARGUMENTS` (the arguments after the program's name): a command, --help or
// --version. Returns the exit status.
int run(const QStringList& arguments, Streams& streams);

} // namespace Commands
