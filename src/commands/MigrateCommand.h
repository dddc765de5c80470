#pragma once

#include "commands/Command.h"

// kalvora migrate --to ADDRESS | --from ADDRESS: the directory moved whole between this run's
// directory and another (a file and a server).
class MigrateCommand : public Command {
public:
    MigrateCommand();

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
