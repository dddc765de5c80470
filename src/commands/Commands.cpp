#include "commands/Commands.h"

#include "commands/BackupFile.h"
#include "commands/Convert.h"
#include "commands/Duplicates.h"
#include "commands/ExportRecords.h"
#include "commands/FindRecords.h"
#include "commands/ImportCsv.h"
#include "commands/ImportMdb.h"
#include "commands/ListsCommand.h"
#include "commands/MigrateCommand.h"
#include "commands/PrintLabels.h"

#include <cstdlib>
#include <vector>

namespace Commands {

namespace {

std::vector<std::unique_ptr<Command>> makeTable()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<Convert>());
    commands.push_back(std::make_unique<FindRecords>());
    commands.push_back(std::make_unique<ListsCommand>());
    commands.push_back(std::make_unique<Duplicates>());
    commands.push_back(std::make_unique<ExportRecords>());
    commands.push_back(std::make_unique<ImportCsv>());
    commands.push_back(std::make_unique<ImportMdb>());
    commands.push_back(std::make_unique<BackupFile>());
    commands.push_back(std::make_unique<RestoreFile>());
    commands.push_back(std::make_unique<MigrateCommand>());
    commands.push_back(std::make_unique<PrintLabels>());
    return commands;
}

} // namespace

std::span<const std::unique_ptr<Command>> all()
{
    static const std::vector<std::unique_ptr<Command>> commands = makeTable();
    return commands;
}

const Command* find(const QString& name)
{
    for (const std::unique_ptr<Command>& command : all()) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

QString help()
{
    QString text = QStringLiteral("Usage: kalvora [COMMAND [OPTIONS]]\n\n"
                                  "With no command, kalvora opens the directory's windows. A command runs without\n"
                                  "them and needs no display.\n\nCommands:\n");
    qsizetype width = 0;
    for (const std::unique_ptr<Command>& command : all())
        width = std::max(width, command->name().size());
    for (const std::unique_ptr<Command>& command : all())
        text += QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(width), command->description());
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help     Lists the commands\n"
                           "  -v, --version  Shows the version\n"
                           "  --database ADDRESS\n"
                           "                 Before a command or alone: the directory to use, a database\n"
                           "                 postgresql://user@host:port/dbname or a directory file\n\n"
                           "kalvora COMMAND --help describes a command.\n");
    return text;
}

int run(const QStringList& arguments, Streams& streams)
{
    const QString first = arguments.value(0);
    if (first == QStringLiteral("--help") || first == QStringLiteral("-h") || first == QStringLiteral("help")) {
        if (arguments.size() > 1) {
            if (const Command* command = find(arguments[1])) {
                Command::print(streams.out, command->help());
                return EXIT_SUCCESS;
            }
        }
        Command::print(streams.out, help());
        return EXIT_SUCCESS;
    }
    if (first == QStringLiteral("--version") || first == QStringLiteral("-v")) {
        Command::print(streams.out, QStringLiteral("kalvora " KALVORA_VERSION "\n"));
        return EXIT_SUCCESS;
    }
    if (const Command* command = find(first))
        return command->run(arguments, streams);
    Command::print(streams.err, QStringLiteral("kalvora: '%1' is no command; kalvora --help lists them.\n").arg(first));
    return EXIT_FAILURE;
}

} // namespace Commands
