#pragma once

#include "commands/Command.h"

// kalvora export [--format csv|vcard] [selection] [--output FILE]: the chosen records as CSV or
// vCards, in serial-number order, Hindi in Unicode.
class ExportRecords : public Command {
public:
    ExportRecords();

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
