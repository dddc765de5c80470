#pragma once

#include "commands/Command.h"

// kalvora duplicates: the groups of records that look the same, as the Duplicates window lists them.
class Duplicates : public Command {
public:
    Duplicates();

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
