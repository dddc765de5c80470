#pragma once

#include "commands/Command.h"

// kalvora find [--hindi] WORDS...: the records of which every word begins a word, newest first,
// as the Find window lists them.
class FindRecords : public Command {
public:
    FindRecords();

protected:
    bool takesArguments() const override { return true; }
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
