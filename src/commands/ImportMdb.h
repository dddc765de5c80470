#pragma once

#include "commands/Command.h"

// kalvora import-mdb OLD.mdb: the old program's tables, as they were, through mdbtools.
class ImportMdb : public Command {
public:
    ImportMdb();

protected:
    bool takesArguments() const override { return true; }
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
