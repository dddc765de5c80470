#pragma once

#include "commands/Command.h"

// kalvora labels: mailing labels or the address list of a selection, as a PDF file.
class PrintLabels : public Command {
public:
    PrintLabels();

    bool draws() const override { return true; }

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
