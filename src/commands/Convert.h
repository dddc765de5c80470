#pragma once

#include "commands/Command.h"

// kalvora convert --to-unicode | --to-kruti: Hindi text from standard input to standard output,
// line by line, UTF-8 on both sides (Kruti Dev text as its Windows-1252 characters in UTF-8,
// as the directory file stores it).
class Convert : public Command {
public:
    Convert();

protected:
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
