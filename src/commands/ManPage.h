#pragma once

#include <QString>

namespace Commands {

// The man page's part on the commands, in roff: for each command of the table, in the order
// --help lists them, its usage, description, details and options as its own --help gives them.
QString manPageCommands();

// The man page from its hand-written template: @VERSION@, @DATE@ and a line @COMMANDS@ filled in.
QString manPage(QString page, const QString& version, const QString& date);

} // namespace Commands
