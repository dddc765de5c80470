#pragma once

#include "commands/Command.h"

// kalvora import FILE.csv: the rows of a CSV file as new records, all or none, the refused ones
// in a rejects file with their line and reason.
class ImportCsv : public Command {
public:
    ImportCsv();

protected:
    bool takesArguments() const override { return true; }
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
